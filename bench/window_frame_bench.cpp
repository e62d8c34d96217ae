// The app in a real window on the Nearby list by Dhoby Ghaut: after 4 s of start-up, 300
// frames each drawn whole and presented (a redraw forced at every step), timed on the wall
// clock, and the process's peak resident memory. The window's backend is VELOMBAR_RENDERER's
// (auto, gpu or cpu; auto when unset), so the GPU renderer (on Mesa's software OpenGL where
// there is no GPU) and the CPU one are compared in two runs. Needs an X server: run it under
// xvfb-run.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Application.h"
#include "Startup_Mobile.h"
#include "platform/device/clock.h"
#include "platform/device/main_queue.h"
#include "platform/host/desktop_services.h"
#include "platform/render/renderer.h"
#include "platform/render/renderer_choice.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kSettleSeconds = 4;
constexpr int kFrames = 300;

double peakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

void BM_WindowFrame(benchmark::State& state) {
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
    fs::path storage = fs::temp_directory_path() / "velombar-window-frame-bench";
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
    platform::FrameLoop& loop = services.frameLoop();
    if (!loop.ok()) {
      state.SkipWithError(loop.error().c_str());
      return;
    }
    Startup_Mobile startup;
    // Start-up at the window's own pace.
    const auto settled = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(kSettleSeconds));
    while (Clock::now() < settled) {
      loop.step(1.0 / 30);
      services.queue().waitFor(std::chrono::milliseconds(33));
    }
    std::vector<double> ms;
    ms.reserve(kFrames);
    for (int i = 0; i < kFrames; ++i) {
      loop.forceRedraw();
      const auto start = Clock::now();
      loop.step(1.0 / 30);
      loop.renderer()->finish();
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const std::string backend = loop.renderer()->describe();
    state.counters["frame_p50_ms"] = percentile(ms, 0.5);
    state.counters["frame_p99_ms"] = percentile(ms, 0.99);
    state.counters["peak_rss_mib"] = peakResidentMiB();
    std::printf("%s: %d frames drawn and presented, p50 %.2f ms, p99 %.2f ms; peak RSS %.1f MiB\n",
                backend.c_str(), kFrames, percentile(ms, 0.5), percentile(ms, 0.99),
                peakResidentMiB());
    // The app's singletons reach these services: they go first.
    Application::resetForTesting();
  }
}
BENCHMARK(BM_WindowFrame)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
