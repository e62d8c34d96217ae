// The real app saving bookmarks, killed with SIGKILL at random moments: the bookmarks file
// must always read cleanly afterwards and keep every bookmark saved before the run. The app
// runs a scenario that toggles the bookmarks of a stop's services as fast as it can, so most
// of its time is spent saving. VELOMBAR_KILLS sets the number of kills (default 30).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/device/local_store.h"
#include "tests/support/paths.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Saved before any run; no step of the scenario touches this stop.
const json kKeptStops = json::array({"99009"});
const json kKeptServices = {
    {"99_1_99009", {{"SVC_NUM", "99"}, {"SVC_DIR", 1}, {"BS_CODE", "99009"}, {"SVC_OP", "SBST"}}}};

std::string scenario() {
  std::string text =
      "time 2015-06-27T08:05:00+08:00\n"
      "wait-until \"Dhoby Ghaut Stn\" 20\n"
      "tap-text \"Dhoby Ghaut Stn\"\n"
      "wait-until \"Towards\" 20\n"
      // Once the screen has slid in: a box that moves under the finger takes no tap.
      "wait 1\n";
  // The number boxes of the first rows: each tap adds or removes a bookmark and saves.
  for (int i = 0; i < 80; ++i) {
    text += "tap 30 " + std::to_string(48 + 44 + 88 * (i % 3)) + "\nwait 0.05\n";
  }
  return text;
}

int killCount() {
  const char* wanted = std::getenv("VELOMBAR_KILLS");
  const int count = wanted ? std::atoi(wanted) : 0;
  return count > 0 ? count : 30;
}

class KillDuringSave : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(storage());
    fs::create_directories(out());
    auto store = platform::LocalStore::open(storage(), "bookmarks");
    store.setObject("bus_stops", kKeptStops);
    store.setObject("bus_services", kKeptServices);
    ASSERT_TRUE(store.flush()) << store.lastError();
    std::ofstream(script()) << scenario();
  }

  fs::path storage() const { return dir_.path() / "storage"; }
  fs::path out() const { return dir_.path() / "out"; }
  fs::path script() const { return dir_.path() / "saves.txt"; }

  // Starts the app on the scenario; its pid.
  pid_t start() {
    const std::string program = (testing_support::buildDir() / "src" / "velombar").string();
    std::vector<std::string> args = {program, "--headless",   "--script",   script().string(),
                                     "--out", out().string(), "--data-dir", storage().string()};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(error, 0) << "cannot start " << program;
    return error == 0 ? pid : -1;
  }

  static int wait(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  }

  // The stored bookmarks, read as the app reads them; fails the test when unreadable.
  json storedBookmarks() {
    auto store = platform::LocalStore::open(storage(), "bookmarks");
    EXPECT_FALSE(store.unreadable()) << "the bookmarks file did not read cleanly";
    json out = json::object();
    out["bus_stops"] = store.getObject("bus_stops").value_or(nullptr);
    out["bus_services"] = store.getObject("bus_services").value_or(nullptr);
    return out;
  }

  void expectKeptBookmarks(const json& stored, int run) {
    ASSERT_TRUE(stored["bus_stops"].is_array()) << "run " << run;
    ASSERT_TRUE(stored["bus_services"].is_object()) << "run " << run;
    for (const auto& stop : kKeptStops)
      EXPECT_NE(std::find(stored["bus_stops"].begin(), stored["bus_stops"].end(), stop),
                stored["bus_stops"].end())
          << "run " << run << " lost stop " << stop;
    for (const auto& [key, record] : kKeptServices.items())
      EXPECT_EQ(stored["bus_services"].value(key, json()), record)
          << "run " << run << " lost " << key;
  }

  testing_support::TempDir dir_;
};

TEST_F(KillDuringSave, NoKillLosesOrDamagesTheBookmarks) {
  // One whole run first: it installs the database and times the scenario.
  const auto began = Clock::now();
  const pid_t first = start();
  ASSERT_GT(first, 0);
  const int status = wait(first);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the scenario failed";
  const double whole = std::chrono::duration<double>(Clock::now() - began).count();
  const json afterWholeRun = storedBookmarks();
  expectKeptBookmarks(afterWholeRun, 0);
  ASSERT_GT(afterWholeRun["bus_services"].size(), kKeptServices.size())
      << "the scenario saved no bookmark, so the kills would test nothing";

  std::mt19937 random(std::random_device{}());
  std::uniform_real_distribution<double> moment(0.2 * whole, whole);
  const int kills = killCount();
  int changed = 0;
  json previous = afterWholeRun;
  for (int run = 1; run <= kills; ++run) {
    const pid_t pid = start();
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::duration<double>(moment(random)));
    ::kill(pid, SIGKILL);
    wait(pid);
    const json stored = storedBookmarks();
    expectKeptBookmarks(stored, run);
    if (stored != previous) ++changed;
    previous = stored;
    if (HasFailure()) break;
  }
  for (const auto& entry : fs::directory_iterator(storage()))
    EXPECT_EQ(entry.path().filename().string().find("unreadable"), std::string::npos)
        << entry.path() << ": a store was set aside";
  // Killed runs must have been saving: otherwise nothing above was tested.
  EXPECT_GT(changed, 0) << "no killed run had saved anything";
}

}  // namespace
