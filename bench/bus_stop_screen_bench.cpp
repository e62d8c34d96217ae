// Frame CPU time while flinging the bus stop screen of the stop with the most services in the
// database, headless, with the simulator's arrivals in every row: each iteration is one frame
// of the running fling (touches, animations, rows rebuilt into their batches); a new fling
// starts when one has settled.
//
//   BM_FlingBusStopScreen: the frame without its picture (the driver draws only for
//   screenshots).
//   BM_FlingBusStopScreenDrawn: the frame and its picture drawn by the headless (CPU)
//   renderer, as a headless run that shows every frame draws it; the counters give the
//   median and 99th percentile of a whole frame and of its drawing alone, in milliseconds of
//   the thread's CPU time (steady on a loaded machine, where wall time is not).

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Application.h"
#include "net/API.h"
#include "platform/display/stage.h"
#include "platform/host/frame_loop.h"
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

// The app at 480 x 800 on the busiest stop's screen with its arrivals in, or why not.
struct FlungStop {
  std::string stop = busiestStop();
  testing_support::AppDriver app{options()};
  std::optional<testing_support::SimServer> sim;
  BusStopScreen* screen = nullptr;
  std::string error;

  static testing_support::AppDriverOptions options() {
    testing_support::AppDriverOptions options;
    options.width = 480;
    options.height = 800;
    return options;
  }

  FlungStop() {
    if (!app.startUp()) {
      error = "the app did not start";
      return;
    }
    sim::ServerOptions simOptions;
    simOptions.database = testing_support::builtDatabase();
    simOptions.clock.startMs = app.options().startMs;
    simOptions.clock.frozen = true;
    sim.emplace(simOptions);
    API::instance().setServiceConfig(
        {{"DATA_MALL",
          {{"method", "GET"}, {"baseUrl", sim->baseUrl()}, {"headers", json::array()}}}});
    screen = dynamic_cast<BusStopScreen*>(
        app.app().setScreen(BusStopScreen::screenClass(), Screen::TRANSIT_NONE,
                            ScreenParams{.DATA = records::Stop{.BS_CODE = stop}}));
    if (!screen || !app.runUntil(
                       [&] {
                         const records::ArrivalInfo& info = API::instance().BUS_ARRIVAL_INFO;
                         auto entry = info.find(stop);
                         return entry != info.end() && entry->second.status == "SUCCESS";
                       },
                       20)) {
      error = "no arrivals";
      return;
    }
    app.step(6);  // headways and destinations in
  }
};

// Runs the fling loop; `frame` steps one frame. Returns the share of frames that moved.
template <typename Frame>
double flingFrames(benchmark::State& state, FlungStop& at, const Frame& frame) {
  const double height = Application::STAGE_HEIGHT;
  bool up = true;
  double last = at.screen->scrollY();
  int still = 0;
  double moving = 0;
  for (auto _ : state) {
    if (still > 2) {
      state.PauseTiming();
      const double from = up ? height * 0.8 : height * 0.3;
      const double to = up ? height * 0.3 : height * 0.8;
      at.app.fling({200, from}, {200, to});
      up = !up;
      still = 0;
      state.ResumeTiming();
    }
    frame();
    still = at.screen->scrollY() == last ? still + 1 : 0;
    if (still == 0) ++moving;
    last = at.screen->scrollY();
  }
  state.counters["rows"] =
      static_cast<double>(API::GetBusRoutesAtBusStop(at.stop).value_or(API::StopServices()).size());
  state.SetLabel("stop " + at.stop);
  // The share of measured frames in which the list moved (so rows were rebuilt).
  return moving / static_cast<double>(state.iterations());
}

void BM_FlingBusStopScreen(benchmark::State& state) {
  FlungStop at;
  if (!at.error.empty()) {
    state.SkipWithError(at.error.c_str());
    return;
  }
  state.counters["moving"] = flingFrames(state, at, [&] { at.app.frame(); });
}
BENCHMARK(BM_FlingBusStopScreen)->Unit(benchmark::kMicrosecond);

double percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<long>(at), values.end());
  return values[at];
}

void BM_FlingBusStopScreenDrawn(benchmark::State& state) {
  FlungStop at;
  if (!at.error.empty()) {
    state.SkipWithError(at.error.c_str());
    return;
  }
  auto* renderer = at.app.frameLoop().renderer();
  if (renderer == nullptr) {
    state.SkipWithError("no headless renderer");
    return;
  }
  auto cpuMs = [] {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
  };
  std::vector<double> frames, draws;
  const double moving = flingFrames(state, at, [&] {
    const double start = cpuMs();
    at.app.frame();
    const double stepped = cpuMs();
    at.app.stage().draw(*renderer);
    const double drawn = cpuMs();
    frames.push_back(drawn - start);
    draws.push_back(drawn - stepped);
  });
  state.counters["moving"] = moving;
  state.counters["frame_p50_ms"] = percentile(frames, 0.5);
  state.counters["frame_p99_ms"] = percentile(frames, 0.99);
  state.counters["draw_p50_ms"] = percentile(draws, 0.5);
  state.counters["draw_p99_ms"] = percentile(draws, 0.99);
}
// Enough frames for the 99th percentile to be a frame of its own, over several flings.
BENCHMARK(BM_FlingBusStopScreenDrawn)->Iterations(400)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
