// The trip planner over the whole network of the release, beside the plain search it is
// checked against, on the same queries: from a position (a stop's, moved by up to 300 m, as a
// device's would be) to a postal code, on a weekday at 08:00, 12:30 and 18:30.
//
//   Plan: TripPlanner::plan, the whole answer (ends, rounds, options with legs and fares).
//   Load: reading the tables from the database file and building the planner's network, as
//     the app's first trip does (on a worker thread there), with the growth of the process's
//     peak resident memory over the first load.
//   PlainSearch: the time-dependent search over (place, bus position, rail node) states with
//     the number of rides, to the earliest arrival for every number of rides.
//
// Each iteration runs every query once; the counters give the median, p95 and worst single
// query in milliseconds, and the planner's table bytes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "core/trip/TripNetwork.h"
#include "core/trip/TripPlan.h"
#include "core/trip/TripSearch.h"
#include "core/trip/TripTables.h"
#include "platform/sql/sql_database.h"
#include "tests/support/trip_reference.h"

namespace {

namespace fs = std::filesystem;

constexpr int kQueries = 150;

struct Fixture {
  std::shared_ptr<const TripNetwork> network;
  std::unique_ptr<TripPlanner> planner;
  std::vector<TripQuery> queries;
  std::string error;
};

double singaporeMs(int hour, int minute) {
  using namespace std::chrono;
  const sys_days date = year_month_day{year{2027}, month{1}, day{5}};
  return static_cast<double>(
      duration_cast<milliseconds>((date + hours{hour - 8} + minutes{minute}).time_since_epoch())
          .count());
}

Fixture& fixture() {
  static Fixture f = [] {
    Fixture made;
    const fs::path database = fs::path(VELOMBAR_BUILD_DIR) / "data" / "20150627b.db";
    auto tables = trip_tables::readFromFile(database, VELOMBAR_INSTALL_DIR_FOR_BENCH);
    if (!tables) {
      made.error = tables.error();
      return made;
    }
    auto network = TripNetwork::build(*tables);
    if (!network) {
      made.error = network.error();
      return made;
    }
    made.network = std::make_shared<const TripNetwork>(std::move(*network));
    made.planner = std::make_unique<TripPlanner>(made.network);
    auto opened = platform::SqlDatabase::open(database);
    auto& db = std::get<platform::SqlDatabase>(opened);
    auto postcodes = std::get<platform::SqlResult>(
        db.execute("SELECT POSTCODE, LATITUDE, LONGITUDE FROM POSTCODES ORDER BY POSTCODE"));
    std::mt19937 random(7);
    std::uniform_int_distribution<int> stop(0, made.network->stopCount() - 1);
    std::uniform_int_distribution<std::size_t> postcode(0, postcodes.rows.size() - 1);
    std::uniform_real_distribution<double> offset(-0.0027, 0.0027);  // about 300 m
    const double times[] = {singaporeMs(8, 0), singaporeMs(12, 30), singaporeMs(18, 30)};
    for (int i = 0; i < kQueries; ++i) {
      const auto& from = made.network->places()[static_cast<std::size_t>(stop(random))];
      const auto& to = postcodes.rows[postcode(random)];
      made.queries.push_back(
          {{from.latitude + offset(random), from.longitude + offset(random), "", ""},
           {to["LATITUDE"].get<double>(), to["LONGITUDE"].get<double>(),
            to["POSTCODE"].get<std::string>(), ""},
           times[i % 3]});
    }
    return made;
  }();
  return f;
}

void report(benchmark::State& state, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  auto at = [&](double share) {
    return ms[std::min(ms.size() - 1, static_cast<std::size_t>(share * ms.size()))];
  };
  state.counters["p50_ms"] = at(0.5);
  state.counters["p95_ms"] = at(0.95);
  state.counters["max_ms"] = ms.back();
}

double peakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;  // kilobytes on Linux
}

void BM_Load(benchmark::State& state) {
  const fs::path database = fs::path(VELOMBAR_BUILD_DIR) / "data" / "20150627b.db";
  // The benchmark library calls this more than once; the peak before the very first load is
  // the one to grow from.
  static const double before = peakMiB();
  for (auto _ : state) {
    auto tables = trip_tables::readFromFile(database, VELOMBAR_INSTALL_DIR_FOR_BENCH);
    if (!tables) {
      state.SkipWithError(tables.error().c_str());
      return;
    }
    auto network = TripNetwork::build(*tables);
    if (!network) {
      state.SkipWithError(network.error().c_str());
      return;
    }
    benchmark::DoNotOptimize(network);
  }
  state.counters["peak_growth_MiB"] = peakMiB() - before;
}
// First, so that the peak it reports is the process's before any other table was built.
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_Plan(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.planner) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  std::vector<double> ms;
  std::size_t options = 0;
  for (auto _ : state) {
    for (const TripQuery& query : f.queries) {
      const auto start = std::chrono::steady_clock::now();
      TripResult result = f.planner->plan(query);
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
      options += result.options.size();
      benchmark::DoNotOptimize(result);
    }
  }
  report(state, ms);
  state.counters["options_per_query"] =
      static_cast<double>(options) / static_cast<double>(ms.size());
  state.counters["table_MiB"] = static_cast<double>(f.planner->tableBytes()) / (1 << 20);
  state.SetItemsProcessed(static_cast<std::int64_t>(ms.size()));
}
BENCHMARK(BM_Plan)->Unit(benchmark::kMillisecond);

void BM_PlainSearch(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.planner) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  const TripNetwork& net = *f.network;
  testing_support::TripReference reference(net);
  std::vector<double> ms;
  for (auto _ : state) {
    for (const TripQuery& query : f.queries) {
      const auto start = std::chrono::steady_clock::now();
      const ServiceDay day = ServiceDay::at(query.departMs, net.holidays());
      TripSearch::Ends ends;
      ends.minute = day.minute;
      ends.limitMinute = day.minute + TripPlanner::MAX_MINUTES;
      ends.day = day.type;
      ends.origin =
          net.placesNear(query.from.latitude, query.from.longitude, TripPlanner::MAX_WALK_METRES);
      ends.destination =
          net.placesNear(query.to.latitude, query.to.longitude, TripPlanner::MAX_WALK_METRES);
      auto arrivals = reference.earliest(ends);
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
      benchmark::DoNotOptimize(arrivals);
    }
  }
  report(state, ms);
  state.SetItemsProcessed(static_cast<std::int64_t>(ms.size()));
}
BENCHMARK(BM_PlainSearch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
