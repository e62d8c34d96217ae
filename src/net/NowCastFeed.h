#pragma once
// The weather nowcast feed as the app reads it: every element named "area", at any depth, with
// its "lat" and "lon" (decimal degrees) and its forecast code "icon". Nothing else of the feed
// is read. The body is outside input: a body that is not well-formed XML, or is too large, is
// no feed at all.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class NowCastFeed {
public:
  // Feeds of the whole island are a few kilobytes.
  static constexpr std::size_t MAX_BODY_BYTES = std::size_t{1024} * 1024;
  // Forecast areas kept from one feed; the rest are not read.
  static constexpr std::size_t MAX_AREAS = 10'000;

  struct Area {
    double lat;  // NaN when the attribute is missing or not a number
    double lon;
    std::string icon;
  };

  // The feed in `bytes`; none when they are not well-formed XML or too large.
  static std::optional<NowCastFeed> parse(std::string_view bytes);

  // Whether a forecast code means rain: "RA", "PS", "SH" or "TS".
  static bool isRainCode(std::string_view icon);

  // Whether the nearest area within `radiusMetres` of (lat, lng) reports rain: of areas at
  // the same distance the first in document order decides; with none that near, false.
  bool rainNear(double lat, double lng, double radiusMetres) const;

  // The areas in document order.
  const std::vector<Area>& areas() const { return areas_; }

private:
  std::vector<Area> areas_;
};
