// The Nearby screen's stops query (a box of ±0.003549 degrees around the device) on the full
// database, with the shipped indexes and on a copy without them. After the run the medians
// and their ratio are printed.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/sql/sql_database.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Added and subtracted on both axes: a station at latitude 1.300000 searches 1.296451 to 1.303549,
// both ends included by BETWEEN.
constexpr double kHalfBox = 0.003549;
// The placeholders take low latitude, high latitude, low longitude and high longitude, in that
// order. Any statement passed to nearbyStops needs the same four, since it binds one fixed array.
constexpr const char* kStopsInBox =
    "SELECT BS_CODE, BS_ROAD, BS_NAME, LATITUDE, LONGITUDE FROM BUS_STOPS "
    "WHERE LATITUDE BETWEEN ? AND ? AND LONGITUDE BETWEEN ? AND ?";
// The same parameters through the same layer without reading a table: what every statement
// costs before the search itself (preparing, binding, building the row objects).
constexpr const char* kNoTable = "SELECT ? AS A, ? AS B, ? AS C, ? AS D WHERE 1";

fs::path builtDatabase() {
  return fs::path(VELOMBAR_BUILD_DIR) / "data" / "20150627b.db";
}

// Works on a copy in the temp folder so the built database keeps its indexes. A copy left by an
// earlier run is overwritten, and main deletes this one at the end.
fs::path unindexedCopy() {
  fs::path copy = fs::temp_directory_path() / "velombar-bench-unindexed.db";
  fs::copy_file(builtDatabase(), copy, fs::copy_options::overwrite_existing);
  auto db = std::get<platform::SqlDatabase>(platform::SqlDatabase::open(copy));
  // Indexes that SQLite makes itself for UNIQUE and PRIMARY KEY have a null sql column and cannot
  // be dropped, so they are left out.
  auto indexes = std::get<platform::SqlResult>(
      db.execute("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
  for (const json& row : indexes.rows) {
    db.execute("DROP INDEX \"" + row["name"].get<std::string>() + "\"");
  }
  return copy;
}

// Where riders stand: every rail station, so each box holds a realistic handful of stops.
std::vector<std::pair<double, double>> positions(platform::SqlDatabase& db) {
  std::vector<std::pair<double, double>> out;
  // The fixed order makes each variant visit the same places in the same sequence.
  auto rows = std::get<platform::SqlResult>(
      db.execute("SELECT LATITUDE, LONGITUDE FROM MRT_STATIONS ORDER BY STN_NAME"));
  for (const json& row : rows.rows) out.emplace_back(row["LATITUDE"], row["LONGITUDE"]);
  return out;
}

// Shared body of the three benchmarks, which differ only in file and statement. Opening the
// database and reading the positions happen before the loop, so they are not timed.
void nearbyStops(benchmark::State& state, const fs::path& file, const char* statement) {
  auto opened = platform::SqlDatabase::open(file);
  if (auto* error = std::get_if<platform::SqlError>(&opened)) {
    state.SkipWithError(error->message.c_str());
    return;
  }
  auto& db = std::get<platform::SqlDatabase>(opened);
  auto places = positions(db);
  // The loop takes a remainder by the number of places, which must not be zero.
  if (places.empty()) {
    state.SkipWithError("the database has no stations (built without the data?)");
    return;
  }
  std::size_t next = 0;
  std::size_t rows = 0;
  for (auto _ : state) {
    // Cycles through the stations: with three places the picks are 0, 1, 2, 0 and so on.
    auto [lat, lng] = places[next++ % places.size()];
    auto outcome = db.execute(
        statement, json::array({lat - kHalfBox, lat + kHalfBox, lng - kHalfBox, lng + kHalfBox}));
    rows += std::get<platform::SqlResult>(outcome).rows.size();
    benchmark::DoNotOptimize(rows);
  }
  // Divided by the iterations: 1200 rows over 100 queries show as 12. The statement without a
  // table returns one row, so it shows 1.
  state.counters["stops_per_query"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}

// Keeps the medians of the aggregate rows while passing everything to the console.
class MedianReporter : public benchmark::ConsoleReporter {
public:
  MedianReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        // The function name has no repetition suffix, so main can look it up by the registered
        // name. The time is per iteration in the benchmark's own unit, microseconds here.
        medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  const std::map<std::string, double>& medians() const { return medians_; }

private:
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  if (!fs::exists(builtDatabase())) {
    std::fprintf(stderr, "no database at %s: build the project first\n", builtDatabase().c_str());
    return 1;
  }
  const fs::path unindexed = unindexedCopy();
  const std::pair<const char*, fs::path> runs[] = {{"NearbyStops/indexed", builtDatabase()},
                                                   {"NearbyStops/no_index", unindexed}};
  for (const auto& [name, file] : runs) {
    // The arguments after the function are handed to nearbyStops behind the state.
    benchmark::RegisterBenchmark(name, nearbyStops, file, kStopsInBox)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("StatementOverhead", nearbyStops, builtDatabase(), kNoTable)
      ->Repetitions(9)
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto& m = reporter.medians();
  auto indexed = m.find("NearbyStops/indexed");
  auto none = m.find("NearbyStops/no_index");
  auto overhead = m.find("StatementOverhead");
  // A command-line filter can leave benchmarks out, so a median may be absent.
  if (indexed != m.end() && none != m.end() && indexed->second > 0) {
    std::printf("median per query: %.1f us with indexes, %.1f us without: %.1fx faster\n",
                indexed->second, none->second, none->second / indexed->second);
    // Taking off the shared cost compares the searches alone: medians of 20 and 400 with an
    // overhead of 10 give 20.0x above and 390 / 10 = 39.0x here. The check keeps the divisor
    // positive.
    if (overhead != m.end() && indexed->second > overhead->second) {
      std::printf("less the %.1f us every statement costs: %.1fx faster\n", overhead->second,
                  (none->second - overhead->second) / (indexed->second - overhead->second));
    }
  }
  std::error_code ec;
  // With the error code, a failed delete does not throw and the exit status stays 0.
  fs::remove(unindexed, ec);
  return 0;
}
