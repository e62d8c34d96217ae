#pragma once
// Link distances and riding times of the rail network.
//
// A link's distance is the great-circle distance between its two stations; its riding time
// is that distance at the line's scheduled running speed, plus one stop's dwell. The figures
// and how they compare with published end-to-end times are in docs/data.md.

#include <string_view>

namespace build_rail {

inline constexpr double kMrtSpeedKmh = 45;  // NS, EW, CG, NE, CC, CE, DT
inline constexpr double kLrtSpeedKmh = 25;  // BP, SE, SW, PE, PW
inline constexpr double kDwellMinutes = 0.5;

// Haversine on a sphere of radius 6378.137 km, as the app measures distances.
double distanceKm(double lat1, double lng1, double lat2, double lng2);

bool isLightRail(std::string_view code);

double rideMinutes(double distanceKm, std::string_view code);

}  // namespace build_rail
