/*
 * Turns tile addresses into PNG pictures by restating each tile as a static map request and
 * painting it in layers that depend on the zoom. MapTiles::png() puts a mutex-guarded list, most
 * recently used first, in front of the painting. The transport data and roads are held by
 * reference, so both must outlive the MapTiles.
 */
#include "sim/web_map/map_tiles.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace sim {

namespace {

constexpr int kTileSize = 256;
constexpr int kMaxZoom = 20;
// Further out, station names and then stops would cover everything: the island's roads
// alone show where the route goes.
constexpr int kStationsFromZoom = 13;
constexpr int kStopsFromZoom = 14;
constexpr std::size_t kCachedTiles = 256;

std::optional<int> number(const std::string& text) {
  int value = 0;
  // from_chars stops at the first character that does not fit, so the end check refuses "12a"; a
  // value too large for int comes back as an error code.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<TileKey> parseTileKey(const std::string& z, const std::string& x,
                                    const std::string& y) {
  const auto zoom = number(z), column = number(x), row = number(y);
  if (!zoom || !column || !row || *zoom < 0 || *zoom > kMaxZoom) return std::nullopt;
  // Zoom z has 2^z tiles per axis, so zoom 3 allows 0 to 7.
  const long long count = 1LL << *zoom;
  if (*column < 0 || *row < 0 || *column >= count || *row >= count) return std::nullopt;
  return TileKey{*zoom, *column, *row};
}

MapRequest tileRequest(const TileKey& tile) {
  // Example: tile 1/0/0 has a world of 512 pixels and its centre at 128, 128, which gives
  // longitude -90 and latitude about 66.5.
  const double world = kTileSize * std::pow(2.0, tile.z);
  const double cx = (tile.x + 0.5) * kTileSize, cy = (tile.y + 0.5) * kTileSize;
  MapRequest request;
  request.lng = cx / world * 360.0 - 180.0;
  const double n = std::numbers::pi * (1 - 2 * cy / world);
  request.lat = std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
  request.width = kTileSize;
  request.height = kTileSize;
  request.scale = 1;
  request.zoom = tile.z;
  return request;
}

MapTiles::MapTiles(const TransitData& data, const std::vector<RoadSegment>& roads)
    : data_(data), roads_(roads) {}

platform::Bitmap MapTiles::render(const TileKey& tile) const {
  MapPainter painter(data_, tileRequest(tile));
  painter.grid();
  painter.roads(roads_);
  if (tile.z >= kStationsFromZoom) painter.stations();
  if (tile.z >= kStopsFromZoom) painter.stops();
  return painter.finish();
}

std::shared_ptr<const std::vector<std::uint8_t>> MapTiles::png(const TileKey& tile) const {
  {
    std::lock_guard lock(cacheMutex_);
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
      if (it->first == tile) {
        cache_.splice(cache_.begin(), cache_, it);
        return cache_.front().second;
      }
  }
  // Painted outside the lock, so a slow tile does not hold up requests for cached ones. The shared
  // pointer keeps the bytes alive for a caller after eviction.
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(platform::encodePng(render(tile)));
  std::lock_guard lock(cacheMutex_);
  cache_.emplace_front(tile, bytes);
  while (cache_.size() > kCachedTiles) cache_.pop_back();
  return bytes;
}

}  // namespace sim
