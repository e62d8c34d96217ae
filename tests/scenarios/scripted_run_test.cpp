// Whole scripted runs of the real app binary (velombar --script), headless, against a real
// velombar-sim on 127.0.0.1 and the build's database: what a run writes, how a malformed
// scenario and a failing step end it, and that the simulator keeps the run's clock.
#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/ServiceConfig.h"
#include "platform/sql/sqlite_db.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/golden.h"
#include "tests/support/paths.h"
#include "tests/support/run_program.h"
#include "tests/support/shot_contrast.h"
#include "tests/support/sim_server.h"
#include "tests/support/window_sizes.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

constexpr const char* kKeyText = "scripted-run-text-3c4d5e6f";
// 2015-06-27 08:05 Singapore time: the morning peak, buses running.
constexpr double kMorningMs = 1435363500000.0;

// Width and height from a PNG's header; zeros when it is not one.
std::pair<std::uint32_t, std::uint32_t> pngSize(const fs::path& file) {
  const std::string bytes = testing_support::readText(file);
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0) {
    return {0, 0};
  }
  const auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
  };
  return {word(16), word(20)};
}

// An install directory as the app sees it (`source`: the 2015 network's, or the release's),
// but with a service configuration that points at `simBase`: every entry linked, app_data
// sealed afresh.
void makeInstallDir(const fs::path& dir, const std::string& simBase, const fs::path& source) {
  fs::create_directories(dir);
  for (const auto& entry : fs::directory_iterator(source)) {
    if (entry.path().filename() == ServiceConfig::kResourceName) continue;
    fs::create_symlink(entry.path(), dir / entry.path().filename());
  }
  const nlohmann::json config = {
      {"DATA_MALL",
       {{"method", "GET"},
        {"baseUrl", simBase},
        // Name and value pairs, as the sealed configuration holds them (a brace list of
        // two-string lists would be an object).
        {"headers",
         nlohmann::json::array({nlohmann::json::array({"AccountKey", "run-key"}),
                                nlohmann::json::array({"accept", "application/json"})})}}},
      {"NOWCAST",
       {{"method", "GET"}, {"url", simBase + "/nowcast"}, {"headers", nlohmann::json::array()}}},
      {"GMAPS", simBase + "/staticmap?center="}};
  const auto sealed = ServiceConfig::seal(config, kKeyText);
  ASSERT_TRUE(sealed.error.empty()) << sealed.error;
  std::ofstream(dir / ServiceConfig::kResourceName, std::ios::binary)
      .write(reinterpret_cast<const char*>(sealed.bytes.data()),
             static_cast<std::streamsize>(sealed.bytes.size()));
}

class ScriptedRunTest : public ::testing::Test {
protected:
  explicit ScriptedRunTest(const fs::path& installSource = testing_support::installDir())
      : sim_(simOptions()) {
    makeInstallDir(dir_.path() / "install", sim_.baseUrl(), installSource);
  }
  static sim::ServerOptions simOptions() {
    sim::ServerOptions options;
    options.database = testing_support::builtDatabase();
    options.accountKey = "run-key";
    options.clock.startMs = kMorningMs;
    options.clock.frozen = true;
    return options;
  }

  fs::path write(const std::string& name, const std::string& text) {
    const fs::path file = dir_.path() / name;
    std::ofstream(file) << text;
    return file;
  }
  fs::path out() const { return dir_.path() / "out"; }

  testing_support::ProgramRun run(const fs::path& script, std::vector<std::string> extra = {},
                                  std::map<std::string, std::string> environment = {}) {
    std::vector<std::string> args{"--headless",
                                  "--script",
                                  script.string(),
                                  "--out",
                                  out().string(),
                                  "--install-dir",
                                  (dir_.path() / "install").string(),
                                  "--sim-clock",
                                  sim_.baseUrl(),
                                  "--geocoder",
                                  sim_.baseUrl()};
    args.insert(args.end(), extra.begin(), extra.end());
    environment.emplace("VELOMBAR_APP_DATA_TEXT", kKeyText);
    environment.emplace("SDL_VIDEODRIVER", "offscreen");
    return testing_support::runProgram(testing_support::buildDir() / "src" / "velombar", args,
                                       environment);
  }

  nlohmann::json simGet(const std::string& path) {
    httplib::Client client("127.0.0.1", sim_.port());
    auto reply = client.Get(path);
    if (!reply) return nullptr;
    return nlohmann::json::parse(reply->body, nullptr, false);
  }

  TempDir dir_;
  testing_support::SimServer sim_;
};

TEST_F(ScriptedRunTest, AMalformedLineStopsTheRunBeforeAnyStep) {
  const fs::path script = write("bad.txt", "shot first\n# a comment\ntap 10\ndump later\n");
  const auto result = run(script);
  EXPECT_EQ(result.exitCode, 2) << result.output;
  EXPECT_NE(
      result.output.find(script.string() + ":3: expected tap X Y: too few values; got: tap 10"),
      std::string::npos)
      << result.output;
  EXPECT_FALSE(fs::exists(out() / "first.png"));
  EXPECT_FALSE(fs::exists(out() / "later.json"));
}

