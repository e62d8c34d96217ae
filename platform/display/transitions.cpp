/*
 * Computes the easing curves as pure functions of the ratio, without clamping it.
 */
#include "platform/display/transitions.h"

namespace platform::display {

namespace {

double easeIn(double t) {
  return t * t * t;
}
double easeOut(double t) {
  double u = t - 1.0;
  return u * u * u + 1.0;
}

}  // namespace

double applyTransition(Transition transition, double ratio) {
  switch (transition) {
    case Transition::kLinear:
      return ratio;
    case Transition::kEaseIn:
      return easeIn(ratio);
    case Transition::kEaseOut:
      return easeOut(ratio);
    case Transition::kEaseInOut:
      // Each half is stretched to a full curve and halved: 0.25 gives 0.5 * 0.125 = 0.0625, and
      // 0.75 gives 0.5 * 0.875 + 0.5 = 0.9375.
      return ratio < 0.5 ? 0.5 * easeIn(ratio * 2.0) : 0.5 * easeOut(ratio * 2.0 - 1.0) + 0.5;
  }
  return ratio;
}

}  // namespace platform::display
