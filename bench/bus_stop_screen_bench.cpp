// Frame CPU time while flinging the bus stop screen of the stop with the most services in the
// database, headless, with the simulator's arrivals in every row: each iteration is one frame
// of the running fling (touches, animations, rows rebuilt into their batches; the driver
// renders a picture only for screenshots); a new fling starts when one has settled.

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Application.h"
#include "net/API.h"
#include "platform/sql/sqlite_db.h"
#include "screens/BusStopScreen.h"
#include "tests/support/app_driver.h"
#include "tests/support/sim_server.h"

namespace {

using nlohmann::json;

// The stop most services call at, read from the database the app ships.
std::string busiestStop() {
  auto db = platform::sqlite::Database::open(testing_support::builtDatabase(),
                                             platform::sqlite::OpenMode::ReadOnly);
  auto statement = db.prepare(
      "SELECT SR_BS_CODE FROM BUS_ROUTES GROUP BY SR_BS_CODE ORDER BY COUNT(*) DESC LIMIT 1");
  return statement.step() ? statement.column<std::string>(0) : std::string();
}

void BM_FlingBusStopScreen(benchmark::State& state) {
  const std::string stop = busiestStop();
  testing_support::AppDriverOptions options;
  options.width = 480;
  options.height = 800;
  testing_support::AppDriver app(options);
  if (!app.startUp()) {
    state.SkipWithError("the app did not start");
    return;
  }
  sim::ServerOptions simOptions;
  simOptions.database = testing_support::builtDatabase();
  simOptions.clock.startMs = options.startMs;
  simOptions.clock.frozen = true;
  testing_support::SimServer sim(simOptions);
  API::instance().setServiceConfig(
      {{"DATA_MALL", {{"method", "GET"}, {"baseUrl", sim.baseUrl()}, {"headers", json::array()}}}});

  auto* screen = dynamic_cast<BusStopScreen*>(
      app.app().setScreen(BusStopScreen::screenClass(), Screen::TRANSIT_NONE,
                          ScreenParams{.DATA = records::Stop{.BS_CODE = stop}}));
  if (!screen || !app.runUntil(
                     [&] {
                       const json& info = API::instance().BUS_ARRIVAL_INFO;
                       return info.contains(stop) &&
                              info[stop].value("__STATUS__", "") == "SUCCESS";
                     },
                     20)) {
    state.SkipWithError("no arrivals");
    return;
  }
  app.step(6);  // headways and destinations in

  const double height = Application::STAGE_HEIGHT;
  bool up = true;
  double last = screen->scrollY();
  int still = 0;
  double moving = 0;
  for (auto _ : state) {
    if (still > 2) {
      state.PauseTiming();
      const double from = up ? height * 0.8 : height * 0.3;
      const double to = up ? height * 0.3 : height * 0.8;
      app.fling({200, from}, {200, to});
      up = !up;
      still = 0;
      state.ResumeTiming();
    }
    app.frame();
    still = screen->scrollY() == last ? still + 1 : 0;
    if (still == 0) ++moving;
    last = screen->scrollY();
  }
  state.counters["rows"] =
      static_cast<double>(API::GetBusRoutesAtBusStop(stop).value_or(API::StopServices()).size());
  // The share of measured frames in which the list moved (so rows were rebuilt).
  state.counters["moving"] = moving / static_cast<double>(state.iterations());
  state.SetLabel("stop " + stop);
}
BENCHMARK(BM_FlingBusStopScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
