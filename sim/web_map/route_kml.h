#pragma once
// The app's route service: one direction of a bus service as KML, a line through its placed
// stops in route order, for the key "SERVICE-DIRECTION" ("10-1").

#include <optional>
#include <string>
#include <string_view>

#include "sim/transit_data.h"

namespace sim {

// The colour the route is drawn in, 0xRRGGBB (KML writes it as aabbggrr).
inline constexpr unsigned kRouteColour = 0xE91E63;

// The service direction a key names, or null when it names none.
const ServiceDirection* findRoute(const TransitData& data, std::string_view key);

// The KML document of a route key; nullopt when the key names no route.
std::optional<std::string> routeKml(const TransitData& data, std::string_view key);

}  // namespace sim
