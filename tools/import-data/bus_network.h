#pragma once
// Bus stops, services and the stops of every service direction, from the transport
// authority's BusStops, BusServices and BusRoutes records.
//
// - A route's stops are renumbered 1..n in StopSequence order: the source sequence has gaps
//   and sometimes starts at 2, while the app reads the number as a position.
// - A service direction without route rows cannot be shown and is left out.
// - A headway of "-" (no service in that period) is stored as "0", the form in which the
//   app reads "no headway known"; every other headway text is kept as it stands.
// - A route stop that names no known stop is an error of the input, not a drop.

#include <optional>

#include "tools/import-data/dataset.h"
#include "tools/import-data/import_report.h"
#include "tools/import-data/tables.h"

namespace import_data {

struct BusSources {
  const Dataset& stops;
  const Dataset& services;
  const Dataset& routes;
};

std::optional<ImportError> buildBusNetwork(const BusSources& sources, Tables& out,
                                           ImportReport& report);

// "-" and "" become "0"; anything else is returned unchanged.
std::string storedHeadway(const std::string& source);

}  // namespace import_data
