#pragma once
// The services behind the app's web map, on the simulator's server:
//
//   GET /maps/api/js?v=3.exp           the maps JavaScript API the map page loads: Leaflet
//                                      (from the installed package) and our API on top of it
//   GET /tiles/Z/X/Y.png               the map tiles that API draws
//   GET /velombar/maps/kml/?route=K    the route of key K ("10-1") as KML; 404 when unknown
//   GET /velombar/maps/images/MARKER_START.png, MARKER_END.png   the marker pictures
//
// and their test controls, each taking a fault as the other controls do (see controls.h):
//
//   POST /__sim/webmap/script, /__sim/webmap/tiles, /__sim/webmap/kml
//
// A delay fault ({"mode": "delay", "delayMs": 600000}) makes the service hang until the
// server stops; an error fault makes it fail.

#include <functional>
#include <vector>

#include "sim/map_painter.h"

namespace httplib {
class Server;
}

namespace sim {

class FaultTable;
class TransitData;

// Sleeps up to the given milliseconds, returning early when the server stops.
using ReplyDelay = std::function<void(double ms)>;

void addWebMapRoutes(httplib::Server& http, const TransitData& data,
                     const std::vector<RoadSegment>& roads, FaultTable& faults, ReplyDelay delay);

}  // namespace sim
