#pragma once
// Toasts: a short notice drawn over the stage, above everything, for a few seconds of the
// frame clock. A new toast replaces the one on screen. Every toast is also recorded, so a
// run without a stage (or a test) can see what was shown.

#include <memory>
#include <string>
#include <vector>

#include "platform/device/lifetime.h"
#include "platform/display/juggler.h"

namespace platform::display {
class Sprite;
class Stage;
class TextField;
}  // namespace platform::display

namespace platform::ext {

class ToastOverlay {
public:
  struct Shown {
    std::string message;
    double atSeconds;  // the frame clock's time when it was shown (0 without a juggler)
  };

  explicit ToastOverlay(double seconds = 2.0) : seconds_(seconds) {}
  ~ToastOverlay();
  ToastOverlay(const ToastOverlay&) = delete;
  ToastOverlay& operator=(const ToastOverlay&) = delete;

  // Draws on stage when given and hides again after the set seconds of juggler's time.
  void show(const std::string& message, display::Stage* stage, display::Juggler* juggler);

  const std::vector<Shown>& shown() const { return shown_; }
  // The notice on screen now, if any.
  const display::Sprite* view() const;
  bool visible() const;

private:
  void hide();

  double seconds_;
  std::vector<Shown> shown_;
  std::shared_ptr<display::Sprite> view_;
  display::Juggler* juggler_ = nullptr;
  display::AnimationId hideCall_ = display::kNoAnimation;
  platform::Lifetime life_;
};

}  // namespace platform::ext
