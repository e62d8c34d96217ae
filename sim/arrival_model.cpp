/*
 * Simulates bus arrivals at a stop, repeatably: each random choice is a hash of the seed, a label
 * and what it concerns, so nothing is stored between calls. estimate takes the service day of the
 * given time and, for each direction calling at the stop, has departures list the buses leaving
 * the first stop. It adds travel time and a small wobble, and keeps the arrivals within reach.
 * Both directions of a service number are then merged, and the two earliest buses become the next
 * and the subsequent one.
 */
#include "sim/arrival_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "sim/hash.h"
#include "sim/singapore_time.h"

namespace sim {

namespace {

constexpr int kServiceStartMinute = 5 * 60 + 30;  // 05:30
constexpr int kServiceEndMinute = 30;             // 00:30, the day after
constexpr double kServiceDayMs = 19 * kHourMs;    // 05:30 to 00:30
constexpr double kDueWindowMs = 20'000;           // a bus this far past still shows, as due
// Limits both how late departures are generated and how far ahead an arrival is shown.
constexpr double kHorizonMs = 3 * kHourMs;
constexpr double kDwellMs = 15'000;  // per stop already served
constexpr double kBlankSubsequentShare = 0.06;
constexpr double kWheelchairShare = 0.9;
// The band boundaries, in minutes since midnight, in order.
constexpr int kBandStarts[] = {6 * 60 + 30, 8 * 60 + 31, 17 * 60, 19 * 60 + 1, 24 * 60};

// Keeps 1 <= min <= max <= 60. The lower bound also guarantees that each step in departures moves
// time by at least a minute, so its loops end.
Headway clampHeadway(double a, double b) {
  a = std::clamp(a, 1.0, 60.0);
  b = std::clamp(b, a, 60.0);
  return {a, b};
}

// The whole text must be a number: "12" gives 12, while "12x", an empty text or a number too large
// for int gives nothing.
std::optional<int> leadingInt(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Start of service day `day` (05:30 Singapore time on that date), UTC ms.
double serviceDayStartMs(long long day) {
  return static_cast<double>(day) * kDayMs - kSingaporeOffsetMs + kServiceStartMinute * kMinuteMs;
}

// A service day runs from 03:00 to 03:00: buses of the small hours belong to the day before.
constexpr int kServiceDayBoundaryMinute = 3 * 60;
constexpr int kFallbackFirst = kServiceStartMinute;
// 1470, counted from the service day's midnight: running past 1440 keeps the last bus after the
// first.
constexpr int kFallbackLast = 24 * 60 + kServiceEndMinute;

// Shifting back three hours before taking the date puts 02:00 at 23:00 of the previous day.
long long serviceDayOf(double ms) {
  return singaporeDayNumber(ms - kServiceDayBoundaryMinute * kMinuteMs);
}

// Midnight that starts service day `day`, UTC ms.
double serviceDayMidnightMs(long long day) {
  return static_cast<double>(day) * kDayMs - kSingaporeOffsetMs;
}

double speedKmh(Period period) {
  switch (period) {
    case Period::AmPeak:
      return 16;
    case Period::PmPeak:
      return 15;
    case Period::AmOffPeak:
      return 20;
    case Period::PmOffPeak:
      return 23;
  }
  return 20;
}

// u is a draw from 0 up to 1, split by cumulative shares. With u = 0.7 a peak bus is past 0.40 but
// below 0.78 and has standing room, while in the PmOffPeak band the same draw is below 0.78 and
// finds seats.
const char* pickLoad(double u, Period period) {
  double seats = 0.68, standing = 0.24;  // the rest: limited standing
  if (period == Period::AmPeak || period == Period::PmPeak) {
    seats = 0.40;
    standing = 0.38;
  } else if (period == Period::PmOffPeak) {
    seats = 0.78;
    standing = 0.17;
  }
  if (u < seats) return kSeatsAvailable;
  if (u < seats + standing) return kStandingAvailable;
  return kLimitedStanding;
}

// Where a bus is after `coveredKm` along the route, between the placed stops around it.
std::optional<LatLng> positionAlong(const TransitData& data, const ServiceDirection& svc, int upTo,
                                    double coveredKm) {
  const Stop* before = nullptr;
  double beforeKm = 0;
  for (int i = 0; i <= upTo && i < static_cast<int>(svc.route.size()); ++i) {
    const RouteStop& rs = svc.route[i];
    // Stops without a known place are skipped, so the line runs straight between their placed
    // neighbours.
    if (rs.stop < 0 || !data.stops()[rs.stop].placed()) continue;
    const Stop& here = data.stops()[rs.stop];
    if (rs.distanceKm >= coveredKm) {
      if (!before || rs.distanceKm <= beforeKm) return LatLng{here.lat, here.lng};
      // Here beforeKm is below coveredKm and this stop is not, so the divisor is positive. With
      // stops at 2 and 3 km and 2.25 km covered, f is 0.25.
      double f = (coveredKm - beforeKm) / (rs.distanceKm - beforeKm);
      return LatLng{before->lat + (here.lat - before->lat) * f,
                    before->lng + (here.lng - before->lng) * f};
    }
    before = &here;
    beforeKm = rs.distanceKm;
  }
  // Past the last placed stop the bus stays there; with no placed stop at all it has no position.
  if (before) return LatLng{before->lat, before->lng};
  return std::nullopt;
}

// Keeps the direction and departure index beside the estimate, as both are needed after the
// directions have been merged.
struct Candidate {
  BusEstimate bus;
  const ServiceDirection* service = nullptr;
  int busIndex = 0;
};

}  // namespace

// Reads "8-12" as 8 to 12 and "10" as exactly 10. A reversed "12-8" becomes 12 to 12, and numbers
// outside 1 to 60 are clamped. No value means no buses, which differs from unreadable text.
std::optional<Headway> parseHeadway(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty() || text == "-") return std::nullopt;
  std::size_t dash = text.find('-');
  std::optional<int> first = leadingInt(text.substr(0, dash));
  std::optional<int> second =
      dash == std::string_view::npos ? first : leadingInt(text.substr(dash + 1));
  // A first number of 0 is how the database marks a band without a known headway ("-" in
  // the published data): no buses then.
  if (first && *first == 0) return std::nullopt;
  // Unreadable: the buses run, at a headway nobody published.
  if (!first || !second) return clampHeadway(10, 15);
  return clampHeadway(*first, std::max(*first, *second));
}

// The ends of the peaks are inclusive: 08:30 and 19:00 are still peak, 08:31 and 19:01 are not.
// kBandStarts repeats these limits and must change with them. Minutes after midnight count as
// AmOffPeak.
Period periodAt(int minuteOfDay) {
  if (minuteOfDay > 19 * 60) return Period::PmOffPeak;
  if (minuteOfDay >= 17 * 60) return Period::PmPeak;
  if (minuteOfDay >= 6 * 60 + 30 && minuteOfDay <= 8 * 60 + 30) return Period::AmPeak;
  return Period::AmOffPeak;
}

// The hours wrap past midnight, hence "or": 00:29 is inside, 00:30 is not, 05:30 is again.
bool inServiceHours(int minuteOfDay) {
  return minuteOfDay >= kServiceStartMinute || minuteOfDay < kServiceEndMinute;
}

// Without hours the default span applies; with hours but no first or last bus for this day type,
// the stop is not served that day.
std::optional<std::pair<int, int>> serviceSpan(const RouteStop& stop, DayType type) {
  if (!stop.hours) return std::pair{kFallbackFirst, kFallbackLast};
  const DayHours& hours = (*stop.hours)[static_cast<int>(type)];
  if (!hours.first || !hours.last) return std::nullopt;
  return std::pair{*hours.first, *hours.last};
}

// Lists the buses leaving the first stop, in time order. The hash leaves untilMs out, so a later
// limit only adds buses and calls made at different times agree on the earlier ones.
std::vector<ArrivalModel::Departure> ArrivalModel::departures(const ServiceDirection& svc,
                                                              long long day, double untilMs) const {
  std::vector<Departure> out;
  Hasher base(seed_);
  base.add(std::string_view("departures"))
      .add(svc.number)
      .add(svc.direction)
      .add(static_cast<std::int64_t>(day));
  if (svc.route.empty()) return out;
  const std::optional<std::pair<int, int>> span =
      serviceSpan(svc.route.front(), data_.dayType(day));
  if (!span) return out;
  const double midnight = serviceDayMidnightMs(day);
  const double firstMs = midnight + span->first * kMinuteMs;
  // One minute extra, so a bus at any second of the last minute still counts.
  const double lastMs = midnight + span->second * kMinuteMs + kMinuteMs;
  double start = serviceDayStartMs(day);
  double end = std::min(std::max(start + kServiceDayMs, lastMs), untilMs);
  // Copying base for each draw keeps the draws independent of the order they are made in.
  double t = start + Hasher(base).add(std::string_view("first")).unit() * 15 * kMinuteMs;
  // Buses before 05:30, back from the day's usual first departure to the first bus.
  for (int early = -1; t > firstMs; --early) {
    const std::optional<Headway> headway = parseHeadway(svc.headways[1]);
    const double u = Hasher(base).add(std::string_view("early")).add(early).unit();
    // Early buses have negative indices, -1 being the latest, so they cannot clash with the
    // regular ones from 0. Without a headway they are spaced 15 minutes apart.
    t -= headway
             ? (headway->minMinutes + (headway->maxMinutes - headway->minMinutes) * u) * kMinuteMs
             : 15 * kMinuteMs;
    if (t >= firstMs && t < untilMs) out.push_back({t, early});
  }
  std::reverse(out.begin(), out.end());
  // The same hash gives the same first bus again, since the loop above has moved t back.
  t = start + Hasher(base).add(std::string_view("first")).unit() * 15 * kMinuteMs;
  int k = 0;
  int gapCount = 0;
  while (t < end) {
    int minute = singaporeMinuteOfDay(t);
    std::optional<Headway> headway = parseHeadway(svc.headways[static_cast<int>(periodAt(minute))]);
    if (!headway) {
      // No buses in this band: resume a few minutes into the next one.
      int next = 24 * 60;
      for (int b : kBandStarts)
        if (b > minute) {
          next = b;
          break;
        }
      // Cuts the seconds off: from 08:10:40 the next band at 08:31 is 21 minutes on, 08:31:40,
      // less 40 s.
      double bandStart =
          t + (next - minute) * kMinuteMs - std::fmod(t + kSingaporeOffsetMs, kMinuteMs);
      // gapCount gives each empty band of the day its own delay.
      t = bandStart +
          Hasher(base).add(std::string_view("resume")).add(gapCount++).unit() * 5 * kMinuteMs;
      continue;
    }
    if (t >= firstMs && t <= lastMs) out.push_back({t, k});
    double u = Hasher(base).add(std::string_view("gap")).add(k).unit();
    // A headway of 8 to 12 with u = 0.25 gives 9 minutes. k also advances for buses outside the
    // span, so a bus's index does not depend on the stop's hours.
    t += (headway->minMinutes + (headway->maxMinutes - headway->minMinutes) * u) * kMinuteMs;
    ++k;
  }
  return out;
}

std::vector<ServiceEstimate> ArrivalModel::estimate(
    std::string_view stopCode, double nowMs, std::optional<std::string_view> serviceNo) const {
  const long long day = serviceDayOf(nowMs);
  const int minuteNow = singaporeMinuteOfDay(nowMs);
  const Period periodNow = periodAt(minuteNow);
  const DayType dayType = data_.dayType(day);
  const double midnight = serviceDayMidnightMs(day);
  const std::int64_t minuteBucket = static_cast<std::int64_t>(std::floor(nowMs / kMinuteMs));

  struct Group {
    std::vector<Candidate> candidates;
    const ServiceDirection* first = nullptr;
    bool running = false;  // some direction has buses in the band of now
  };
  std::map<std::string, Group> groups;  // ordered by number as text

  for (const StopCall& call : data_.callsAt(stopCode)) {
    const ServiceDirection& svc = data_.services()[call.service];
    if (serviceNo && svc.number != *serviceNo) continue;
    // The group is made before the checks below, so a service that is not running is still listed,
    // with no buses.
    Group& group = groups[svc.number];
    if (!group.first) group.first = &svc;
    const RouteStop& here = svc.route[call.routeIndex];
    // A stop without hours of its own keeps the usual 05:30 to 00:30; one with hours sees
    // buses only from a little before its first bus to its last.
    const std::optional<std::pair<int, int>> span = serviceSpan(here, dayType);
    if (!span) continue;
    if (!here.hours && !inServiceHours(minuteNow)) continue;
    if (!parseHeadway(svc.headways[static_cast<int>(periodNow)])) continue;
    // The span is widened by a minute on each side.
    const double stopFirstMs = midnight + (span->first - 1) * kMinuteMs;
    const double stopLastMs = midnight + (span->second + 1) * kMinuteMs;
    if (here.hours && (nowMs > stopLastMs + kDueWindowMs || nowMs + kHorizonMs < stopFirstMs))
      continue;
    group.running = true;

    // Counts the calls at this stop so far: on a route that returns to it, the second call is
    // visit 2.
    int visit = 0;
    for (int i = 0; i <= call.routeIndex; ++i)
      if (svc.route[i].code == here.code) ++visit;

    for (const Departure& dep : departures(svc, day, nowMs + kHorizonMs)) {
      // Identifies the bus by its departure, not the stop, so its pace and wheelchair access are
      // the same all along the route.
      Hasher bus(seed_);
      bus.add(std::string_view("bus"))
          .add(svc.number)
          .add(svc.direction)
          .add(static_cast<std::int64_t>(day))
          .add(dep.index);
      // From 0.9 to 1.15 times the usual time. At pace 1, 8 km at 16 km/h take 30 minutes, and ten
      // stops served before add 2.5.
      double pace = 0.9 + 0.25 * Hasher(bus).add(std::string_view("pace")).unit();
      double travel =
          here.distanceKm / speedKmh(periodAt(singaporeMinuteOfDay(dep.ms))) * kHourMs * pace +
          kDwellMs * call.routeIndex;
      double eta = dep.ms + travel;
      // Estimates wobble from one minute to the next, more for buses further away.
      double spread = std::min(90'000.0, 10'000.0 + 0.05 * std::max(0.0, eta - nowMs));
      double wobble =
          (Hasher(bus).add(std::string_view("wobble")).add(stopCode).add(minuteBucket).unit() * 2 -
           1) *
          spread;
      // The wobble must not bring a bus in before it has left the first stop.
      eta = std::max(dep.ms, eta + wobble);
      if (eta < nowMs - kDueWindowMs || eta > nowMs + kHorizonMs) continue;
      if (here.hours && (eta < stopFirstMs || eta > stopLastMs)) continue;

      Candidate c;
      c.service = &svc;
      c.busIndex = dep.index;
      c.bus.arrivalMs = std::floor(eta / 1000) * 1000;
      c.bus.visit = visit;
      c.bus.wheelchairAccessible =
          Hasher(bus).add(std::string_view("wab")).unit() < kWheelchairShare;
      c.bus.load =
          pickLoad(Hasher(bus).add(std::string_view("load")).add(stopCode).unit(), periodNow);
      // A bus that has not left yet gets no position. One 5 minutes into a 20-minute trip is
      // placed at a quarter of the distance.
      if (nowMs >= dep.ms) {
        double progress =
            eta > dep.ms ? std::clamp((nowMs - dep.ms) / (eta - dep.ms), 0.0, 1.0) : 1.0;
        c.bus.position = positionAlong(data_, svc, call.routeIndex, here.distanceKm * progress);
      }
      group.candidates.push_back(std::move(c));
    }
  }

  std::vector<ServiceEstimate> out;
  for (auto& [number, group] : groups) {
    ServiceEstimate e;
    e.service = group.first;
    std::sort(
        group.candidates.begin(), group.candidates.end(),
        [](const Candidate& a, const Candidate& b) { return a.bus.arrivalMs < b.bus.arrivalMs; });
    if (group.running && !group.candidates.empty()) {
      e.inOperation = true;
      // The direction reported is that of the next bus, which need not be the first one found.
      e.service = group.candidates[0].service;
      e.next = group.candidates[0].bus;
      if (group.candidates.size() > 1) {
        const Candidate& second = group.candidates[1];
        // Hashed from the bus and the day, not the time, so a withheld second bus stays withheld
        // from one request to the next.
        bool blank = Hasher(seed_)
                         .add(std::string_view("blank"))
                         .add(stopCode)
                         .add(number)
                         .add(second.service->direction)
                         .add(static_cast<std::int64_t>(day))
                         .add(second.busIndex)
                         .unit() < kBlankSubsequentShare;
        if (!blank) e.subsequent = second.bus;
      }
    }
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace sim
