#pragma once
// Distances on the ground, by the haversine formula.

#include "sim/transit_data.h"

namespace sim {

double distanceMetres(const LatLng& a, const LatLng& b);

}  // namespace sim
