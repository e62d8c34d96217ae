#pragma once
// The database rows the trip planner is built from, and the two ways to read them: through
// the app's connection (asynchronous) or from a database file (tests, benchmarks). The rail
// graph is the shipped "mrt_graph" resource; the fares are the revisions of the install
// directory.

#include <filesystem>
#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/ai/Graph.h"
#include "net/DayFares.h"
#include "platform/device/expected.h"

struct TripTables {
  nlohmann::json stops;     // BS_CODE, BS_NAME, LATITUDE, LONGITUDE
  nlohmann::json services;  // SI_SVC_NUM, SI_SVC_DIR, SI_SVC_CAT, SI_FREQ_*
  // In route order: N, D, K (the stop's code), KM; H 1 where the stop's hours are known,
  // then its first and last buses (WF, WL, SF, SL, UF, UL; null where it does not run).
  nlohmann::json routes;
  nlohmann::json stations;  // STN_CODE, STN_NAME, LATITUDE, LONGITUDE
  nlohmann::json holidays;  // HOL_DATE
  std::optional<Graph> rail;
  DayFares fares;
};

namespace trip_tables {

// The statements, in the order their rows fill the tables.
extern const char* const STOPS;
extern const char* const SERVICES;
extern const char* const ROUTES;
extern const char* const STATIONS;
extern const char* const HOLIDAYS;

// The rail graph of a "mrt_graph" resource file; none when it is missing or does not decode.
std::optional<Graph> readRailGraph(const std::filesystem::path& file);

// Reads every table from a database file, the rail graph and the fares of `installDir`.
platform::Expected<TripTables> readFromFile(const std::filesystem::path& database,
                                            const std::filesystem::path& installDir);

// Reads the tables through the app's database connection; `done` gets them on the app's
// thread, or the reason they could not be read.
void readAsync(std::function<void(platform::Expected<TripTables>)> done);

}  // namespace trip_tables
