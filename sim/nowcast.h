#pragma once
// The weather nowcast feed, in the shape of the national 2-hour nowcast: one "area" element
// per forecast area with its name, position and forecast code ("icon"). The areas are those
// of the build's copy of a published feed; the weather is made up. Three rain cells cross
// the island from west to east, each about three hours end to end and kept apart by a
// third of that, so at any hour some areas have showers ("SH"), rain ("RA") or, under a cell's
// core, thundery showers ("TS"). The weather changes every half hour and depends only on the
// simulator's clock and seed; the real weather is never read.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/http_reply.h"

namespace httplib {
class Server;
}

namespace sim {

class FaultTable;
class SimClock;

struct ForecastArea {
  std::string name;
  double lat = 0;
  double lon = 0;
};

class NowcastModel {
public:
  NowcastModel(std::vector<ForecastArea> areas, std::uint64_t seed);

  // The forecast areas of a published feed (any element named "area" with "name", "lat" and
  // "lon"); empty when the file cannot be read.
  static std::vector<ForecastArea> loadAreas(const std::filesystem::path& feed);

  const std::vector<ForecastArea>& areas() const { return areas_; }
  // The forecast code of an area at a moment (ms since the epoch).
  std::string iconAt(const ForecastArea& area, double utcMs) const;
  // The whole feed at a moment.
  std::string feed(double utcMs) const;
  HttpReply answer(double utcMs) const;

private:
  std::vector<ForecastArea> areas_;
  std::uint64_t seed_;
};

// Answers a request of `target` with the fault set for it, or with `normal`.
using FaultedAnswer =
    std::function<HttpReply(const std::string& target, const std::function<HttpReply()>& normal)>;

// GET /nowcast, and the control POST /__sim/nowcast (a fault entry, as for a stop).
void mountNowcast(httplib::Server& http, const SimClock& clock,
                  const std::filesystem::path& areasFeed, std::uint64_t seed, FaultTable& faults,
                  const FaultedAnswer& answer);

}  // namespace sim
