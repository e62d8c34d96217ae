/*
 * Finds a service direction by its text key and writes its route as a KML line. Drawing relies on
 * the stop links that TransitData::finish() sets, since route stops without a link are left out.
 */
#include "sim/web_map/route_kml.h"

#include <charconv>
#include <cstdio>

#include "platform/codec/markup.h"

namespace sim {

const ServiceDirection* findRoute(const TransitData& data, std::string_view key) {
  // Splitting at the last dash lets the number itself contain dashes: "A-B-2" means service "A-B",
  // direction 2.
  const std::size_t dash = key.rfind('-');
  if (dash == std::string_view::npos || dash == 0) return nullptr;
  const std::string_view number = key.substr(0, dash), directionText = key.substr(dash + 1);
  int direction = 0;
  const auto [end, ec] =
      std::from_chars(directionText.data(), directionText.data() + directionText.size(), direction);
  // Refuses an empty direction as well as trailing characters, as in "10-" or "10-1x".
  if (ec != std::errc() || end != directionText.data() + directionText.size()) return nullptr;
  for (const ServiceDirection& service : data.services())
    if (service.number == number && service.direction == direction) return &service;
  return nullptr;
}

std::optional<std::string> routeKml(const TransitData& data, std::string_view key) {
  const ServiceDirection* service = findRoute(data, key);
  if (service == nullptr) return std::nullopt;
  char colour[16];
  // Red and blue swap places for KML: 0xE91E63 becomes "ff631ee9".
  std::snprintf(colour, sizeof colour, "ff%02x%02x%02x", kRouteColour & 0xFF,
                (kRouteColour >> 8) & 0xFF, (kRouteColour >> 16) & 0xFF);
  std::string coordinates;
  for (const RouteStop& routeStop : service->route) {
    if (routeStop.stop < 0) continue;
    const Stop& stop = data.stops()[static_cast<std::size_t>(routeStop.stop)];
    // Without this a stop lacking a position would drag the line to a zero coordinate.
    if (!stop.placed()) continue;
    char tuple[80];
    // KML wants longitude before latitude; the trailing space separates the tuples.
    std::snprintf(tuple, sizeof tuple, "%.8f,%.8f,0 ", stop.lng, stop.lat);
    coordinates += tuple;
  }
  std::string kml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>\n<name>" +
      platform::escapeMarkup(key) + "</name>\n<Style id=\"route\"><LineStyle><color>" + colour +
      "</color><width>6</width></LineStyle></Style>\n<Placemark><name>" +
      platform::escapeMarkup(key) +
      "</name><styleUrl>#route</styleUrl><LineString><tessellate>1</tessellate><coordinates>" +
      coordinates + "</coordinates></LineString></Placemark>\n</Document></kml>\n";
  return kml;
}

}  // namespace sim
