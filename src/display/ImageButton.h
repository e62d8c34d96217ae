#pragma once
// The one button of the app: a picture centred on an invisible touch area, with press,
// release and click callbacks. A press becomes a click only when the finger is released on
// the button and the button has not moved meanwhile, so buttons inside a scrolling list do
// not fire while the list is dragged.
//
// Sizes: width() and height() are the touch area's; setWidth() and setHeight() resize the
// touch area and centre the picture in it (they do not scale the button).

#include <any>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/display/geometry.h"
#include "platform/display/sprite.h"

namespace platform::display {
class Event;
class Image;
class Texture;
}  // namespace platform::display

// A button callback: takes the button's data, or nothing at all.
class ButtonCallback {
public:
  ButtonCallback() = default;
  ButtonCallback(std::nullptr_t) {}
  template <typename F>
  requires std::invocable<F&, const std::any&> ButtonCallback(F f)
      : call_([f = std::move(f)](const std::any& data) mutable { f(data); }) {}
  template <typename F>
  requires(std::invocable<F&> && !std::invocable<F&, const std::any&>) ButtonCallback(F f)
      : call_([f = std::move(f)](const std::any&) mutable { f(); }) {}

  explicit operator bool() const { return static_cast<bool>(call_); }
  void operator()(const std::any& data) const {
    if (call_) call_(data);
  }

private:
  std::function<void(const std::any&)> call_;
};

class ImageButton : public platform::display::Sprite {
public:
  // textureName: the picture, fetched from the asset registry; "QUAD" when empty.
  explicit ImageButton(const std::string& textureName = "", ButtonCallback click = {},
                       ButtonCallback down = {}, ButtonCallback up = {});
  ~ImageButton() override;

  // The touch area's size.
  double width() const;
  double height() const;
  void setWidth(double width);
  void setHeight(double height);

  bool enabled() const { return touchable(); }
  void setEnabled(bool enabled) { setTouchable(enabled); }

  // Tint of the picture.
  std::uint32_t color() const;
  void setColor(std::uint32_t rgb);
  // Colour and opacity of the touch area (opacity 0 at first: invisible but touchable).
  std::uint32_t backgroundColor() const;
  void setBackgroundColor(std::uint32_t rgb);
  double backgroundAlpha() const;
  void setBackgroundAlpha(double alpha);

  // Replaces the picture, at the texture's natural size rounded to whole points, centred.
  void setTexture(std::shared_ptr<platform::display::Texture> texture);
  // The picture's width, its height in the texture's proportion; the button grows to hold it.
  double imageWidth() const;
  void setImageWidth(double width);
  // The picture's height; the button grows to hold it.
  double imageHeight() const;
  void setImageHeight(double height);

  platform::display::Image* image() const { return image_.get(); }

  // Handed to every callback.
  std::any data;
  // When set, a finger moving on the button is not passed on to what lies beneath.
  bool noDrag = false;

  ButtonCallback onClick;
  ButtonCallback onDown;
  ButtonCallback onUp;

private:
  void onTouch(platform::display::Event& event);
  void centreImage();
  bool contains(platform::display::Point stagePoint) const;

  std::shared_ptr<platform::display::Image> hitArea_;
  std::shared_ptr<platform::display::Image> image_;
  // The button's rectangle on the stage at the last press.
  std::optional<platform::display::Rectangle> pressBounds_;
};
