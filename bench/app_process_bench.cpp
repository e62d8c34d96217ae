// The whole app as a rider starts it: a fresh process, headless, with a fresh storage folder.
//
//   BM_ColdStartToNearbyList  process start until the Nearby list by Dhoby Ghaut is drawn
//                             (a scripted run that waits for the station's row, then ends),
//                             median of eleven, with the process's user and system CPU time.
//   BM_TourPeakMemory         peak resident memory of the headless tour (scenarios/tour.txt)
//                             against velombar-sim, with a configuration sealed for the run.
//
// Both run the built programs (BUILD/src/velombar, BUILD/sim/velombar-sim), so build
// everything first.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kBuild = VELOMBAR_BUILD_DIR;
const fs::path kSource = VELOMBAR_SOURCE_DIR;

struct Finished {
  int status = -1;
  double seconds = 0;
  double userSeconds = 0;
  double systemSeconds = 0;
  long peakKb = 0;
};

double secondsOf(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

class TempFolder {
public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "velombar-bench.XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

private:
  fs::path path_;
};

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  out.reserve(texts.size() + 1);
  for (std::string& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

// Runs a program to its end with its output thrown away; the wall time and peak memory.
std::optional<Finished> runToEnd(std::vector<std::string> args, std::vector<std::string> env) {
  for (char** at = environ; *at; ++at) env.emplace_back(*at);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv = pointers(args);
  std::vector<char*> envp = pointers(env);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return std::nullopt;
  Finished finished;
  finished.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  finished.peakKb = usage.ru_maxrss;
  finished.userSeconds = secondsOf(usage.ru_utime);
  finished.systemSeconds = secondsOf(usage.ru_stime);
  return finished;
}

const std::vector<std::string> kHeadless{"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};

void BM_ColdStartToNearbyList(benchmark::State& state) {
  for (auto _ : state) {
    TempFolder work;
    const fs::path script = work.path() / "cold_start.txt";
    std::ofstream(script) << "# The first drawn Nearby list by Dhoby Ghaut.\n"
                             "wait-until \"Dhoby Ghaut\" 60\n";
    auto finished = runToEnd(
        {(kBuild / "src" / "velombar").string(), "--headless", "--script", script.string(), "--out",
         (work.path() / "out").string(), "--data-dir", (work.path() / "storage").string()},
        kHeadless);
    if (!finished || finished->status != 0) {
      state.SkipWithError("the scripted run failed: build everything first");
      return;
    }
    state.SetIterationTime(finished->seconds);
    // The process's own CPU time: what the machine's load leaves out of the wall time.
    state.counters["user_ms"] = finished->userSeconds * 1e3;
    state.counters["system_ms"] = finished->systemSeconds * 1e3;
    state.counters["peak_rss_MiB"] = static_cast<double>(finished->peakKb) / 1024.0;
  }
}
BENCHMARK(BM_ColdStartToNearbyList)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(11)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_TourPeakMemory(benchmark::State& state) {
  // Frozen: the scripted run moves its clock.
  testing_support::SimProcess simulator(kBuild / "sim" / "velombar-sim", {"--frozen-clock"});
  if (simulator.port() == 0) {
    state.SkipWithError("velombar-sim did not start: build everything first");
    return;
  }
  const std::string url = simulator.baseUrl();
  TempFolder work;
  // A key text as strong as the sealing tool asks for: 32 random hexadecimal digits.
  std::string text;
  {
    std::ifstream random("/dev/urandom", std::ios::binary);
    const char* digits = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
      const auto byte = static_cast<unsigned char>(random.get());
      text += digits[byte >> 4];
      text += digits[byte & 15];
    }
  }
  const fs::path sealed = work.path() / "app_data";
  auto sealedRun = runToEnd({"/bin/bash", (kSource / "scripts" / "seal-demo-config.sh").string(),
                             kBuild.string(), url, sealed.string()},
                            {"VELOMBAR_APP_DATA_TEXT=" + text});
  if (!sealedRun || sealedRun->status != 0) {
    state.SkipWithError("could not seal the configuration");
    return;
  }
  // The app reads its resources from the install folder: a copy with the sealed file in it.
  const fs::path install = work.path() / "app";
  fs::copy(kBuild / "app", install, fs::copy_options::recursive);
  fs::copy_file(sealed, install / "app_data", fs::copy_options::overwrite_existing);
  std::vector<std::string> env = kHeadless;
  env.push_back("VELOMBAR_APP_DATA_TEXT=" + text);
  for (auto _ : state) {
    auto finished = runToEnd(
        {(kBuild / "src" / "velombar").string(), "--headless", "--script",
         (kSource / "scenarios" / "tour.txt").string(), "--out", (work.path() / "out").string(),
         "--install-dir", install.string(), "--geocoder", url, "--sim-clock", url},
        env);
    if (!finished || finished->status != 0) {
      state.SkipWithError("the tour failed");
      return;
    }
    state.SetIterationTime(finished->seconds);
    state.counters["peak_rss_MiB"] = static_cast<double>(finished->peakKb) / 1024.0;
  }
}
BENCHMARK(BM_TourPeakMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
