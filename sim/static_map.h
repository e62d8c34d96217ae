#pragma once
// Static map images drawn from the transport data, in the manner of a static-map image
// service: "/staticmap?center=LAT,LNG&size=WxH&scale=S[&zoom=Z]". Our data has no streets, so
// the map shows what is true: a light grid of coordinates, the roads between consecutive
// stops of the bus routes, every bus stop in view with its code, the rail stations with their
// names, and the requested position marked.

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/codec/bitmap.h"
#include "sim/http_reply.h"
#include "sim/map_painter.h"
#include "sim/map_request.h"
#include "sim/transit_data.h"

namespace sim {

class StaticMap {
public:
  explicit StaticMap(const TransitData& data);

  platform::Bitmap render(const MapRequest& request) const;
  // The PNG of a request; recent images are kept, since the same stop is often asked twice.
  std::shared_ptr<const std::vector<std::uint8_t>> png(const MapRequest& request) const;
  HttpReply answer(const MapRequest& request) const;
  // The roads drawn: consecutive stops of the routes, close enough to be one street.
  const std::vector<RoadSegment>& roads() const { return roads_; }

private:
  const TransitData& data_;
  std::vector<RoadSegment> roads_;
  mutable std::mutex cacheMutex_;
  mutable std::list<std::pair<std::string, std::shared_ptr<const std::vector<std::uint8_t>>>>
      cache_;
};

}  // namespace sim
