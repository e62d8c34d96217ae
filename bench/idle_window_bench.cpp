// The app in a real window with nothing moving: the Nearby list by Dhoby Ghaut, 6 s after
// start-up, for 10 s. Reports the process's CPU share over those 10 s and how many frames
// the frame loop drew and presented in them (at 30 frames a second it steps 300). The window's
// backend is VELOMBAR_RENDERER's (auto, gpu or cpu; auto when unset). Needs an X server: run
// it under xvfb-run.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Application.h"
#include "Startup_Mobile.h"
#include "platform/device/clock.h"
#include "platform/host/desktop_services.h"
#include "platform/render/renderer_choice.h"

namespace {

namespace fs = std::filesystem;

constexpr double kSettleSeconds = 6;
constexpr double kIdleSeconds = 10;

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_IdleWindow(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no DISPLAY: run under xvfb-run");
    return;
  }
  platform::render::RendererChoice choice = platform::render::RendererChoice::kAuto;
  if (const char* asked = std::getenv("VELOMBAR_RENDERER"); asked != nullptr) {
    auto parsed = platform::render::parseRendererChoice(asked);
    if (!parsed) {
      state.SkipWithError("VELOMBAR_RENDERER takes auto, gpu or cpu");
      return;
    }
    choice = *parsed;
  }
  for (auto _ : state) {
    fs::path storage = fs::temp_directory_path() / "velombar-idle-bench";
    fs::remove_all(storage);
    platform::SystemClock clock;
    platform::DesktopServices::Options options;
    options.installDir = VELOMBAR_INSTALL_DIR_FOR_BENCH;
    options.storageDir = storage;
    options.frames.headless = false;
    options.frames.width = 480;
    options.frames.height = 800;
    options.frames.renderer = choice;
    platform::DesktopServices services(clock, std::move(options));
    if (!services.frameLoop().ok()) {
      state.SkipWithError(services.frameLoop().error().c_str());
      return;
    }
    Startup_Mobile startup;
    platform::FrameLoop& loop = services.frameLoop();
    double cpuAtStart = 0;
    std::uint64_t framesAtStart = 0, presentedAtStart = 0;
    services.juggler().delayCall(
        [&] {
          cpuAtStart = cpuSeconds();
          framesAtStart = loop.frameCount();
          presentedAtStart = loop.presentedCount();
        },
        kSettleSeconds);
    services.juggler().delayCall([&] { loop.requestQuit(); }, kSettleSeconds + kIdleSeconds);
    loop.run();
    const double share = (cpuSeconds() - cpuAtStart) / kIdleSeconds;
    state.counters["cpu_percent"] = share * 100;
    state.counters["frames"] = static_cast<double>(loop.frameCount() - framesAtStart);
    state.counters["presented"] = static_cast<double>(loop.presentedCount() - presentedAtStart);
    std::printf("idle window, %.0f s: %.2f %% of a core, %llu frames stepped, %llu presented\n",
                kIdleSeconds, share * 100,
                static_cast<unsigned long long>(loop.frameCount() - framesAtStart),
                static_cast<unsigned long long>(loop.presentedCount() - presentedAtStart));
    // The app's singletons reach these services: they go first.
    Application::resetForTesting();
  }
}
BENCHMARK(BM_IdleWindow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
