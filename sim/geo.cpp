/*
 * Computes the great-circle distance in metres between two points given in degrees.
 */
#include "sim/geo.h"

#include <algorithm>
#include <cmath>

namespace sim {

double distanceMetres(const LatLng& a, const LatLng& b) {
  constexpr double kEarthRadiusM = 6371000.0;
  constexpr double kRad = M_PI / 180.0;
  double dLat = (b.lat - a.lat) * kRad, dLng = (b.lng - a.lng) * kRad;
  double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(a.lat * kRad) *
                                                           std::cos(b.lat * kRad) *
                                                           std::sin(dLng / 2) * std::sin(dLng / 2);
  // Rounding can lift the root slightly above 1 for nearly opposite points, where asin would
  // return NaN.
  return 2 * kEarthRadiusM * std::asin(std::min(1.0, std::sqrt(h)));
}

}  // namespace sim
