// import-data: builds the shipped database from the transport datasets.
//
//   import-data --data DIR --out PLAIN.db [--ship SHIPPED.db] [--report FILE] [--date YYYY-MM-DD]
//               [--datamall DIR] [--rail DIR] [--landmarks DIR] [--postcodes DIR]
//   import-data --empty --out PLAIN.db [--ship SHIPPED.db]
//
// DIR holds datamall/ (BusStops, BusServices, BusRoutes), rail/ (stations), landmarks/
// (landmarks) and postcodes/ (postcodes), each as .json or .csv; the other folder options
// replace one of them (a fresh download, for one). --date takes the rail network as at that
// day (default 2015-06-27). --ship also writes the zlib-compressed copy the app ships.
// --report also writes the report printed at the end to FILE. --empty writes the schema with
// no rows, for builds without the data.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "tools/import-data/bus_network.h"
#include "tools/import-data/database_writer.h"
#include "tools/import-data/dataset.h"
#include "tools/import-data/places.h"
#include "tools/import-data/rail_stations.h"

namespace {

namespace fs = std::filesystem;
using namespace import_data;

struct Options {
  std::optional<fs::path> data;
  std::map<std::string, fs::path> folders;  // datamall, rail, landmarks, postcodes
  std::string date{kDefaultReleaseDate};
  fs::path out;
  std::optional<fs::path> ship;
  std::optional<fs::path> report;
  bool empty = false;
};

constexpr const char* kUsage =
    "usage: import-data --data DIR --out FILE [--ship FILE] [--report FILE] [--date YYYY-MM-DD]\n"
    "                   [--datamall DIR] [--rail DIR] [--landmarks DIR] [--postcodes DIR]\n"
    "       import-data --empty --out FILE [--ship FILE] [--report FILE]\n";

std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (arg == "--empty") {
      options.empty = true;
      continue;
    }
    std::optional<std::string> v = value();
    if (!v) {
      std::cerr << "import-data: " << arg << " needs a value\n";
      return std::nullopt;
    }
    if (arg == "--data") {
      options.data = *v;
    } else if (arg == "--out") {
      options.out = *v;
    } else if (arg == "--ship") {
      options.ship = fs::path(*v);
    } else if (arg == "--report") {
      options.report = fs::path(*v);
    } else if (arg == "--date") {
      options.date = *v;
    } else if (arg == "--datamall" || arg == "--rail" || arg == "--landmarks" ||
               arg == "--postcodes") {
      options.folders[arg.substr(2)] = *v;
    } else {
      std::cerr << "import-data: unknown option " << arg << "\n";
      return std::nullopt;
    }
  }
  if (options.out.empty()) {
    std::cerr << "import-data: --out is required\n";
    return std::nullopt;
  }
  if (!isIsoDate(options.date)) {
    std::cerr << "import-data: --date wants YYYY-MM-DD, not \"" << options.date << "\"\n";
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
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> options = parseOptions(argc, argv);
  if (!options) {
    std::cerr << kUsage;
    return 2;
  }

  Tables tables;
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
  std::cout << "\n" << report.text();
  if (options->report) {
    std::ofstream out(*options->report, std::ios::trunc);
    out << report.text();
    if (!out) {
      std::cerr << "import-data: " << options->report->string() << ": cannot be written\n";
      return 1;
    }
  }
  return 0;
}
