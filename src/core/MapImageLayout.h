#pragma once
// Where the static map's image lies and how large it is drawn: the fit when it is shown,
// the limits of a pinch, and the pull-back that keeps it covering the map after a gesture.
//
// The map is the stage below its top row (y 88 down); the footer band at the bottom (50
// points) lies under the translucent strip, so the image reaches the stage's bottom edge.
// Sizes are points of the logical stage.

#include "STYLES.h"

namespace platform::display {
class Image;
class Touch;
struct Rectangle;
}  // namespace platform::display

class MapImageLayout {
public:
  MapImageLayout(double stageWidth, double stageHeight);

  // The top of the map: the held row above it stays uncovered.
  static constexpr double kMapTop = STYLES::ITEM_SIZE;
  static constexpr double kMaxScale = 3;

  // The largest image size a static-map request may ask for, each way.
  static constexpr int kMaxRequestSide = 640;

  // The stage below the map's top.
  platform::display::Rectangle clip() const;
  // The size to ask the image at: the clip's, in points, made smaller in proportion when a
  // side is over the service's limit. An image of the map's own proportions covers it
  // without being cut at the sides, so the credit line in its corner stays whole.
  struct RequestSize {
    int width;
    int height;
  };
  RequestSize requestSize() const;
  // The map's height above the footer band.
  double visibleHeight() const;

  // Pivot 0,0; uniformly scaled up to the stage's width, else to the clip's height (the
  // second replaces the first); centred on the stage and then moved up or down so that no
  // gap shows at the stage's bottom or at the map's top.
  void fit(platform::display::Image& image) const;
  // Pivot at the fingers' previous midpoint (in the image), placed at their current
  // midpoint, scaled by how much farther apart they are; never below the size that covers
  // the stage's width and the clip's height, never above three times the texture.
  void pinch(platform::display::Image& image, const platform::display::Touch& a,
             const platform::display::Touch& b) const;
  // Moves the image so that it covers the clip: the lower bounds first, then the upper, so
  // an image lower than the clip sits at the clip's top.
  void coverClip(platform::display::Image& image) const;

private:
  double stageWidth_;
  double stageHeight_;
};
