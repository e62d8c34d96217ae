#pragma once
// Easing curves of tweens: a ratio of elapsed time in [0, 1] mapped to a ratio of the way
// travelled. Ease-in and ease-out are cubic (t^3 and 1 - (1 - t)^3); ease-in-out runs the
// ease-in curve over the first half and the ease-out curve over the second, so it passes
// through one half at the middle. Every curve starts at exactly 0 and ends at exactly 1.

namespace platform::display {

enum class Transition {
  kLinear,
  kEaseIn,
  kEaseOut,
  kEaseInOut,
};

double applyTransition(Transition transition, double ratio);

}  // namespace platform::display
