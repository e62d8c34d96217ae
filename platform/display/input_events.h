#pragma once
// The events of the frame and of the keyboard and wheel: what the frame loop dispatches on
// the stage besides touches.

#include <string>

#include "platform/display/event.h"

namespace platform::display {

// Once per frame on the stage, after the frame clock moved on.
class EnterFrameEvent : public Event {
public:
  explicit EnterFrameEvent(double passedTime)
      : Event(std::string(event_type::kEnterFrame)), passedTime_(passedTime) {}
  // Seconds since the previous frame.
  double passedTime() const { return passedTime_; }

private:
  double passedTime_;
};

// Key codes: printable keys report their lower-case character; the others these names.
namespace key_code {
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kSpace = 32;
inline constexpr int kDelete = 127;
inline constexpr int kLeft = 1001;
inline constexpr int kRight = 1002;
inline constexpr int kUp = 1003;
inline constexpr int kDown = 1004;
inline constexpr int kPageUp = 1005;
inline constexpr int kPageDown = 1006;
inline constexpr int kBack = 1100;  // the device's Back key (Escape on a desktop keyboard)
inline constexpr int kMenu = 1101;
inline constexpr int kSearch = 1102;
}  // namespace key_code

// "keyDown" / "keyUp" on the stage. preventDefault() on the Back key keeps the system from
// its own action (leaving the foreground).
class KeyboardEvent : public Event {
public:
  KeyboardEvent(std::string type, int keyCode, bool shift = false, bool ctrl = false)
      : Event(std::move(type)), keyCode_(keyCode), shift_(shift), ctrl_(ctrl) {}
  int keyCode() const { return keyCode_; }
  bool shiftKey() const { return shift_; }
  bool ctrlKey() const { return ctrl_; }

private:
  int keyCode_;
  bool shift_, ctrl_;
};

// "scrollWheel", bubbling from the object under the pointer: a scroll of the wheel or the
// touchpad, in stage points (positive deltaY moves the content down, as dragging it down).
class ScrollWheelEvent : public Event {
public:
  ScrollWheelEvent(double deltaX, double deltaY, double stageX, double stageY)
      : Event(std::string(event_type::kScrollWheel), true),
        deltaX_(deltaX),
        deltaY_(deltaY),
        stageX_(stageX),
        stageY_(stageY) {}
  double deltaX() const { return deltaX_; }
  double deltaY() const { return deltaY_; }
  double stageX() const { return stageX_; }
  double stageY() const { return stageY_; }

private:
  double deltaX_, deltaY_, stageX_, stageY_;
};

}  // namespace platform::display
