#pragma once
// A tween: moves numeric properties of one target from their values at the tween's start to
// given end values, over a duration, after an optional delay, along a transition curve.
// Start values are read when the delay is over, not when the tween is made, so a tween that
// waits picks up whatever the property holds by then. A tween runs once it is added to a
// Juggler; the juggler's handle cancels it.
//
// The target is an identity only (Juggler::removeTweens cancels every tween of one target);
// the properties are reached through getter/setter pairs, or through the property names of
// display objects. Whatever the accessors touch must outlive the tween or cancel it.

#include <functional>
#include <vector>

#include "platform/display/transitions.h"

namespace platform::display {

class DisplayObject;
enum class DisplayProperty;

class Tween {
public:
  using Getter = std::function<double()>;
  using Setter = std::function<void(double)>;
  using Callback = std::function<void()>;

  Tween(const void* target, double duration, Transition transition = Transition::kLinear);
  // A tween of a display object's properties; the object is the target.
  Tween(DisplayObject& target, double duration, Transition transition = Transition::kLinear);

  Tween& animate(Getter get, Setter set, double endValue);
  // A property of the display object the tween was made for; a tween made for a plain
  // target has none, and asking it is a bug (verified).
  Tween& animate(DisplayProperty property, double endValue);
  Tween& setDelay(double seconds);
  // count 0 repeats forever; reverse swaps start and end at every repetition.
  Tween& setRepeat(int count, double repeatDelay = 0, bool reverse = false);
  Tween& onStart(Callback callback);
  Tween& onUpdate(Callback callback);
  Tween& onRepeat(Callback callback);
  Tween& onComplete(Callback callback);

  const void* target() const { return target_; }
  double duration() const { return duration_; }
  double delay() const { return delay_; }
  Transition transition() const { return transition_; }
  // Seconds into the current cycle; negative while the delay runs.
  double currentTime() const { return currentTime_; }

private:
  friend class Juggler;

  struct Property {
    Getter get;
    Setter set;
    double start = 0;
    double end = 0;
  };

  // Moves time on; true when the tween has run its course (the juggler then drops it and
  // calls the completion callback). Stops early once `cancelled_` is set by a callback.
  bool advance(double seconds);
  void apply(double ratio);

  const void* target_;
  DisplayObject* object_ = nullptr;
  double duration_;
  Transition transition_;
  double delay_ = 0;
  double currentTime_ = 0;
  bool started_ = false;
  bool cancelled_ = false;
  int repeatCount_ = 1;
  double repeatDelay_ = 0;
  bool reverse_ = false;
  std::vector<Property> properties_;
  Callback onStart_, onUpdate_, onRepeat_, onComplete_;
};

}  // namespace platform::display
