#include "scripted/ScriptedRun.h"

#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <system_error>

#include "Application.h"
#include "Startup_Mobile.h"
#include "core/SQL.h"
#include "platform/automation/gestures.h"
#include "platform/automation/scenario.h"
#include "platform/automation/scenario_runner.h"
#include "platform/automation/sim_clock_link.h"
#include "platform/automation/stepped_clock.h"
#include "platform/device/atomic_file.h"
#include "platform/device/clock.h"
#include "platform/host/desktop_services.h"
#include "scripted/ScreenDump.h"

namespace fs = std::filesystem;
namespace automation = platform::automation;

namespace {

// Set by the signal handler only: SIGTERM or SIGINT asked the run to end. The window
// library turns these into a quit event that a headless run never reads, so the run takes
// them itself.
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void onStopSignal(int) {
  gStopSignal = 1;
}

void takeStopSignals() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

// Frame time the app gets to show its first screen.
constexpr double kStartUpSeconds = 30;

// A private storage folder of the run's own, removed when the run ends.
class ScratchStorage {
public:
  ScratchStorage() {
    std::random_device random;
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    for (int attempt = 0; attempt < 16 && path_.empty(); ++attempt) {
      fs::path candidate = base / ("velombar-run-" + std::to_string(random()));
      if (fs::create_directory(candidate, ec)) path_ = candidate;
    }
  }
  ~ScratchStorage() { remove(); }
  void remove() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
    path_.clear();
  }
  ScratchStorage(const ScratchStorage&) = delete;
  ScratchStorage& operator=(const ScratchStorage&) = delete;
  const fs::path& path() const { return path_; }

private:
  fs::path path_;
};

}  // namespace

