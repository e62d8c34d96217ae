// Bodies of the weather nowcast feed: parsed, then asked for rain near a point of the island.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/Location.h"
#include "net/NowCastFeed.h"

// The fuzz build links the feed's parser alone, without the location service; this is the
// same great-circle distance, so rainNear is driven as the app drives it.
double Location::distanceBetweenCoordinates(double lat1, double lon1, double lat2, double lon2) {
  constexpr double kRadius = 6378137.0;
  constexpr double kRad = 3.14159265358979323846 / 180;
  const double dLat = (lat2 - lat1) * kRad;
  const double dLon = (lon2 - lon1) * kRad;
  const double a =
      std::sin(dLat / 2) * std::sin(dLat / 2) +
      std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
  return kRadius * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  if (auto feed = NowCastFeed::parse(body)) {
    (void)feed->rainNear(1.2990, 103.8456, 2500);
    for (const NowCastFeed::Area& area : feed->areas()) (void)NowCastFeed::isRainCode(area.icon);
  }
  return 0;
}
