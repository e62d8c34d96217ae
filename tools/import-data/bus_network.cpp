/*
 * Turns the stop, service and route records into table rows that agree with each other. Stops are
 * read first, because their codes validate the routes and services; routes are then grouped by
 * service number and direction. Each service is matched with its group, and only the groups of
 * accepted services are renumbered and written. Faulty input stops the work with an error, while
 * tolerable oddities go to the report. Rows are appended to the output along the way, so after an
 * error it may be partly filled.
 */
#include "tools/import-data/bus_network.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>
#include <utility>

#include "tools/import-data/field_reader.h"
#include "tools/import-data/service_hours.h"

namespace import_data {
namespace {

using ServiceKey = std::pair<std::string, std::int64_t>;

std::string describe(const ServiceKey& key) {
  return key.first + " dir " + std::to_string(key.second);
}

struct SourceRoute {
  BusRouteRow row;  // sequence still as in the source
  // Kept beside the row because sorting loses the source order, while reports must still name the
  // record.
  std::string where;
};

// Fills `codes` with every accepted stop code, the set against which routes and services are
// checked later.
std::optional<ImportError> readStops(const Dataset& stops, Tables& out, ImportReport& report,
                                     std::unordered_set<std::string>& codes) {
  for (const SourceRecord& record : stops.records) {
    FieldReader fields(record);
    BusStopRow row;
    row.code = fields.text("BusStopCode");
    row.road = fields.optionalText("RoadName");
    row.name = fields.optionalText("Description");
    row.latitude = fields.optionalReal("Latitude");
    row.longitude = fields.optionalReal("Longitude");
    // One check after all the reads is enough, since the reader keeps its first fault; it must
    // come before the row is used, because reads after a fault give defaults.
    if (fields.error()) return fields.error();
    if (row.code.empty()) return ImportError{record.where + ": field \"BusStopCode\" is empty"};
    if (!codes.insert(row.code).second) {
      report.drop("BUS_STOPS", "stops whose BusStopCode was given before (first kept)", row.code);
      continue;
    }
    // A coordinate of exactly 0 counts as no position, just like an absent one. The row is still
    // stored, so routes can refer to the stop.
    if (!row.latitude || !row.longitude || *row.latitude == 0 || *row.longitude == 0) {
      report.note("stops without a position (kept, left out of position searches)", row.code);
    }
    out.busStops.push_back(std::move(row));
  }
  return std::nullopt;
}

// Groups the route rows by service direction, in file order within each group. A group is created
// only together with its first row, so none is empty.
std::optional<ImportError> readRoutes(const Dataset& routes, const Dataset& stops,
                                      const std::unordered_set<std::string>& codes,
                                      std::map<ServiceKey, std::vector<SourceRoute>>& patterns) {
  for (const SourceRecord& record : routes.records) {
    FieldReader fields(record);
    BusRouteRow row;
    row.number = fields.text("ServiceNo");
    row.direction = fields.integer("Direction");
    row.sequence = fields.integer("StopSequence");
    row.stop = fields.text("BusStopCode");
    row.distance = fields.optionalReal("Distance");
    if (fields.error()) return fields.error();
    if (auto error = readServiceHours(record, row)) return error;
    if (row.number.empty()) return ImportError{record.where + ": field \"ServiceNo\" is empty"};
    if (!codes.contains(row.stop)) {
      return ImportError{record.where + ": BusStopCode \"" + row.stop + "\" names no stop of " +
                         stops.label};
    }
    // The key copies the number here, before the row is moved away.
    ServiceKey key{row.number, row.direction};
    patterns[key].push_back(SourceRoute{std::move(row), record.where});
  }
  return std::nullopt;
}

// An empty code passes, because buildBusNetwork later fills it from the route.
std::optional<ImportError> checkStopCode(const std::string& code, const char* field,
                                         const SourceRecord& record, const Dataset& stops,
                                         const std::unordered_set<std::string>& codes) {
  if (code.empty() || codes.contains(code)) return std::nullopt;
  return ImportError{record.where + ": " + field + " \"" + code + "\" names no stop of " +
                     stops.label};
}

// Orders one direction's stops, drops repeated sequence numbers and numbers them 1..n.
void renumber(const ServiceKey& key, std::vector<SourceRoute>& stops, ImportReport& report,
              Tables& out) {
  // The sort must be stable: among rows with the same sequence, the one first in the source has to
  // stay first, as it is the one kept.
  std::stable_sort(stops.begin(), stops.end(), [](const SourceRoute& a, const SourceRoute& b) {
    return a.row.sequence < b.row.sequence;
  });
  std::int64_t position = 0;
  std::int64_t previousSource = 0;
  std::optional<double> previousDistance;
  bool gaps = false;
  bool decreasing = false;
  for (SourceRoute& stop : stops) {
    // The test on `position` keeps the starting value 0 of `previousSource` from being taken for a
    // real row. As an example, source numbers 2, 3, 3, 5 are stored as 1, 2, 3: the second 3 is
    // dropped and the 5 sets `gaps`. Starting at 2 is no gap here; buildBusNetwork notes that
    // itself.
    if (position > 0 && stop.row.sequence == previousSource) {
      report.drop("BUS_ROUTES", "route rows repeating a StopSequence (first kept)", stop.where);
      continue;
    }
    if (position > 0 && stop.row.sequence != previousSource + 1) gaps = true;
    if (!stop.row.distance) {
      report.note("route rows without a Distance (stored as NULL)", stop.where);
    } else if (previousDistance && *stop.row.distance < *previousDistance) {
      decreasing = true;
    }
    // A row without a distance leaves the last known one in place, so 1.2, none, 0.9 still counts
    // as decreasing.
    if (stop.row.distance) previousDistance = stop.row.distance;
    // The source number must be saved before the next line overwrites it with the position.
    previousSource = stop.row.sequence;
    stop.row.sequence = ++position;
    out.busRoutes.push_back(std::move(stop.row));
  }
  // The flags are reported after the loop so that a direction is noted once, however many gaps or
  // decreases it has.
  if (gaps) report.note("route directions with gaps in StopSequence (renumbered)", describe(key));
  if (decreasing) {
    report.note("route directions whose Distance decreases somewhere (kept)", describe(key));
  }
}

}  // namespace

std::string storedHeadway(const std::string& source) {
  if (source.empty() || source == "-") return "0";
  return source;
}

std::optional<ImportError> buildBusNetwork(const BusSources& sources, Tables& out,
                                           ImportReport& report) {
  std::unordered_set<std::string> codes;
  if (auto error = readStops(sources.stops, out, report, codes)) return error;

  std::map<ServiceKey, std::vector<SourceRoute>> patterns;
  if (auto error = readRoutes(sources.routes, sources.stops, codes, patterns)) return error;

  // The set answers whether a direction was accepted; the vector remembers the order of
  // acceptance, in which the route rows are written at the end.
  std::set<ServiceKey> services;
  std::vector<ServiceKey> serviceOrder;
  for (const SourceRecord& record : sources.services.records) {
    FieldReader fields(record);
    BusServiceRow row;
    row.number = fields.text("ServiceNo");
    row.direction = fields.integer("Direction");
    row.firstStop = fields.optionalText("OriginCode");
    row.lastStop = fields.optionalText("DestinationCode");
    row.op = fields.optionalText("Operator");
    row.category = fields.optionalText("Category");
    // Read before the error check below so that it covers these fields too. The order must match
    // `stored` further down.
    const std::string headways[4] = {
        fields.optionalText("AM_Peak_Freq"), fields.optionalText("AM_Offpeak_Freq"),
        fields.optionalText("PM_Peak_Freq"), fields.optionalText("PM_Offpeak_Freq")};
    if (fields.error()) return fields.error();
    if (row.number.empty()) return ImportError{record.where + ": field \"ServiceNo\" is empty"};
    for (auto [code, field] :
         {std::pair{&row.firstStop, "OriginCode"}, std::pair{&row.lastStop, "DestinationCode"}}) {
      if (auto error = checkStopCode(*code, field, record, sources.stops, codes)) return error;
    }

    ServiceKey key{row.number, row.direction};
    // Only accepted directions are in the set. A repeated direction that has no route rows is
    // therefore reported under that reason each time, not as a duplicate.
    if (services.contains(key)) {
      report.drop("BUS_SERVICES", "service directions given before (first kept)", describe(key));
      continue;
    }
    // Uses find because operator[] would add an empty group, and the first and last stops below
    // are read without testing for one.
    auto pattern = patterns.find(key);
    if (pattern == patterns.end()) {
      report.drop("BUS_SERVICES", "service directions without route rows", describe(key));
      continue;
    }

    const auto& stops = pattern->second;
    // The group is still in file order, as renumber runs later, so the ends are searched for. On
    // equal sequence numbers both searches return the earliest row, the same one that renumber
    // keeps.
    auto first = std::min_element(stops.begin(), stops.end(), [](const auto& a, const auto& b) {
      return a.row.sequence < b.row.sequence;
    });
    auto last = std::max_element(stops.begin(), stops.end(), [](const auto& a, const auto& b) {
      return a.row.sequence < b.row.sequence;
    });
    if (row.firstStop.empty()) {
      row.firstStop = first->row.stop;
      report.note("services without OriginCode (first route stop used)", describe(key));
    } else if (row.firstStop != first->row.stop) {
      report.note("services whose OriginCode is not their first route stop (kept)", describe(key));
    }
    if (row.lastStop.empty()) {
      row.lastStop = last->row.stop;
      report.note("services without DestinationCode (last route stop used)", describe(key));
    } else if (row.lastStop != last->row.stop) {
      report.note("services whose DestinationCode is not their last route stop (kept)",
                  describe(key));
    }
    // This works only while the rows still hold their source numbers; after renumber every
    // direction starts at 1.
    if (first->row.sequence != 1) {
      report.note("route directions starting at a StopSequence above 1 (renumbered)",
                  describe(key));
    }

    std::string* stored[4] = {&row.amPeak, &row.amOffPeak, &row.pmPeak, &row.pmOffPeak};
    for (int i = 0; i < 4; ++i) {
      *stored[i] = storedHeadway(headways[i]);
      // A source value of "0" is unchanged and gives no note. The test runs per period, so one
      // direction can be noted up to four times.
      if (*stored[i] != headways[i]) {
        report.note("headways given as \"-\" or empty (stored as \"0\")", describe(key));
      }
    }
    services.insert(key);
    serviceOrder.push_back(key);
    out.busServices.push_back(std::move(row));
  }

  // Whatever is left without an accepted service is reported row by row and never reaches the
  // output.
  for (auto& [key, stops] : patterns) {
    if (!services.contains(key)) {
      for (const SourceRoute& stop : stops) {
        report.drop("BUS_ROUTES", "route rows of a service direction BusServices lacks",
                    stop.where);
      }
    }
  }
  // The lookup finds an existing group, since a key enters `serviceOrder` only after its group was
  // found. Rows are moved out of the groups here, so nothing may read them afterwards.
  for (const ServiceKey& key : serviceOrder) renumber(key, patterns[key], report, out);
  return std::nullopt;
}

}  // namespace import_data
