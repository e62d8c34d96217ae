/*
 * Turns the arrival model's estimates for one stop into the reply's JSON, then into an HTTP reply.
 * A request enters through answer, which refuses a missing stop code and otherwise serialises what
 * reply builds. The values of a bus record are written as text, and a missing bus keeps the same
 * keys with empty strings, so a client finds one shape in both cases.
 */
#include "sim/arrival_service.h"

#include <cstdio>

#include "sim/singapore_time.h"

namespace sim {

namespace {

// Prints seven decimals, then strips trailing zeros and a point left bare: 1.3000000 becomes
// "1.3", and 104.0000000 goes through "104." to "104".
std::string coordinateText(double degrees) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7f", degrees);
  std::string s = text;
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

nlohmann::ordered_json emptyBus() {
  return {{"EstimatedArrival", ""}, {"Latitude", ""}, {"Longitude", ""},
          {"VisitNumber", ""},      {"Load", ""},     {"Feature", ""}};
}

// A bus that has no position yet is given "0" for both coordinates, which sets it apart from the
// empty strings of emptyBus.
nlohmann::ordered_json busRecord(const BusEstimate& bus) {
  return {{"EstimatedArrival", formatSingaporeIso(bus.arrivalMs)},
          {"Latitude", bus.position ? coordinateText(bus.position->lat) : "0"},
          {"Longitude", bus.position ? coordinateText(bus.position->lng) : "0"},
          {"VisitNumber", std::to_string(bus.visit)},
          {"Load", bus.load},
          {"Feature", bus.wheelchairAccessible ? "WAB" : ""}};
}

}  // namespace

nlohmann::ordered_json ArrivalService::reply(const std::string& busStopId,
                                             const std::optional<std::string>& serviceNo,
                                             double nowMs, const std::string& baseUrl) const {
  nlohmann::ordered_json services = nlohmann::ordered_json::array();
  std::optional<std::string_view> filter;
  // An empty ServiceNo counts as none given, so it lists all services. The filter is a view into
  // serviceNo, which outlives the loop.
  if (serviceNo && !serviceNo->empty()) filter = *serviceNo;
  for (const ServiceEstimate& e : model_.estimate(busStopId, nowMs, filter)) {
    nlohmann::ordered_json next = emptyBus(), subsequent = emptyBus();
    if (e.inOperation && e.next) next = busRecord(*e.next);
    if (e.inOperation && e.subsequent) subsequent = busRecord(*e.subsequent);
    services.push_back({{"ServiceNo", e.service->number},
                        {"Status", e.inOperation ? "In Operation" : "Not In Operation"},
                        {"Operator", e.service->op},
                        {"OriginatingID", e.service->firstStop},
                        {"TerminatingID", e.service->lastStop},
                        {"NextBus", std::move(next)},
                        {"SubsequentBus", std::move(subsequent)}});
  }
  return {{"odata.metadata", baseUrl + "/ltaodataservice/$metadata#BusArrival/@Element"},
          {"BusStopID", busStopId},
          {"Services", std::move(services)}};
}

HttpReply ArrivalService::answer(const std::optional<std::string>& busStopId,
                                 const std::optional<std::string>& serviceNo, double nowMs,
                                 const std::string& baseUrl) const {
  if (!busStopId) return jsonError(400, "the query key BusStopID is required");
  // The stop code is echoed from the request and may hold invalid UTF-8. The default handler would
  // throw on it; replace writes a substitute character instead.
  return {200, "application/json",
          reply(*busStopId, serviceNo, nowMs, baseUrl)
              .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
          false};
}

}  // namespace sim
