/*
 * Computes how the map image covers its area from the stage's width and height alone, and writes
 * pivot, scale and position straight to the image passed in. fit sets all three for a newly shown
 * image. pinch changes them from two touches without closing gaps at the edges, so coverClip has
 * to follow when the gesture ends.
 */
#include "core/MapImageLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/display/display_object_container.h"
#include "platform/display/geometry.h"
#include "platform/display/image.h"
#include "platform/display/touch.h"

namespace display = platform::display;

MapImageLayout::MapImageLayout(double stageWidth, double stageHeight)
    : stageWidth_(stageWidth), stageHeight_(stageHeight) {}

display::Rectangle MapImageLayout::clip() const {
  return {0, kMapTop, stageWidth_, stageHeight_ - kMapTop};
}

MapImageLayout::RequestSize MapImageLayout::requestSize() const {
  const display::Rectangle area = clip();
  double width = std::max(1.0, std::floor(area.width));
  double height = std::max(1.0, std::floor(area.height));
  // A 1024 by 768 stage has a clip of 1024 by 680, so over is 1.6 and the request becomes 640 by
  // 425. Rounding down keeps both sides within the limit.
  const double over = std::max(width, height) / kMaxRequestSide;
  if (over > 1) {
    width = std::max(1.0, std::floor(width / over));
    height = std::max(1.0, std::floor(height / over));
  }
  return {static_cast<int>(width), static_cast<int>(height)};
}

double MapImageLayout::visibleHeight() const {
  return stageHeight_ - kMapTop - STYLES::FOOTER_HEIGHT;
}

void MapImageLayout::fit(display::Image& image) const {
  image.setPivot(0, 0);
  image.setScale(1);
  const double textureWidth = image.quadWidth();
  const double textureHeight = image.quadHeight();
  // The whole clip, down to the stage's bottom: the strip over the footer band is
  // translucent, so an image that stopped above the band would leave it dark.
  const double mapHeight = clip().height;
  if (textureWidth > 0 && textureHeight > 0) {
    if (textureWidth < stageWidth_) image.setScale(stageWidth_ / textureWidth);
    // The height read here already includes the scale for the width. On a 320 by 568 stage, a 160
    // by 160 texture is first doubled to 320 high, short of the clip's 480, so its scale becomes
    // 3.
    if (image.height() < mapHeight) image.setScale(mapHeight / textureHeight);
  }
  const double width = image.width();
  const double height = image.height();
  double y = (stageHeight_ - height) / 2;
  // That 480-high image starts centred at y 44 and would end at 524; moving it to 88 brings its
  // lower edge to 568.
  if (y + height < stageHeight_) y = stageHeight_ - height;
  if (y > kMapTop) y = kMapTop;
  image.setPosition((stageWidth_ - width) / 2, y);
}

void MapImageLayout::pinch(display::Image& image, const display::Touch& a,
                           const display::Touch& b) const {
  const display::DisplayObject* space = image.parent();
  // All locations are read before the image changes: those in its own coordinates depend on its
  // present pivot, position and scale, and name the picture points that were under the fingers.
  const display::Point pivotA = a.previousLocation(&image);
  const display::Point pivotB = b.previousLocation(&image);
  const display::Point previousA = a.previousLocation(space);
  const display::Point previousB = b.previousLocation(space);
  const display::Point currentA = a.location(space);
  const display::Point currentB = b.location(space);

  image.setPivot((pivotA.x + pivotB.x) / 2, (pivotA.y + pivotB.y) / 2);
  image.setPosition((currentA.x + currentB.x) / 2, (currentA.y + currentB.y) / 2);

  const double previousDistance = std::hypot(previousA.x - previousB.x, previousA.y - previousB.y);
  const double currentDistance = std::hypot(currentA.x - currentB.x, currentA.y - currentB.y);
  double scale = image.scaleX();
  if (previousDistance > 0) scale *= currentDistance / previousDistance;
  const double textureWidth = image.quadWidth();
  const double textureHeight = image.quadHeight();
  if (textureWidth > 0 && textureHeight > 0) {
    if (textureWidth * scale < stageWidth_) scale = stageWidth_ / textureWidth;
    if (textureHeight * scale < clip().height) scale = clip().height / textureHeight;
  }
  image.setScale(std::min(scale, kMaxScale));
}

void MapImageLayout::coverClip(display::Image& image) const {
  const display::Rectangle area = clip();
  const double px = image.pivotX() * image.scaleX();
  const double py = image.pivotY() * image.scaleY();
  const double width = image.quadWidth() * image.scaleX();
  const double height = image.quadHeight() * image.scaleY();
  // With pivot 0, an image 480 wide on a stage 320 wide may have x from -160 to 0; a pivot of 240
  // at scale 1 shifts that range to 80 to 240.
  double x = std::max(image.x(), area.x + area.width - width + px);
  x = std::min(x, area.x + px);
  double y = std::max(image.y(), area.y + area.height - height + py);
  y = std::min(y, area.y + py);
  image.setPosition(x, y);
}
