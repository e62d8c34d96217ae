/*
 * Draws map images from the transport data and keeps the latest as PNG. The constructor collects
 * the road segments once; a request then goes through answer() to png(), which calls render() only
 * when the cache has no match. The cache is shared between request threads under its own mutex.
 */
#include "sim/static_map.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "sim/geo.h"

namespace sim {

namespace {

// Straight lines between stops further apart than this would cut across blocks, not follow
// a road (expressway stretches), so they are left out.
constexpr double kLongestRoadM = 600;
constexpr std::size_t kCachedImages = 16;

}  // namespace

StaticMap::StaticMap(const TransitData& data) : data_(data) {
  std::set<std::pair<int, int>> seen;
  for (const ServiceDirection& svc : data.services()) {
    for (std::size_t i = 1; i < svc.route.size(); ++i) {
      int a = svc.route[i - 1].stop, b = svc.route[i].stop;
      // A negative index would read outside stops().
      if (a < 0 || b < 0 || a == b) continue;
      const Stop& sa = data.stops()[a];
      const Stop& sb = data.stops()[b];
      if (!sa.placed() || !sb.placed()) continue;
      if (distanceMetres({sa.lat, sa.lng}, {sb.lat, sb.lng}) > kLongestRoadM) continue;
      // The smaller index goes first, so 3 to 7 and 7 to 3 count as one road.
      if (seen.insert({std::min(a, b), std::max(a, b)}).second) roads_.push_back({a, b});
    }
  }
}

platform::Bitmap StaticMap::render(const MapRequest& request) const {
  MapPainter painter(data_, request);
  painter.grid();
  painter.roads(roads_);
  painter.stations();
  painter.stops();
  painter.marker();
  painter.credit();
  return painter.finish();
}

std::shared_ptr<const std::vector<std::uint8_t>> StaticMap::png(const MapRequest& r) const {
  // Seventeen significant digits tell any two different doubles apart, so nearby centres never
  // share an image.
  char key[160];
  std::snprintf(key, sizeof key, "%.17g,%.17g/%dx%d/%g/%d", r.lat, r.lng, r.width, r.height,
                r.scale, r.zoom);
  {
    std::lock_guard lock(cacheMutex_);
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
      if (it->first == key) {
        // A hit moves to the front, so the eviction below drops the image unused for longest.
        cache_.splice(cache_.begin(), cache_, it);
        return cache_.front().second;
      }
  }
  // Drawn without the lock, so a slow image does not hold up cached ones.
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(platform::encodePng(render(r)));
  std::lock_guard lock(cacheMutex_);
  cache_.emplace_front(key, bytes);
  while (cache_.size() > kCachedImages) cache_.pop_back();
  return bytes;
}

HttpReply StaticMap::answer(const MapRequest& request) const {
  auto bytes = png(request);
  if (!bytes || bytes->empty()) return {500, "text/plain", "could not encode the map image", false};
  return {200, "image/png", std::string(bytes->begin(), bytes->end()), false};
}

}  // namespace sim
