#pragma once
// Predicted bus arrivals at a stop, made up from the transport data: every service direction
// runs a day of departures from its first stop, spaced by the headway of each time band of
// the Singapore day, within the first stop's first and last bus of the day type, and a stop
// sees only the buses that reach it within its own hours, and each bus reaches a stop after the
// distance along the route at a speed of the band and a pace of its own. The same seed and clock
// give the same estimates; successive calls follow the same buses, so the minutes count down
// between two queries.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/transit_data.h"

namespace sim {

struct Headway {
  double minMinutes = 0;
  double maxMinutes = 0;
};

// "5-08", "08-12" or "15". nullopt for a first number of 0 (the database's mark of a band
// without a known headway), "-" or an empty text: no buses in that band.
std::optional<Headway> parseHeadway(std::string_view text);
// The band of a Singapore time of day (minutes since midnight), as riders see the headways:
// AM peak 06:30-08:30, PM peak 17:00-19:00, PM off-peak after 19:00, AM off-peak otherwise.
Period periodAt(int minuteOfDay);
// Where the database has no hours for a stop, buses run from 05:30 to 00:30 Singapore time.
bool inServiceHours(int minuteOfDay);
// The first and last bus at a route stop on a day type, in minutes after the service day's
// midnight (00:30 is 1470): the stop's own hours, 05:30 to 00:30 where it has none, none where
// it does not run that day.
std::optional<std::pair<int, int>> serviceSpan(const RouteStop& stop, DayType type);

inline constexpr const char* kSeatsAvailable = "Seats Available";
inline constexpr const char* kStandingAvailable = "Standing Available";
inline constexpr const char* kLimitedStanding = "Limited Standing";

struct BusEstimate {
  double arrivalMs = 0;
  std::optional<LatLng> position;  // none while the bus has not left its first stop
  int visit = 1;                   // which pass of a route that calls at the stop twice
  std::string load;
  bool wheelchairAccessible = true;
};

struct ServiceEstimate {
  const ServiceDirection* service = nullptr;  // the direction of the next bus
  bool inOperation = false;
  std::optional<BusEstimate> next;
  std::optional<BusEstimate> subsequent;  // none: an empty estimate
};

class ArrivalModel {
public:
  ArrivalModel(const TransitData& data, std::uint64_t seed) : data_(data), seed_(seed) {}

  // One estimate per service number boarding at the stop (only `serviceNo` when given),
  // ordered by service number as text; empty for a stop the data does not know.
  std::vector<ServiceEstimate> estimate(std::string_view stopCode, double nowMs,
                                        std::optional<std::string_view> serviceNo = {}) const;

private:
  struct Departure {
    double ms = 0;
    int index = 0;
  };
  std::vector<Departure> departures(const ServiceDirection& service, long long day,
                                    double untilMs) const;

  const TransitData& data_;
  std::uint64_t seed_;
};

}  // namespace sim
