#pragma once
// Web-mercator map tiles ("/tiles/Z/X/Y.png", 256 pixels, the usual numbering from the north
// west) painted from the transport data with the static map's painter, so the web map and the
// static map show the same streets-free picture. Recent tiles are kept.

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/codec/bitmap.h"
#include "sim/map_painter.h"
#include "sim/map_request.h"
#include "sim/transit_data.h"

namespace sim {

struct TileKey {
  int z = 0;
  int x = 0;
  int y = 0;
  bool operator==(const TileKey&) const = default;
};

// The tile of a path's parts, or nullopt when one is not a number or lies outside the world
// (zoom 0 to 20).
std::optional<TileKey> parseTileKey(const std::string& z, const std::string& x,
                                    const std::string& y);

// The static map request whose picture is exactly that tile.
MapRequest tileRequest(const TileKey& tile);

class MapTiles {
public:
  MapTiles(const TransitData& data, const std::vector<RoadSegment>& roads);

  platform::Bitmap render(const TileKey& tile) const;
  std::shared_ptr<const std::vector<std::uint8_t>> png(const TileKey& tile) const;

private:
  const TransitData& data_;
  const std::vector<RoadSegment>& roads_;
  mutable std::mutex cacheMutex_;
  mutable std::list<std::pair<TileKey, std::shared_ptr<const std::vector<std::uint8_t>>>> cache_;
};

}  // namespace sim