TEST_F(ScriptedRunTest, ATimedOutWaitSaysWhatItWaitedForAndWritesNothingAfter) {
  // Left by an earlier run: must not pass for this run's output.
  fs::create_directories(out());
  std::ofstream(out() / "after.json") << "{}";
  const fs::path script = write("wait.txt",
                                "dump before\n"
                                "wait-until \"Nothing shows this\" 2\n"
                                "dump after\n"
                                "shot after\n");
  const auto result = run(script);
  EXPECT_EQ(result.exitCode, 1) << result.output;
  EXPECT_NE(result.output.find(script.string() + ":2: wait-until failed: timed out after 2 s "
                                                 "waiting for \"Nothing shows this\""),
            std::string::npos)
      << result.output;
  EXPECT_TRUE(fs::exists(out() / "before.json"));
  EXPECT_FALSE(fs::exists(out() / "after.json"));
  EXPECT_FALSE(fs::exists(out() / "after.png"));
  // The wait ran on the device clock: the simulator was kept at the moment it gave up.
  const auto now = simGet("/__sim/time");
  ASSERT_TRUE(now.is_object());
  EXPECT_GE(now["nowMs"].get<double>(), kMorningMs + 2000);
}

// SIGTERM in the middle of a long step ends the run at once, saying so, instead of being
// turned into a quit event nobody reads while the step plays out.
TEST_F(ScriptedRunTest, SigtermEndsALongStepAtOnce) {
  const fs::path script = write("long.txt", "dump before\nhold 100 100 3600\ndump after\n");
  ::setenv("VELOMBAR_APP_DATA_TEXT", kKeyText, 1);
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  testing_support::ChildProcess child(
      testing_support::buildDir() / "src" / "velombar",
      {"--headless", "--script", script.string(), "--out", out().string(), "--install-dir",
       (dir_.path() / "install").string(), "--sim-clock", sim_.baseUrl(), "--geocoder",
       sim_.baseUrl()},
      testing_support::ChildProcess::Errors::kOnThePipe);
  ::unsetenv("VELOMBAR_APP_DATA_TEXT");
  ASSERT_TRUE(child.started());
  // Warnings may come first on the shared pipe.
  std::string seen, line;
  for (int i = 0; i < 50 && line.find("before.json") == std::string::npos; ++i) {
    line = child.readLine(60'000);
    seen += line + "\n";
  }
  ASSERT_NE(line.find("before.json"), std::string::npos) << seen;
  child.signal(SIGTERM);
  const std::string rest = child.readAll(60'000);
  EXPECT_EQ(child.wait(), 1) << rest;
  // The dump's line is out before its step has ended, so the signal may still land in that
  // step; either way the hour's hold never plays out (the read above would time out first).
  EXPECT_TRUE(rest.find(script.string() + ":2: the run was stopped") != std::string::npos ||
              rest.find(script.string() + ":1: the run was stopped") != std::string::npos)
      << rest;
  EXPECT_FALSE(fs::exists(out() / "after.json"));
}

TEST_F(ScriptedRunTest, ShotsAndDumpsOfTheFirstScreen) {
  const fs::path script = write("first.txt",
                                "time 2015-06-27T08:05:00+08:00\n"
                                "wait-until \"Near By\"\n"
                                "shot first-screen\n"
                                "dump first-screen\n");
  const auto result = run(script, {"--window", "480x800"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("wrote " + (out() / "first-screen.png").string()), std::string::npos)
      << result.output;

  const auto [width, height] = pngSize(out() / "first-screen.png");
  EXPECT_EQ(width, 480u);
  EXPECT_EQ(height, 800u);

  const auto dump =
      nlohmann::json::parse(testing_support::readText(out() / "first-screen.json"), nullptr, false);
  ASSERT_TRUE(dump.is_object()) << testing_support::readText(out() / "first-screen.json");
  EXPECT_EQ(dump["screen"], "NearByListScreen");
  EXPECT_EQ(dump["mapOpen"], false);
  EXPECT_TRUE(dump["rows"].is_array());
  EXPECT_TRUE(dump.contains("title"));
  EXPECT_TRUE(dump.contains("subtitle"));
  EXPECT_TRUE(dump["status"].is_array());
  ASSERT_TRUE(dump["texts"].is_array());
  EXPECT_NE(std::find(dump["texts"].begin(), dump["texts"].end(), "Near By"), dump["texts"].end());
}

TEST_F(ScriptedRunTest, TheSimulatorFollowsTheRunsClockExactly) {
  const fs::path script = write("clock.txt",
                                "time 2015-06-27T23:59:00+08:00\n"
                                "wait 60\n"
                                "dump midnight\n"
                                "time 2015-06-27T07:15:00+08:00\n"
                                "wait 0.5\n");
  const auto result = run(script);
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const auto now = simGet("/__sim/time");
  ASSERT_TRUE(now.is_object());
  // 07:15:00.5 Singapore time, to the millisecond, and still frozen.
  EXPECT_EQ(now["nowMs"].get<double>(), 1435360500000.0 + 500);
  EXPECT_EQ(now["frozen"], true);
}

TEST_F(ScriptedRunTest, TheSimulatorAddressMustBeLoopback) {
  const fs::path script = write("ok.txt", "wait 1\n");
  const auto result = run(script, {"--sim-clock", "http://example.com:80"});
  EXPECT_EQ(result.exitCode, 2) << result.output;
  EXPECT_NE(result.output.find("--sim-clock takes the simulator's loopback address"),
            std::string::npos)
      << result.output;
}

// A stop's position as the shipped database has it, written as the map request writes it.
std::string stopCentre(const std::string& code) {
  auto db = platform::sqlite::Database::open(testing_support::builtDatabase(),
                                             platform::sqlite::OpenMode::ReadOnly);
  auto statement = db.prepare("SELECT LATITUDE, LONGITUDE FROM BUS_STOPS WHERE BS_CODE = ?");
  if (!statement.bind(1, code).step()) return "";
  return nlohmann::json(statement.column<double>(0)).dump() + "," +
         nlohmann::json(statement.column<double>(1)).dump();
}

nlohmann::json readDump(const fs::path& file) {
  return nlohmann::json::parse(testing_support::readText(file), nullptr, false);
}

// The demo's tour: each step lands on the screen it is meant to show.
TEST_F(ScriptedRunTest, TheTourShowsNearbyTheBusStopAndItsMap) {
  const auto result = run(testing_support::sourceDir() / "scenarios" / "tour.txt");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  for (const char* name : {"01-nearby.png", "02-bus-stop.png", "03-nearby-again.png", "04-map.png",
                           "05-map-closed.png"}) {
    EXPECT_EQ(pngSize(out() / name), (std::pair<std::uint32_t, std::uint32_t>{480, 800})) << name;
  }
  const auto nearby = readDump(out() / "01-nearby.json");
  EXPECT_EQ(nearby["screen"], "NearByListScreen");
  ASSERT_GE(nearby["rows"].size(), 2u) << nearby.dump(2);
  EXPECT_EQ(nearby["rows"][1]["BS_CODE"], "08057");
  const auto stop = readDump(out() / "02-bus-stop.json");
  EXPECT_EQ(stop["screen"], "BusStopScreen");
  EXPECT_FALSE(stop["rows"].empty());
  const auto map = readDump(out() / "04-map.json");
  EXPECT_EQ(map["screen"], "NearByListScreen");
  EXPECT_EQ(map["mapOpen"], true);
  // The map asked for is that of the held stop, not of the device.
  const std::string centre = stopCentre("08057");
  ASSERT_FALSE(centre.empty());
  int mapRequests = 0;
  const nlohmann::json log = simGet("/__sim/requests");
  for (const auto& request : log["recent"]) {
    if (request["path"] != "/staticmap") continue;
    ++mapRequests;
    EXPECT_NE(request["query"].get<std::string>().find("center=" + centre), std::string::npos)
        << request.dump();
  }
  EXPECT_EQ(mapRequests, 1);
  const auto closed = readDump(out() / "05-map-closed.json");
  EXPECT_EQ(closed["screen"], "NearByListScreen");
  EXPECT_EQ(closed["mapOpen"], false);
}

void expectReadableShots(const fs::path& dir, int leastShots);

// The tour in a window wider than tall: it runs to its end, the stop's arrivals open beside
// Nearby and the route beside its stop, and each dump names the other pane's screen.
struct WideWindow {
  const char* name;
  const char* size;
  std::uint32_t width, height;
};
// On the release's own network, which the tour is written for.
class WideTour : public ScriptedRunTest, public ::testing::WithParamInterface<WideWindow> {
protected:
  WideTour() : ScriptedRunTest(testing_support::currentInstallDir()) {}
};

TEST_P(WideTour, RunsToItsEndWithTheOpenedScreensBesideTheirOwn) {
  const WideWindow& window = GetParam();
  const auto result = run(testing_support::sourceDir() / "scenarios" / "tour.txt",
                          {"--text-boxes", "--window", window.size});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  // The same run's shots carry the contrast check at landscape sizes.
  expectReadableShots(out(), 20);
  EXPECT_EQ(pngSize(out() / "02-bus-stop.png"),
            (std::pair<std::uint32_t, std::uint32_t>{window.width, window.height}));
  const struct {
    const char* dump;
    const char* screen;
    const char* beside;  // null: the other pane is empty
  } expected[] = {{"01-nearby", "NearByListScreen", nullptr},
                  {"02-bus-stop", "BusStopScreen", "NearByListScreen"},
                  {"07-bus-route", "BusRouteScreen", "BusStopScreen"},
                  {"22-last-buses", "BusStopScreen", "NearByListScreen"}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.dump);
    const auto dump = readDump(out() / (std::string(e.dump) + ".json"));
    EXPECT_EQ(dump["screen"], e.screen);
    ASSERT_TRUE(dump.contains("pane"));
    if (e.beside) {
      EXPECT_EQ(dump["pane"]["screen"], e.beside);
      EXPECT_FALSE(dump["pane"]["rows"].empty());
    } else {
      EXPECT_TRUE(dump["pane"].is_null());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, WideTour,
                         ::testing::Values(WideWindow{"Landscape800x480", "800x480", 800, 480},
                                           WideWindow{"Landscape1280x720", "1280x720", 1280, 720}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every shipped scenario, the tour among them, runs to its end against the simulator, and
// what its dumps hold is its golden file, compared whole: tests/data/scenarios/NAME.json.
// The dumps are made from the real transport data, which the repository never holds, so the
// golden keeps their fingerprint (every value hashed, keys and shape as they are); a
// mismatch writes the values beside the build's copy and shows them in the diff.
std::vector<std::string> shippedScenarios() {
  return testing_support::fixtureNames(testing_support::sourceDir() / "scenarios", ".txt");
}

TEST(ShippedScenarios, AreThere) {
  EXPECT_GE(shippedScenarios().size(), 4u);
}

// The scenarios written for the release's own network run on it; the others on the 2015 one.
bool onTheReleaseNetwork(const std::string& scenario) {
  return scenario == "tel" || scenario == "tour" || scenario == "trip";
}

class ScenarioGolden : public ScriptedRunTest, public ::testing::WithParamInterface<std::string> {
protected:
  ScenarioGolden()
      : ScriptedRunTest(onTheReleaseNetwork(GetParam()) ? testing_support::currentInstallDir()
                                                        : testing_support::installDir()) {}
};

// The texts of a scenario's shots, measured on the pixels: 4.5:1 against what lies under
// them, 3:1 from 24 points up. The golden runs measure every shipped scenario at the default
// window; TourContrast below measures the tour at the other windows of its table.
void expectReadableShots(const fs::path& dir, int leastShots) {
  int shots = 0;
  const std::vector<std::string> faults = testing_support::contrastFaultsIn(dir, shots);
  EXPECT_GE(shots, leastShots) << "the shots, each with its boxes";
  std::string listed;
  for (const std::string& fault : faults) listed += fault + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " texts fall short:\n" << listed;
}

TEST_P(ScenarioGolden, RunsToItsEndAndDumpsItsGolden) {
  const fs::path script = testing_support::sourceDir() / "scenarios" / (GetParam() + ".txt");
  const auto result = run(script, {"--text-boxes"});
  ASSERT_EQ(result.exitCode, 0) << GetParam() << ":\n" << result.output;
  nlohmann::json dumps = nlohmann::json::object();
  for (const auto& entry : fs::directory_iterator(out())) {
    if (entry.path().extension() != ".json") continue;
    const std::string name = entry.path().stem().string();
    // The boxes follow every layout change; the golden holds what the screens show.
    if (name.ends_with(".boxes")) continue;
    auto dump = nlohmann::json::parse(testing_support::readText(entry.path()), nullptr, false);
    ASSERT_FALSE(dump.is_discarded()) << entry.path();
    EXPECT_EQ(dump["textBoxes"]["boxes"].size(), dump["texts"].size()) << name;
    dump.erase("textBoxes");
    dumps[name] = dump;
  }
  EXPECT_TRUE(testing_support::matchesGoldenFingerprint(
      testing_support::testDataDir() / "scenarios" / (GetParam() + ".json"), dumps));
  int shots = 0;
  for (const auto& entry : fs::directory_iterator(out()))
    shots += entry.path().extension() == ".png";
  expectReadableShots(out(), shots);
}

INSTANTIATE_TEST_SUITE_P(Golden, ScenarioGolden, ::testing::ValuesIn(shippedScenarios()),
                         [](const auto& info) { return testing_support::testName(info.param); });

// The windows the tour's texts are measured at. A window joins once the tour runs there to its
// end (on today's 320x180 landscape stage it stops at "Mall"). The default window is measured
// by the golden's run of the tour, so it is not run again here.
constexpr testing_support::WindowCase kTourWindows[] = {{"Portrait480x800", 480, 800},
                                                        {"Portrait1440x2560", 1440, 2560}};

std::vector<testing_support::WindowCase> tourWindows() {
  std::vector<testing_support::WindowCase> windows;
  for (const testing_support::WindowCase& window : kTourWindows)
    if (window.width != 480 || window.height != 800) windows.push_back(window);
  return windows;
}

class TourContrast : public ScriptedRunTest,
                     public ::testing::WithParamInterface<testing_support::WindowCase> {
protected:
  TourContrast() : ScriptedRunTest(testing_support::currentInstallDir()) {}
};

TEST_P(TourContrast, EveryTextOfEveryShotIsReadable) {
  const testing_support::WindowCase& window = GetParam();
  const auto result = run(testing_support::sourceDir() / "scenarios" / "tour.txt",
                          {"--text-boxes", "--window",
                           std::to_string(window.width) + "x" + std::to_string(window.height)});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(pngSize(out() / "01-nearby.png"),
            (std::pair<std::uint32_t, std::uint32_t>(window.width, window.height)));
  expectReadableShots(out(), 20);
}

INSTANTIATE_TEST_SUITE_P(Windows, TourContrast, ::testing::ValuesIn(tourWindows()),
                         testing_support::WindowCaseName());

// From the bus stop screen into the route of its first service: the boarding stop's
// arrivals, a destination with its distance, fare and the simulator's rain, then cash.
TEST_F(ScriptedRunTest, TheBusRouteScenarioShowsAFareAndTheRain) {
  const auto result = run(testing_support::sourceDir() / "scenarios" / "bus_route.txt");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const auto route = readDump(out() / "bus-route.json");
  EXPECT_EQ(route["screen"], "BusRouteScreen");
  EXPECT_EQ(route["title"], "7");
  ASSERT_TRUE(route["route"]["origin"].is_number()) << route.dump(2);
  const std::size_t origin = route["route"]["origin"].get<std::size_t>();
  ASSERT_LT(origin + 3, route["rows"].size());
  EXPECT_EQ(route["rows"][origin]["SR_BS_CODE"], "08057");
  EXPECT_EQ(route["route"]["destination"], route["rows"].size() - 1);

  const auto chosen = readDump(out() / "bus-route-destination.json");
  EXPECT_EQ(chosen["route"]["destination"], origin + 3);
  const double distance = chosen["rows"][origin + 3]["SR_DISTANCE"].get<double>() -
                          chosen["rows"][origin]["SR_DISTANCE"].get<double>();
  char expected[16];
  std::snprintf(expected, sizeof expected, "%.1fkm", distance);
  EXPECT_EQ(chosen["route"]["distance"], expected);
  EXPECT_EQ(chosen["route"]["payment"], "CARD");
  EXPECT_FALSE(chosen["route"]["fare"].get<std::string>().empty());
  EXPECT_EQ(chosen["route"]["rain"], true);
  // The simulator was asked for the nowcast once, and for the arrivals of 7 alone.
  EXPECT_EQ(simGet("/__sim/requests?path=/nowcast")["count"], 1);

  const auto cash = readDump(out() / "bus-route-cash.json");
  EXPECT_EQ(cash["route"]["payment"], "CASH");
  EXPECT_NE(cash["route"]["fare"], chosen["route"]["fare"]);
  const auto back = readDump(out() / "bus-route-back.json");
  EXPECT_EQ(back["screen"], "BusStopScreen");
}

// The keyboard scenario: no ring before a key; Tab on the header's button, Down on the
// rows; Enter opens the stop, its first service's route and sets the focused stop as the
// destination; the Page keys move the ring with the list; Escape returns twice to the rows
// the rider left.
TEST_F(ScriptedRunTest, TheKeyboardScenarioMakesTheJourneyByKeysAlone) {
  const auto result = run(testing_support::sourceDir() / "scenarios" / "keyboard.txt");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_FALSE(readDump(out() / "keyboard-nearby-no-ring.json").contains("focus"));
  const auto button = readDump(out() / "keyboard-nearby-button.json");
  EXPECT_EQ(button["focus"]["row"], nullptr) << button.dump(2);
  EXPECT_EQ(button["focus"]["box"][1], 0) << "in the header";

  const auto nearby = readDump(out() / "keyboard-nearby.json");
  ASSERT_EQ(nearby["focus"]["row"], 1) << nearby["focus"].dump();
  const std::string code = nearby["rows"][1]["BS_CODE"].get<std::string>();
  const auto stop = readDump(out() / "keyboard-bus-stop.json");
  EXPECT_EQ(stop["screen"], "BusStopScreen");
  EXPECT_EQ(stop["title"], code + "  " + nearby["rows"][1]["BS_NAME"].get<std::string>());
  EXPECT_EQ(stop["focus"]["row"], 0);

  const auto route = readDump(out() / "keyboard-bus-route-destination.json");
  EXPECT_EQ(route["screen"], "BusRouteScreen");
  EXPECT_EQ(route["title"], stop["rows"][0]["SVC_NUM"]);
  ASSERT_TRUE(route["route"]["destination"].is_number()) << route["route"].dump();
  EXPECT_EQ(route["route"]["destination"], route["focus"]["row"]) << "Enter chose the ringed stop";
  EXPECT_GT(route["route"]["destination"], route["route"]["origin"]);
  const auto paged = readDump(out() / "keyboard-bus-route-paged.json");
  EXPECT_GT(paged["focus"]["row"], route["focus"]["row"]);
  EXPECT_EQ(paged["focus"]["box"], route["focus"]["box"]) << "the ring moved with the list";
  EXPECT_EQ(readDump(out() / "keyboard-bus-route-paged-back.json")["focus"], route["focus"]);

  const auto backOnStop = readDump(out() / "keyboard-back-on-bus-stop.json");
  EXPECT_EQ(backOnStop["screen"], "BusStopScreen");
  EXPECT_EQ(backOnStop["focus"], stop["focus"]);
  const auto backOnNearby = readDump(out() / "keyboard-back-on-nearby.json");
  EXPECT_EQ(backOnNearby["screen"], "NearByListScreen");
  EXPECT_EQ(backOnNearby["focus"], nearby["focus"]);
}

// Tapping the first stop on Nearby opens the bus stop screen, whose rows are that stop's
// services, as the simulator (which lists what the app lists) knows them.
TEST_F(ScriptedRunTest, TheFirstStopOnNearbyOpensWithThatStopsServices) {
  const fs::path script = write("stop.txt",
                                "time 2015-06-27T08:05:00+08:00\n"
                                "wait-until \"Near By\"\n"
                                "wait 3\n"
                                "dump nearby\n"
                                "tap 160 180\n"
                                "wait 3\n"
                                "dump stop\n");
  const auto result = run(script);
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const auto nearby =
      nlohmann::json::parse(testing_support::readText(out() / "nearby.json"), nullptr, false);
  ASSERT_TRUE(nearby.is_object());
  ASSERT_GE(nearby["rows"].size(), 2u) << nearby.dump(2);
  const nlohmann::json& first = nearby["rows"][1];
  ASSERT_TRUE(first.is_object() && first.contains("BS_CODE")) << first.dump();
  const std::string code = first["BS_CODE"].get<std::string>();

  const auto stop =
      nlohmann::json::parse(testing_support::readText(out() / "stop.json"), nullptr, false);
  ASSERT_TRUE(stop.is_object());
  EXPECT_EQ(stop["screen"], "BusStopScreen");
  std::set<std::string> shown;
  for (const auto& row : stop["rows"]) {
    if (row.is_object() && row.contains("SVC_NUM")) shown.insert(row["SVC_NUM"].get<std::string>());
  }

  httplib::Client client("127.0.0.1", sim_.port());
  auto reply = client.Get("/ltaodataservice/BusArrival?BusStopID=" + code,
                          httplib::Headers{{"AccountKey", "run-key"}});
  ASSERT_TRUE(reply);
  const auto arrivals = nlohmann::json::parse(reply->body, nullptr, false);
  std::set<std::string> services;
  for (const auto& service : arrivals["Services"]) services.insert(service["ServiceNo"]);
  EXPECT_FALSE(services.empty());
  EXPECT_EQ(shown, services) << stop.dump(2);
}

// The rail scenario: the lists by name and by line, then a journey from Dhoby Ghaut to Outram
// Park with its figures, its other route, the journey cleared and Nearby again.
TEST_F(ScriptedRunTest, TheRailScenarioListsTheStationsAndPlansAJourney) {
  const auto result = run(testing_support::sourceDir() / "scenarios" / "rail.txt");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const auto has = [](const nlohmann::json& dump, const std::string& text) {
    const auto& texts = dump["texts"];
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  };
  const auto byName = readDump(out() / "rail-by-name.json");
  EXPECT_EQ(byName["screen"], "MRTScreen");
  EXPECT_EQ(byName["title"], "MRT/LRT");
  EXPECT_EQ(byName["rows"].size(), 128u);
  const auto byLines = readDump(out() / "rail-by-lines.json");
  EXPECT_EQ(byLines["rows"].size(), 145u);
  ASSERT_FALSE(byLines["rows"].empty());
  EXPECT_EQ(byLines["rows"][0]["STN_CODE"], "CC1/NS24/NE6");

  const auto start = readDump(out() / "rail-start.json");
  EXPECT_EQ(start["screen"], "MRTScreen");
  EXPECT_TRUE(has(start, "Dhoby Ghaut"));
  // Three stops of the North East line: 2.514 km, all of it at the higher fare.
  const auto journey = readDump(out() / "rail-journey.json");
  for (const char* text : {"Outram Park", "2.5 km", "-", "4 mins", "*S$0.94",
                           "* please confirm fares at ticketing office"}) {
    EXPECT_TRUE(has(journey, text)) << text;
  }
  // The other route: four stops to City Hall and on by the East West line, 3.92 km.
  const auto other = readDump(out() / "rail-journey-other.json");
  for (const char* text : {"3.9 km", "1 change", "10 mins", "*S$0.90"}) {
    EXPECT_TRUE(has(other, text)) << text;
  }
  const auto cleared = readDump(out() / "rail-cleared.json");
  EXPECT_FALSE(has(cleared, "*S$0.90"));
  EXPECT_EQ(readDump(out() / "rail-closed.json")["screen"], "NearByListScreen");
}

// What the transport data says of a trip's rides: the stops of every bus direction in order
// (the release's database) and the rail stations with their codes and the links between
// them (the rail data it was built from).
class TripData {
public:
  TripData() {
    auto db = platform::sqlite::Database::open(testing_support::currentDataDir() / "20150627b.db",
                                               platform::sqlite::OpenMode::ReadOnly);
    auto stops = db.prepare(
        "SELECT SR_SVC_NUM, SR_SVC_DIR, SR_BS_CODE FROM BUS_ROUTES ORDER BY SR_SVC_NUM, "
        "SR_SVC_DIR, SR_ROUT_SEQ");
    while (stops.step()) {
      routes_[{stops.column<std::string>(0), stops.column<int>(1)}].push_back(
          stops.column<std::string>(2));
    }
    const fs::path rail = testing_support::sharedDataDir() / "rail";
    for (const auto& cells : rows(rail / "stations.csv")) {
      if (cells.size() < 3) continue;
      stationOf_[cells[1]] = cells[2];
      codesOf_.emplace(cells[2], cells[1]);
    }
    for (const auto& cells : rows(rail / "links.csv")) {
      if (cells.size() < 5 || cells[4] != "in-transit") continue;
      links_.emplace(cells[2], cells[3]);
      links_.emplace(cells[3], cells[2]);
    }
  }

  // The direction calls at FROM and, STOPS stops later, at TO.
  bool busServes(const nlohmann::json& leg) const {
    const auto found = routes_.find({leg["SERVICE"], leg["DIRECTION"]});
    if (found == routes_.end()) return false;
    const std::vector<std::string>& codes = found->second;
    const std::size_t stops = leg["STOPS"];
    for (std::size_t i = 0; i + stops < codes.size(); ++i) {
      if (stops > 0 && codes[i] == leg["FROM"] && codes[i + stops] == leg["TO"]) return true;
    }
    return false;
  }

  // Both stations have a code of the line (or a hub code of none) and the line's links join
  // them in STOPS hops.
  bool railJoins(const nlohmann::json& leg) const {
    const std::string line = leg["SERVICE"];
    const auto onLine = [&](const std::string& code) {
      const std::string prefix = code.substr(0, code.find_first_of("0123456789"));
      return prefix == line || prefix == code;
    };
    const auto codesAt = [&](const std::string& code) {
      std::set<std::string> codes;
      const auto station = stationOf_.find(code);
      if (station == stationOf_.end()) return codes;
      for (auto [it, end] = codesOf_.equal_range(station->second); it != end; ++it) {
        if (onLine(it->second)) codes.insert(it->second);
      }
      return codes;
    };
    std::set<std::string> frontier = codesAt(leg["FROM"]);
    const std::set<std::string> to = codesAt(leg["TO"]);
    const int stops = leg["STOPS"];
    for (int hop = 0; hop < stops; ++hop) {
      std::set<std::string> next;
      for (const std::string& code : frontier) {
        for (auto [it, end] = links_.equal_range(code); it != end; ++it) {
          if (onLine(it->second)) next.insert(it->second);
        }
      }
      frontier = std::move(next);
    }
    return std::any_of(frontier.begin(), frontier.end(),
                       [&](const std::string& code) { return to.count(code) > 0; });
  }

private:
  static std::vector<std::vector<std::string>> rows(const fs::path& file) {
    std::vector<std::vector<std::string>> out;
    std::istringstream lines(testing_support::readText(file));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
      std::vector<std::string> cells;
      std::stringstream cellsOf(line);
      for (std::string cell; std::getline(cellsOf, cell, ',');) cells.push_back(cell);
      out.push_back(std::move(cells));
    }
    return out;
  }

  std::map<std::pair<std::string, int>, std::vector<std::string>> routes_;
  std::map<std::string, std::string> stationOf_;
  std::multimap<std::string, std::string> codesOf_;
  std::multimap<std::string, std::string> links_;
};

class TripScenario : public ScriptedRunTest {
protected:
  TripScenario() : ScriptedRunTest(testing_support::currentInstallDir()) {}
};

// The trip scenario: from Dhoby Ghaut to Jem by its postal code, and from Woodlands North to
// Changi Airport from the rail map's journey. Each shows options, every ride of which the data
// confirms, joined end to end from the trip's start to its end.
TEST_F(TripScenario, ShowsOptionsWhoseEveryLegTheDataConfirms) {
  const auto result = run(testing_support::sourceDir() / "scenarios" / "trip.txt");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const TripData data;
  struct Trip {
    const char* dump;
    const char* from;  // empty: the device's position
    const char* to;
  };
  for (const Trip& trip : {Trip{"trip-jem", "", "608549"}, Trip{"trip-rail", "TE1", "CG2"}}) {
    const auto dump = readDump(out() / (std::string(trip.dump) + ".json"));
    ASSERT_EQ(dump["screen"], "TripScreen") << trip.dump;
    const nlohmann::json& options = dump["trip"]["options"];
    ASSERT_FALSE(options.empty()) << trip.dump << ": " << dump["status"];
    EXPECT_EQ(dump["rows"], options) << trip.dump;
    for (const nlohmann::json& option : options) {
      const nlohmann::json& legs = option["LEGS"];
      ASSERT_FALSE(legs.empty()) << trip.dump;
      EXPECT_EQ(legs.front()["FROM"].get<std::string>().substr(0, 3), trip.from) << trip.dump;
      const std::string end = legs.back()["TO"];
      EXPECT_NE(end.find(trip.to), std::string::npos) << trip.dump << ": ends at " << end;
      for (std::size_t i = 0; i < legs.size(); ++i) {
        const nlohmann::json& leg = legs[i];
        if (leg["MODE"] == "BUS") {
          EXPECT_TRUE(data.busServes(leg)) << trip.dump << ": " << leg;
        } else if (leg["MODE"] == "RAIL") {
          EXPECT_TRUE(data.railJoins(leg)) << trip.dump << ": " << leg;
        } else {
          EXPECT_EQ(leg["MODE"], "WALK") << trip.dump;
          EXPECT_LE(leg["METRES"].get<int>(), 400 * 1.3 + 1) << trip.dump << ": " << leg;
        }
        if (i > 0 && leg["MODE"] != "WALK" && legs[i - 1]["MODE"] != "WALK") {
          // A ride goes on where the one before it ended: the same stop, or the same station.
          const std::string before = legs[i - 1]["TO_NAME"];
          EXPECT_EQ(leg["FROM_NAME"], before) << trip.dump << ": " << leg;
        }
      }
    }
  }
  // The legs of the first option, and Back: the options, then the rail map with the journey.
  const auto legs = readDump(out() / "trip-jem-legs.json");
  EXPECT_EQ(legs["trip"]["shown"], 0);
  EXPECT_EQ(legs["rows"], legs["trip"]["options"][0]["LEGS"]);
  EXPECT_TRUE(readDump(out() / "trip-jem-options-again.json")["trip"]["shown"].is_null());
  const auto map = readDump(out() / "trip-rail-map-again.json");
  EXPECT_EQ(map["screen"], "MRTScreen");
  const auto& texts = map["texts"];
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Changi Airport"), texts.end());
}

}  // namespace

// The web map scenario: from the bus route screen of a service at Dhoby Ghaut, the map button
// opens the web map, a tap on the header closes it, the second opening shows it again and
// Back closes it. Headless, the web view only records, so what is checked is the overlay.
TEST_F(ScriptedRunTest, TheWebMapScenarioOpensAndClosesTheRoutesMap) {
  const auto result = run(testing_support::sourceDir() / "scenarios" / "web_map.txt");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const auto route = readDump(out() / "route.json");
  ASSERT_EQ(route["screen"], "BusRouteScreen") << route.dump(2);
  EXPECT_EQ(route["title"], "7");
  EXPECT_EQ(readDump(out() / "web-map.json")["mapOpen"], true);
  EXPECT_EQ(readDump(out() / "web-map-closed.json")["mapOpen"], false);
  EXPECT_EQ(readDump(out() / "web-map-again.json")["mapOpen"], true);
  const auto back = readDump(out() / "web-map-back.json");
  EXPECT_EQ(back["mapOpen"], false);
  EXPECT_EQ(back["screen"], "BusRouteScreen") << "Back closed the map, not the screen";
  EXPECT_EQ(pngSize(out() / "web-map.png"), (std::pair<std::uint32_t, std::uint32_t>{480, 800}));
}

// The web engine is loaded only when a web map is shown for real: neither the binary nor a
// headless run that opens the map twice brings in GTK or WebKit (the loader lists every
// library it maps, those opened later included).
TEST_F(ScriptedRunTest, AHeadlessRunLoadsNoWebEngine) {
  const auto linked = testing_support::runProgram(
      "/usr/bin/ldd", {(testing_support::buildDir() / "src" / "velombar").string()});
  ASSERT_EQ(linked.exitCode, 0) << linked.output;
  ASSERT_NE(linked.output.find("libSDL2"), std::string::npos) << linked.output;
  const auto result =
      run(testing_support::sourceDir() / "scenarios" / "web_map.txt", {}, {{"LD_DEBUG", "files"}});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  ASSERT_NE(result.output.find("file=libSDL2"), std::string::npos)
      << "the loader's list of files is missing";
  for (const char* library : {"libgtk-3", "libgdk-3", "libwebkit2gtk", "libjavascriptcoregtk"}) {
    EXPECT_EQ(linked.output.find(library), std::string::npos) << library;
    EXPECT_EQ(result.output.find(library), std::string::npos) << library;
  }
  EXPECT_EQ(readDump(out() / "web-map.json")["mapOpen"], true);
}

namespace {

bool hasRow(const nlohmann::json& dump, const char* key, const std::string& value) {
  for (const auto& row : dump["rows"])
    if (row.is_object() && row.value(key, std::string()) == value) return true;
  return false;
}

// The search scenario: each kind of search lands on its results.
TEST_F(ScriptedRunTest, TheSearchScenarioFindsEachKind) {
  const auto result = run(testing_support::sourceDir() / "scenarios" / "search.txt");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const auto keypad = readDump(out() / "search-keypad.json");
  EXPECT_EQ(keypad["screen"], "SearchScreen");
  EXPECT_EQ(keypad["title"], "Search");
  const auto services = readDump(out() / "search-services.json");
  EXPECT_EQ(services["title"], "Bus Routes");
  EXPECT_GE(services["rows"].size(), 2u);
  EXPECT_TRUE(hasRow(services, "SVC_NUM", "7"));
  const auto stops = readDump(out() / "search-stops.json");
  EXPECT_EQ(stops["title"], "Bus Stops");
  EXPECT_TRUE(hasRow(stops, "BS_CODE", "08057"));
  EXPECT_TRUE(hasRow(stops, "BS_CODE", "08058"));
  const auto postal = readDump(out() / "search-postal-code.json");
  EXPECT_EQ(postal["subtitle"], "Singapore 238839");
  EXPECT_TRUE(hasRow(postal, "STN_CODE", "NS24/NE6/CC1"));
  const auto geocoded = readDump(out() / "search-geocoded.json");
  EXPECT_EQ(geocoded["subtitle"], "Singapore 018956");
  EXPECT_FALSE(geocoded["rows"].empty());
  const nlohmann::json asked = simGet("/__sim/requests?path=/geocode/search");
  EXPECT_EQ(asked["count"], 1) << "only the code the table lacks went to the geocoder";
  const auto landmark = readDump(out() / "search-landmark.json");
  EXPECT_EQ(landmark["title"], "Search By Landmark");
  EXPECT_EQ(landmark["subtitle"], "313@Somerset");
  EXPECT_TRUE(hasRow(landmark, "STN_CODE", "NS23"));
}

}  // namespace
