#pragma once
// The two non-finite numbers the app's code writes for "no value" and "not reached yet".

#include <limits>

namespace number_limits {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace number_limits
