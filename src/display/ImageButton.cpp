/*
 * Two images are stacked here: a transparent one that gives the button its size and takes the
 * touches, and the picture above it, which takes none. Whatever resizes either one ends by
 * centring the picture again. A single touch listener drives the callbacks, and pressBounds_
 * carries the button's place on the stage from the press to the release, where it decides whether
 * a click follows.
 */
#include "display/ImageButton.h"

#include <algorithm>
#include <cmath>

#include "Root.h"
#include "platform/display/image.h"
#include "platform/display/quad.h"
#include "platform/display/texture.h"
#include "platform/display/touch.h"
#include "utils/AssetManager.h"

namespace display = platform::display;

ImageButton::ImageButton(const std::string& textureName, ButtonCallback click, ButtonCallback down,
                         ButtonCallback up)
    : onClick(std::move(click)), onDown(std::move(down)), onUp(std::move(up)) {
  hitArea_ = std::make_shared<display::Image>(Root::texture("QUAD"));
  hitArea_->setQuadSize(10, 10);
  hitArea_->setAlpha(0);
  addChild(hitArea_);

  image_ = std::make_shared<display::Image>(
      Root::texture(textureName.empty() ? std::string("QUAD") : textureName));
  image_->setTouchable(false);
  addChild(image_);

  setWidth(image_->quadWidth());
  setHeight(image_->quadHeight());

  addEventListener(display::event_type::kTouch, this,
                   [this](display::Event& event) { onTouch(event); });
}

ImageButton::~ImageButton() = default;

// Scale counts here but not in setWidth(): after setWidth(50) at scale 2, this returns 100.
double ImageButton::width() const {
  return hitArea_->quadWidth() * scaleX();
}

double ImageButton::height() const {
  return hitArea_->quadHeight() * scaleY();
}

void ImageButton::setWidth(double width) {
  hitArea_->setQuadSize(width, hitArea_->quadHeight());
  centreImage();
}

void ImageButton::setHeight(double height) {
  hitArea_->setQuadSize(hitArea_->quadWidth(), height);
  centreImage();
}

// Truncates so the picture stands on whole points: a 20 wide picture in a 45 wide area goes to x
// 12, not 12.5. A picture larger than the area gets a negative offset and hangs over evenly.
void ImageButton::centreImage() {
  image_->setPosition(std::trunc((hitArea_->quadWidth() - image_->quadWidth()) / 2),
                      std::trunc((hitArea_->quadHeight() - image_->quadHeight()) / 2));
}

std::uint32_t ImageButton::color() const {
  return image_->color();
}

void ImageButton::setColor(std::uint32_t rgb) {
  image_->setColor(rgb);
}

std::uint32_t ImageButton::backgroundColor() const {
  return hitArea_->color();
}

void ImageButton::setBackgroundColor(std::uint32_t rgb) {
  hitArea_->setColor(rgb);
}

double ImageButton::backgroundAlpha() const {
  return hitArea_->alpha();
}

void ImageButton::setBackgroundAlpha(double alpha) {
  hitArea_->setAlpha(alpha);
}

// The touch area keeps its size, so a larger picture overhangs it; setImageWidth() and
// setImageHeight() do grow it.
void ImageButton::setTexture(std::shared_ptr<display::Texture> texture) {
  image_->setTexture(std::move(texture));
  image_->readjustSize();
  image_->setQuadSize(std::round(image_->quadWidth()), std::round(image_->quadHeight()));
  centreImage();
}

double ImageButton::imageWidth() const {
  return image_->quadWidth();
}

void ImageButton::setImageWidth(double width) {
  const auto& texture = image_->texture();
  // A 40 by 20 texture set to width 30 becomes 15 high. Without a usable texture width the picture
  // is square, which also avoids dividing by zero.
  const double ratio = texture && texture->width() > 0 ? texture->height() / texture->width() : 1;
  image_->setQuadSize(width, width * ratio);
  if (hitArea_->quadWidth() < image_->quadWidth() ||
      hitArea_->quadHeight() < image_->quadHeight()) {
    hitArea_->setQuadSize(std::max(hitArea_->quadWidth(), image_->quadWidth()),
                          std::max(hitArea_->quadHeight(), image_->quadHeight()));
  }
  centreImage();
}

double ImageButton::imageHeight() const {
  return image_->quadHeight();
}

void ImageButton::setImageHeight(double height) {
  image_->setQuadSize(image_->quadWidth(), height);
  if (hitArea_->quadHeight() < height) hitArea_->setQuadSize(hitArea_->quadWidth(), height);
  centreImage();
}

bool ImageButton::contains(display::Point stagePoint) const {
  return boundsIn(this).contains(globalToLocal(stagePoint));
}

void ImageButton::onTouch(display::Event& event) {
  auto* touchEvent = dynamic_cast<display::TouchEvent*>(&event);
  if (!touchEvent) return;

  const auto began = touchEvent->getTouches(this, display::TouchPhase::kBegan);
  if (!began.empty()) {
    if (began.size() == 1 && contains({began[0]->globalX(), began[0]->globalY()})) {
      // Taken before onDown runs, so a callback that moves the button also prevents the click.
      pressBounds_ = boundsIn(nullptr);
      onDown(data);
    }
    return;
  }

  if (noDrag && touchEvent->getTouch(this, display::TouchPhase::kMoved)) {
    event.stopImmediatePropagation();
    return;
  }

  const auto ended = touchEvent->getTouches(this, display::TouchPhase::kEnded);
  if (ended.empty()) return;
  // Runs for a release anywhere, even after a scroll; the tests below hold back only the click.
  onUp(data);
  // Each touch in the event must have ended on this button: with two carried and one ended there
  // is no click.
  if (ended.size() != touchEvent->touches().size()) return;
  const display::Touch& first = *ended.front();
  // The button moved under the finger (its list scrolled): no click.
  if (pressBounds_ && boundsIn(nullptr) != *pressBounds_) return;
  if (!contains({first.globalX(), first.globalY()})) return;
  onClick(data);
}
