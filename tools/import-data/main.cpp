// import-data: builds the shipped database from the transport datasets.
//
//   import-data --data DIR --out PLAIN.db [--ship SHIPPED.db] [--report FILE] [--date YYYY-MM-DD]
//               [--datamall DIR] [--rail DIR] [--landmarks DIR] [--postcodes DIR]
//   import-data --empty --out PLAIN.db [--ship SHIPPED.db]
//
// DIR holds datamall/ (BusStops, BusServices, BusRoutes), rail/ (stations), landmarks/
// (landmarks) and postcodes/ (postcodes), each as .json or .csv, and may hold holidays/
// (holidays: without it every day runs on weekday rules); the other folder options
// replace one of them (a fresh download, for one). --date takes the rail network as at that
// day (default 2015-06-27). --ship also writes the zlib-compressed copy the app ships.
// --report also writes the report printed at the end to FILE. --empty writes the schema with
// no rows, for builds without the data.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "platform/device/atomic_file.h"
#include "tools/command_line.h"
#include "tools/import-data/bus_network.h"
#include "tools/import-data/database_writer.h"
#include "tools/import-data/dataset.h"
#include "tools/import-data/places.h"
#include "tools/import-data/rail_stations.h"
#include "tools/import-data/service_hours.h"

namespace {

namespace fs = std::filesystem;
using namespace import_data;

struct Options {
  std::optional<fs::path> data;
  std::map<std::string, fs::path> folders;  // datamall, rail, landmarks, postcodes, holidays
  std::string date{kDefaultReleaseDate};
  std::string snapshotDate{kDefaultSnapshotDate};
  fs::path out;
  std::optional<fs::path> ship;
  std::optional<fs::path> report;
  bool empty = false;
};

constexpr const char* kUsage =
    "usage: import-data --data DIR --out FILE [--ship FILE] [--report FILE] [--date YYYY-MM-DD]\n"
    "                   [--snapshot-date YYYY-MM-DD]\n"
    "                   [--datamall DIR] [--rail DIR] [--landmarks DIR] [--postcodes DIR]\n"
    "                   [--holidays DIR]\n"
    "       import-data --empty --out FILE [--ship FILE] [--report FILE]\n";

// The options; none when there is nothing to run, with `exitCode` set: 0 after the help, 2
// after saying what is wrong with the command line (the usage follows).
std::optional<Options> parseOptions(int argc, char** argv, int& exitCode) {
  Options options;
  CLI::App app("Builds the shipped database from the transport datasets.", "import-data");
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_option("--data", options.data,
                 "folder of datamall/, rail/, landmarks/ and postcodes/ (.json or .csv)");
  app.add_option("--out", options.out, "the plain database written (required)");
  app.add_option("--ship", options.ship, "also the zlib-compressed copy the app ships");
  app.add_option("--report", options.report, "also the report printed at the end");
  app.add_option("--date", options.date, "the rail network as at that day (YYYY-MM-DD)")
      ->default_str(std::string(kDefaultReleaseDate));
  app.add_option("--snapshot-date", options.snapshotDate,
                 "the date of the bus data, for the release stamp (YYYY-MM-DD)")
      ->default_str(std::string(kDefaultSnapshotDate));
  for (const char* name : {"datamall", "rail", "landmarks", "postcodes", "holidays"}) {
    app.add_option_function<std::string>(
        std::string("--") + name,
        [&options, name](const std::string& folder) { options.folders[name] = folder; },
        std::string("this folder instead of the one in --data"));
  }
  app.add_flag("--empty", options.empty, "the schema with no rows, for builds without the data");
  if (auto status = tools::parseCommandLine(app, argc, argv)) {
    exitCode = *status;
    return std::nullopt;
  }
  exitCode = 2;
  if (options.out.empty()) {
    std::cerr << "import-data: --out is required\n";
    return std::nullopt;
  }
  if (!isIsoDate(options.date)) {
    std::cerr << "import-data: --date wants YYYY-MM-DD, not \"" << options.date << "\"\n";
    return std::nullopt;
  }
  if (!isIsoDate(options.snapshotDate)) {
    std::cerr << "import-data: --snapshot-date wants YYYY-MM-DD, not \"" << options.snapshotDate
              << "\"\n";
    return std::nullopt;
  }
  if (!options.empty) {
    for (const char* name : {"datamall", "rail", "landmarks", "postcodes"}) {
      if (options.folders.contains(name)) continue;
      if (!options.data) {
        std::cerr << "import-data: --data (or --" << name << ") is required\n";
        return std::nullopt;
      }
      options.folders[name] = *options.data / name;
    }
    if (!options.folders.contains("holidays") && options.data)
      options.folders["holidays"] = *options.data / "holidays";
  }
  return options;
}

std::optional<ImportError> importAll(const Options& options, Tables& tables, ImportReport& report) {
  const fs::path& datamall = options.folders.at("datamall");
  auto stops = readDataset(datamall, "BusStops");
  if (!stops) return ImportError{stops.error()};
  auto services = readDataset(datamall, "BusServices");
  if (!services) return ImportError{services.error()};
  auto routes = readDataset(datamall, "BusRoutes");
  if (!routes) return ImportError{routes.error()};
  auto stations = readDataset(options.folders.at("rail"), "stations");
  if (!stations) return ImportError{stations.error()};
  auto landmarks = readDataset(options.folders.at("landmarks"), "landmarks");
  if (!landmarks) return ImportError{landmarks.error()};
  auto postcodes = readDataset(options.folders.at("postcodes"), "postcodes");
  if (!postcodes) return ImportError{postcodes.error()};

  if (auto error = buildBusNetwork({*stops, *services, *routes}, tables, report)) return error;
  if (auto error = buildStations(*stations, options.date, tables, report)) return error;
  if (auto error = buildLandmarks(*landmarks, tables, report)) return error;
  if (auto error = buildPostcodes(*postcodes, tables, report)) return error;

  for (const Dataset* dataset :
       {&*stops, &*services, &*routes, &*stations, &*landmarks, &*postcodes}) {
    report.setSourceRecords(dataset->label, static_cast<std::int64_t>(dataset->records.size()));
  }

  // Holidays are optional: a data folder without them runs every day on weekday rules.
  auto holidaysFolder = options.folders.find("holidays");
  if (holidaysFolder == options.folders.end() || !fs::is_directory(holidaysFolder->second)) {
    report.note("no holidays folder (every date runs on weekday rules)", "holidays");
    return std::nullopt;
  }
  auto holidays = readDataset(holidaysFolder->second, "holidays");
  if (!holidays) return ImportError{holidays.error()};
  if (auto error = buildHolidays(*holidays, tables, report)) return error;
  report.setSourceRecords(holidays->label, static_cast<std::int64_t>(holidays->records.size()));
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  int exitCode = 0;
  std::optional<Options> options = parseOptions(argc, argv, exitCode);
  if (!options) {
    if (exitCode != 0) std::cerr << kUsage;
    return exitCode;
  }

  Tables tables;
  tables.releaseStamp = releaseStamp(options->date, options->snapshotDate);
  ImportReport report;
  if (options->empty) {
    std::cout << "import-data: no transport data given; writing an EMPTY database with the "
                 "schema only\n";
  } else if (auto error = importAll(*options, tables, report)) {
    std::cerr << "import-data: " << error->message << "\nno database written\n";
    return 1;
  }

  report.setRows("BUS_STOPS", static_cast<std::int64_t>(tables.busStops.size()));
  report.setRows("BUS_SERVICES", static_cast<std::int64_t>(tables.busServices.size()));
  report.setRows("BUS_ROUTES", static_cast<std::int64_t>(tables.busRoutes.size()));
  report.setRows("MRT_STATIONS", static_cast<std::int64_t>(tables.stations.size()));
  report.setRows("LANDMARKS", static_cast<std::int64_t>(tables.landmarks.size()));
  report.setRows("POSTCODES", static_cast<std::int64_t>(tables.postcodes.size()));
  report.setRows("BUS_HOURS",
                 std::count_if(tables.busRoutes.begin(), tables.busRoutes.end(),
                               [](const BusRouteRow& r) { return r.hours.has_value(); }));
  report.setRows("HOLIDAYS", static_cast<std::int64_t>(tables.holidays.size()));

  if (auto error = writeDatabase(options->out, tables)) {
    std::cerr << "import-data: " << error->message << "\nno database written\n";
    return 1;
  }
  if (options->ship) {
    if (auto error = writeCompressedCopy(options->out, *options->ship)) {
      std::cerr << "import-data: " << error->message << "\n";
      return 1;
    }
  }
  std::cout << "import-data: wrote " << options->out.string();
  if (options->ship) std::cout << " and the compressed " << options->ship->string();
  if (!options->empty) std::cout << " (rail network as at " << options->date << ")";
  std::cout << ", release stamp " << tables.releaseStamp;
  std::cout << "\n" << report.text();
  if (options->report) {
    if (const platform::FileStatus written =
            platform::writeTextAtomically(*options->report, report.text());
        !written) {
      std::cerr << "import-data: " << written.error << "\n";
      return 1;
    }
  }
  return 0;
}
