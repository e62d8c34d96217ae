#pragma once
// A string-typed event with an optional payload. The display layer dispatches its own events
// (frames, touches, keys, tree changes) with the names below; the app and the platform's
// other services dispatch events of their own names ("BUS_INFO_UPDATE", "change", native
// extension events) through the same type.

#include <any>
#include <string>
#include <string_view>

namespace platform::display {

class EventDispatcher;

// The names of the events the display layer and the frame loop dispatch.
namespace event_type {
inline constexpr std::string_view kAdded = "added";                // child added to a parent
inline constexpr std::string_view kAddedToStage = "addedToStage";  // subtree now on the stage
inline constexpr std::string_view kRemoved = "removed";            // child taken from a parent
inline constexpr std::string_view kRemovedFromStage = "removedFromStage";
inline constexpr std::string_view kEnterFrame = "enterFrame";  // once per frame, on the stage
inline constexpr std::string_view kTouch = "touch";            // TouchEvent, bubbles
inline constexpr std::string_view kKeyDown = "keyDown";        // KeyboardEvent, on the stage
inline constexpr std::string_view kKeyUp = "keyUp";
inline constexpr std::string_view kScrollWheel = "scrollWheel";  // ScrollWheelEvent, bubbles
inline constexpr std::string_view kActivate = "activate";        // app back in the foreground
inline constexpr std::string_view kDeactivate = "deactivate";    // app sent to the background
inline constexpr std::string_view kTick =
    "tick";  // once per frame, on the frame loop, in the background too
inline constexpr std::string_view kResize = "resize";  // drawable size changed
inline constexpr std::string_view kChange = "change";
inline constexpr std::string_view kComplete = "complete";
inline constexpr std::string_view kTriggered = "triggered";
}  // namespace event_type

class Event {
public:
  // A payload given as a C string is kept as a std::string, so dataAs<std::string>() finds
  // it whichever way the caller spelled the text.
  explicit Event(std::string type, bool bubbles = false, std::any data = {});
  virtual ~Event() = default;
  Event(const Event&) = default;
  Event& operator=(const Event&) = default;

  const std::string& type() const { return type_; }
  bool bubbles() const { return bubbles_; }

  const std::any& data() const { return data_; }
  bool hasData() const { return data_.has_value(); }
  // The payload if it holds a T, else null.
  template <typename T>
  const T* dataAs() const {
    return std::any_cast<T>(&data_);
  }

  // The object the event was dispatched on, and the one whose listeners run now.
  EventDispatcher* target() const { return target_; }
  EventDispatcher* currentTarget() const { return currentTarget_; }

  // Stops the event after the listeners of the current object have run.
  void stopPropagation() { stopsPropagation_ = true; }
  // Stops the event at once: no further listener of any object runs.
  void stopImmediatePropagation() {
    stopsPropagation_ = true;
    stopsImmediately_ = true;
  }
  bool isPropagationStopped() const { return stopsPropagation_; }
  bool isImmediatePropagationStopped() const { return stopsImmediately_; }

  // Asks the dispatcher of a cancellable notice (the Back key) to skip its default action.
  void preventDefault() { defaultPrevented_ = true; }
  bool isDefaultPrevented() const { return defaultPrevented_; }

private:
  friend class EventDispatcher;

  std::string type_;
  bool bubbles_;
  std::any data_;
  EventDispatcher* target_ = nullptr;
  EventDispatcher* currentTarget_ = nullptr;
  bool stopsPropagation_ = false;
  bool stopsImmediately_ = false;
  bool defaultPrevented_ = false;
};

}  // namespace platform::display