int ScriptedRun::run(ScriptedRunOptions options) {
  const automation::ParseOutcome parsed = automation::loadScenario(options.script);
  if (!parsed.scenario) {
    std::cerr << "velombar: " << parsed.error << '\n';
    return 2;
  }
  const automation::Scenario& scenario = *parsed.scenario;
  std::unique_ptr<automation::SimClockLink> simClock;
  if (!options.simClockUrl.empty()) {
    if (!automation::SimClockLink::acceptable(options.simClockUrl)) {
      std::cerr << "velombar: --sim-clock takes the simulator's loopback address, such as "
                   "http://127.0.0.1:40123\n";
      return 2;
    }
    simClock = std::make_unique<automation::SimClockLink>(options.simClockUrl);
  }

  // A `time` step at the very top is the moment the app starts at.
  double startMs = platform::SystemClock().nowMs();
  if (!scenario.steps.empty() && scenario.steps.front().kind == automation::StepKind::kTime) {
    startMs = scenario.steps.front().numbers.at(0);
  }

  std::optional<ScratchStorage> scratch;
  fs::path dataDir = options.dataDir;
  if (dataDir.empty()) {
    scratch.emplace();
    if (scratch->path().empty()) {
      std::cerr << "velombar: cannot make a temporary storage folder\n";
      return 1;
    }
    dataDir = scratch->path();
  }

  platform::FakeClock clock(startMs);
  platform::DesktopServices::Options serviceOptions;
  serviceOptions.installDir = options.installDir;
  serviceOptions.storageDir = dataDir;
  serviceOptions.frames.headless = options.headless;
  serviceOptions.frames.renderer = options.renderer;
  serviceOptions.frames.width = options.width;
  serviceOptions.frames.height = options.height;
  // Headless frames are drawn only for shots.
  serviceOptions.frames.renderEveryStep = !options.headless;
  serviceOptions.extension = std::move(options.extension);
  platform::DesktopServices services(clock, std::move(serviceOptions));
  if (!services.reportStartProblems(std::cerr) && !options.headless) return 1;
  platform::FrameLoop& frameLoop = services.frameLoop();
  platform::MainQueue& queue = services.queue();
  platform::HttpClient& http = services.http();
  platform::display::Stage& stage = services.stage();

  automation::SteppedClock::Options clockOptions;
  clockOptions.realTime = options.realTime || !options.headless;
  automation::SteppedClock stepped(clock, frameLoop, queue, clockOptions);
  // After the services started: they may have put handlers of their own in place.
  takeStopSignals();
  stepped.setStopRequested([&] { return gStopSignal != 0 || frameLoop.quitRequested(); });
  // Replies land in the frame after they were asked for, however slow the machine.
  // Once the app has started, the database is opening until it is ready or has failed.
  bool appStarted = false;
  stepped.setWorkPending([&] {
    const SQL& sql = SQL::instance();
    const bool opening = appStarted && !sql.isReady() && sql.error().is_null();
    return http.inFlight() > 0 || sql.isBusy() || opening;
  });
  // The simulator hears the device time at the start, before every request the app sends
  // and after every step: each request is answered for the moment it was sent, and the
  // simulator stands where the run does between steps. (Telling it every frame would be
  // exact too, but costs a round trip a frame.)
  std::string simError;
  const auto tellSimulator = [&] {
    if (simClock && simError.empty() && !simClock->post(clock.nowMs())) {
      simError = simClock->error();
    }
  };
  if (simClock) {
    if (!simClock->post(startMs)) {
      std::cerr << "velombar: " << simClock->error() << '\n';
      return 1;
    }
    http.setBeforeSend(tellSimulator);
  }
  automation::Gestures gestures(frameLoop, [&](double seconds) {
    if (!stepped.stopRequested()) stepped.frame(seconds);
  });

  Startup_Mobile::Options startupOptions;
  startupOptions.verbose = options.verbose;
  Startup_Mobile startup(startupOptions);

  // The app's singletons live until the process ends and reach the services above; ending
  // the process here, with everything still in place, spares them a teardown in the wrong
  // order (as the app's own run does).
  const auto finish = [&](int code) {
    std::cout.flush();
    std::cerr.flush();
    if (scratch) scratch->remove();
    std::_Exit(code);
  };

  // Until the first screen is active: the assets load on workers, the database opens.
  for (double passed = 0; Application::instance().getScreen() == nullptr; passed += 1.0 / 30) {
    if (gStopSignal != 0) finish(1);
    if (passed > kStartUpSeconds || frameLoop.quitRequested()) {
      std::cerr << "velombar: the app showed no screen within " << kStartUpSeconds << " s\n";
      finish(1);
    }
    if (queue.empty()) queue.waitFor(std::chrono::milliseconds(2));
    stepped.frame(1.0 / 30);
  }
  appStarted = true;

  automation::RunnerHooks hooks;
  hooks.dump = [&] { return ScreenDump::capture(stage, options.textBoxes); };
  hooks.setPosition = [&](double latitude, double longitude) {
    services.extension().setPosition({latitude, longitude});
  };
  hooks.afterStep = [&](const automation::Step& step, std::string& error) {
    // Nothing has moved since the shot was drawn: these are the boxes of its texts.
    if (options.textBoxes && step.kind == automation::StepKind::kShot) {
      const fs::path file = options.outDir / (step.text + ".boxes.json");
      const platform::FileStatus status =
          platform::writeTextAtomically(file, ScreenDump::textBoxes(stage).dump(2) + "\n");
      if (!status) {
        error = "cannot write " + file.string() + ": " + status.error;
        return false;
      }
      std::cout << "wrote " << file.string() << '\n' << std::flush;
    }
    tellSimulator();
    if (!simError.empty()) {
      error = simError;
      return false;
    }
    if (frameLoop.quitRequested()) {
      error = "the window was closed";
      return false;
    }
    return true;
  };
  // A wide window's steps act on the focused pane, as the rider's eyes and finger would.
  hooks.focusFrame = [] {
    const double pane = Application::STAGE_WIDTH;
    const double x = Application::instance().activePane() * pane;
    // A screen may stand over both panes (the rail list with its map beside it).
    double width = pane;
    const Screen* screen = Application::instance().getScreen();
    if (Application::PANES == 2 && screen && screen->clipRect()) {
      width = screen->clipRect()->width;
    }
    return platform::display::Rectangle{x, 0, width,
                                        static_cast<double>(Application::STAGE_HEIGHT)};
  };
  automation::ScenarioRunner runner(stepped, gestures, frameLoop, stage, options.outDir,
                                    std::move(hooks));
  const automation::RunOutcome outcome = runner.run(scenario, &std::cout);
  std::cout.flush();
  if (!outcome.ok) {
    std::cerr << "velombar: " << outcome.message << '\n';
    finish(1);
  }
  std::cout << "ran " << scenario.file << ": " << scenario.steps.size() << " steps, "
            << outcome.written.size() << " files in " << options.outDir.string() << '\n';
  finish(0);
  return 0;
}
