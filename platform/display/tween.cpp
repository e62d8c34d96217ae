#include "platform/display/tween.h"

#include <algorithm>
#include <utility>

#include "platform/device/verify.h"
#include "platform/display/display_object.h"

namespace platform::display {

Tween::Tween(const void* target, double duration, Transition transition)
    : target_(target), duration_(std::max(0.0, duration)), transition_(transition) {}

Tween::Tween(DisplayObject& target, double duration, Transition transition)
    : Tween(static_cast<const void*>(&target), duration, transition) {
  object_ = &target;
}

Tween& Tween::animate(DisplayProperty property, double endValue) {
  // Only a tween made for a display object has display properties to animate.
  verify(object_ != nullptr, "a tween of a plain target cannot animate display property {}",
         static_cast<int>(property));
  DisplayObject* object = object_;
  return animate([object, property] { return object->property(property); },
                 [object, property](double v) { object->setProperty(property, v); }, endValue);
}

Tween& Tween::animate(Getter get, Setter set, double endValue) {
  if (get && set) properties_.push_back({std::move(get), std::move(set), 0, endValue});
  return *this;
}

Tween& Tween::setDelay(double seconds) {
  // The delay only means anything before the start; it is kept as negative time.
  delay_ = std::max(0.0, seconds);
  if (!started_) currentTime_ = -delay_;
  return *this;
}

Tween& Tween::setRepeat(int count, double repeatDelay, bool reverse) {
  repeatCount_ = std::max(0, count);
  repeatDelay_ = std::max(0.0, repeatDelay);
  reverse_ = reverse;
  return *this;
}

Tween& Tween::onStart(Callback callback) {
  onStart_ = std::move(callback);
  return *this;
}
Tween& Tween::onUpdate(Callback callback) {
  onUpdate_ = std::move(callback);
  return *this;
}
Tween& Tween::onRepeat(Callback callback) {
  onRepeat_ = std::move(callback);
  return *this;
}
Tween& Tween::onComplete(Callback callback) {
  onComplete_ = std::move(callback);
  return *this;
}

void Tween::apply(double ratio) {
  double eased = applyTransition(transition_, ratio);
  for (const Property& p : properties_) {
    // The last step lands exactly on the end value, free of rounding.
    p.set(ratio >= 1.0 ? p.end : p.start + (p.end - p.start) * eased);
  }
}

bool Tween::advance(double seconds) {
  currentTime_ += seconds;
  for (;;) {
    if (currentTime_ <= 0) return false;  // the delay is not over yet
    if (!started_) {
      started_ = true;
      for (Property& p : properties_) p.start = p.get();
      if (onStart_) onStart_();
      if (cancelled_) return false;
    }
    double ratio = duration_ > 0 ? std::min(1.0, currentTime_ / duration_) : 1.0;
    apply(ratio);
    if (onUpdate_) onUpdate_();
    if (cancelled_ || ratio < 1.0) return false;
    if (repeatCount_ == 1) return true;

    // Another cycle. Time past the end carries over, so the phase of a looping tween keeps
    // up with the clock however long a frame took.
    if (repeatCount_ > 1) --repeatCount_;
    double carry = duration_ > 0 ? currentTime_ - duration_ : 0.0;
    if (reverse_) {
      for (Property& p : properties_) std::swap(p.start, p.end);
    }
    if (onRepeat_) onRepeat_();
    if (cancelled_) return false;
    currentTime_ = carry - repeatDelay_;
    if (duration_ <= 0) return false;  // a cycle of no length runs once per frame
  }
}

}  // namespace platform::display
