#pragma once
// The database rows the trip planner is built from, read row by row off an open database or
// a database file (tests, benchmarks). The rail graph is the shipped "mrt_graph" resource;
// the fares are the revisions of the install directory.
//
// TripPlanner::loadAsync reads them on a worker thread beside the app's connection.
//
// Each row is read straight off its statement into the struct below, named by the
// statement's columns. A value of another storage type than the column's reads as absent
// (empty text, no number), as the network build has always taken it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/ai/Graph.h"
#include "net/DayFares.h"
#include "platform/device/expected.h"

struct TripTables {
  struct Stop {
    std::string BS_CODE;
    std::string BS_NAME;
    std::optional<double> LATITUDE;
    std::optional<double> LONGITUDE;
  };
  struct Service {
    std::string SI_SVC_NUM;
    int SI_SVC_DIR = 0;
    std::string SI_SVC_CAT;
    std::string SI_FREQ_AM_PK;
    std::string SI_FREQ_AM_OF;
    std::string SI_FREQ_PM_PK;
    std::string SI_FREQ_PM_OF;
  };
  // One stop of a service direction, in route order. H where the stop's hours are known,
  // then its first and last buses (WF, WL, SF, SL, UF, UL; none where it does not run).
  struct Route {
    std::string N;  // service
    int D = 0;      // direction
    std::string K;  // the stop's code
    std::optional<double> KM;
    bool H = false;
    std::optional<double> WF, WL, SF, SL, UF, UL;
  };
  struct Station {
    std::string STN_CODE;
    std::string STN_NAME;
    std::optional<double> LATITUDE;
    std::optional<double> LONGITUDE;
  };

  std::vector<Stop> stops;
  std::vector<Service> services;
  std::vector<Route> routes;
  std::vector<Station> stations;
  std::vector<std::string> holidays;  // HOL_DATE
  std::optional<Graph> rail;
  DayFares fares;
};

namespace platform::sqlite {
class Database;
}
namespace platform::codec {
class ClassAliases;
}

namespace trip_tables {

// The statements, in the order their rows fill the tables.
extern const char* const STOPS;
extern const char* const SERVICES;
extern const char* const ROUTES;
extern const char* const STATIONS;
extern const char* const HOLIDAYS;

// The rail graph of a "mrt_graph" resource file; none when it is missing or does not decode.
std::optional<Graph> readRailGraph(const std::filesystem::path& file);

// Every table of an open database, row by row. Throws platform::sqlite::Error.
void readRows(platform::sqlite::Database& db, TripTables& tables);

// The rail graph and the fares of the install directory, with the codec's class names as
// `aliases` holds them (a copy, for a worker thread).
void readInstalled(TripTables& tables, const std::filesystem::path& installDir,
                   const platform::codec::ClassAliases& aliases);

// Reads every table from a database file, the rail graph and the fares of `installDir`.
platform::Expected<TripTables> readFromFile(const std::filesystem::path& database,
                                            const std::filesystem::path& installDir);

}  // namespace trip_tables
