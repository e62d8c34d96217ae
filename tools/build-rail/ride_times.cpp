/*
 * Computes link lengths and riding times without holding any state. A caller passes the result of
 * distanceKm() to rideMinutes() together with a station code, which selects the speed.
 */
#include "tools/build-rail/ride_times.h"

#include <array>
#include <cmath>
#include <numbers>

namespace build_rail {

double distanceKm(double lat1, double lng1, double lat2, double lng2) {
  constexpr double kRadiusKm = 6378.137;
  const double toRadians = std::numbers::pi / 180;
  const double dLat = (lat2 - lat1) * toRadians;
  const double dLng = (lng2 - lng1) * toRadians;
  const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(lat1 * toRadians) * std::cos(lat2 * toRadians) * std::sin(dLng / 2) *
                       std::sin(dLng / 2);
  return 2 * kRadiusKm * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

bool isLightRail(std::string_view code) {
  static constexpr std::array<std::string_view, 7> kLrt = {"BP", "SE", "SW", "PE",
                                                           "PW", "ST", "PT"};
  for (std::string_view prefix : kLrt) {
    // substr() cuts short instead of throwing, so an empty or one-letter code simply matches
    // nothing.
    if (code.substr(0, 2) == prefix) return true;
  }
  return false;
}

double rideMinutes(double distanceKm, std::string_view code) {
  const double speed = isLightRail(code) ? kLrtSpeedKmh : kMrtSpeedKmh;
  // 3 km at 45 km/h gives 3 / 45 * 60 = 4 minutes, 4.5 with the dwell.
  return distanceKm / speed * 60 + kDwellMinutes;
}

}  // namespace build_rail
