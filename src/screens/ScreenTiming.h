#pragma once
// The clocks the screens read and the paces they share, in one place so that the screens move
// alike: the device clock (ms) for stamps and throttles, the frame clock (the juggler) for
// tweens and delayed calls.

#include "platform/device/clock.h"
#include "platform/display/juggler.h"
#include "platform/runtime/runtime.h"

namespace screen_timing {

inline double nowMs() {
  return platform::Runtime::clock().nowMs();
}

inline platform::display::Juggler& juggler() {
  return platform::Runtime::juggler();
}

// A list scrolling back into place, to the top or to a row.
inline constexpr double kScrollSeconds = 0.333;
// A screen sliding in over another, or out again.
inline constexpr double kSlideSeconds = 0.3;
// One turn of a busy spinner.
inline constexpr double kSpinSeconds = 1.5;
// The arrival screens redraw their minutes this often, and look again this soon after
// being shown.
inline constexpr double kRedrawSeconds = 5;
inline constexpr double kResumeSeconds = 0.25;
// A refused pull-down keeps its spinner this long before its error shows.
inline constexpr double kErrorHoldSeconds = 1;
// The advert banner comes back this long after arrivals or search results came in.
inline constexpr double kBannerSeconds = 1;

}  // namespace screen_timing
