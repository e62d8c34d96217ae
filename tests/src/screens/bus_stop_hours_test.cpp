// First and last buses on the bus stop screen, checked against the raw BusRoutes records of
// the shared data, and the honest states of rows that have no live times.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <tuple>

#include "platform/device/calendar.h"
#include "tests/src/screens/bus_stop_app.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tests/support/record_rows.h"

namespace {

using namespace bus_stop_test;
using nlohmann::json;
using platform::display::Rectangle;

double singaporeAt(int year, int month, int day, int hour, int minute) {
  return platform::singaporeCalendarToMs({year, month, day, hour, minute, 0, 0});
}

// The raw records by (service, direction, stop), in StopSequence order.
using RawKey = std::tuple<std::string, int, std::string>;
const std::map<RawKey, std::vector<json>>& rawRoutes() {
  static const std::map<RawKey, std::vector<json>> routes = [] {
    std::map<RawKey, std::vector<json>> byKey;
    for (json& r : json::parse(testing_support::readText(testing_support::sharedDataDir() /
                                                         "datamall" / "BusRoutes.json"))) {
      byKey[{r["ServiceNo"], r["Direction"], r["BusStopCode"]}].push_back(std::move(r));
    }
    for (auto& [key, records] : byKey) {
      std::sort(records.begin(), records.end(), [](const json& a, const json& b) {
        return a["StopSequence"].get<int>() < b["StopSequence"].get<int>();
      });
    }
    return byKey;
  }();
  return routes;
}

// The time of the day from the raw text, with 00:00-02:59 after the day's 24:00.
int serviceMinute(const std::string& hhmm) {
  const int minute = std::stoi(hhmm.substr(0, 2)) * 60 + std::stoi(hhmm.substr(2));
  return minute < 180 ? minute + 1440 : minute;
}

std::string clockOf(int minute) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", minute % 1440 / 60, minute % 60);
  return text;
}

// What the row of a service with no estimate says, worked out from the raw record alone.
std::vector<std::string> expectedTexts(const json& raw, const char* day, int minute) {
  const std::string first = raw[std::string(day) + "_FirstBus"];
  const std::string last = raw[std::string(day) + "_LastBus"];
  if (first == "-" || last == "-") return {"No service", "today"};
  if (minute < serviceMinute(first)) return {"First bus", clockOf(serviceMinute(first))};
  if (minute > serviceMinute(last)) return {"Last bus left", clockOf(serviceMinute(last))};
  return {};  // in service: the headway shows
}

struct HoursCase {
  const char* name;
  double at;
  const char* day;  // the raw fields' prefix
  int minute;       // of the service day
};

class BusStopHours : public ::testing::TestWithParam<HoursCase> {};

TEST_P(BusStopHours, RowsWithoutEstimateShowWhatTheRawHoursSay) {
  const HoursCase& c = GetParam();
  int checked = 0;
  int saidSomething = 0;
  for (const std::string stop : {"10499", "01012", "75009"}) {
    BusStopApp app(c.at);
    // The service answers with no bus for any service of the stop.
    app.reply(stop, json::array());
    app.openAndLoad(stop);
    ASSERT_TRUE(app.runUntil([&] { return API::instance().SERVICE_HOURS.contains(stop); }));
    app.step(5.5);  // the next redraw
    const json rows =
        testing_support::rowsOf(API::GetBusRoutesAtBusStop(stop).value_or(API::StopServices()));
    for (const json& row : rows) {
      const auto raw = rawRoutes().find(
          {row["SVC_NUM"], row["SVC_DIR"].get<int>(), row["BS_CODE"].get<std::string>()});
      ASSERT_NE(raw, rawRoutes().end()) << row.dump();
      // A stop a direction calls at twice is listed at its first call only.
      const json& record = raw->second.front();
      const std::vector<std::string> expected = expectedTexts(record, c.day, c.minute);
      // Only the rows wholly on the stage.
      std::optional<Rectangle> band = app.rowOf(row["SVC_NUM"]);
      if (!band || band->bottom() > Application::STAGE_HEIGHT) continue;
      // Rows of one number are told apart by their direction's position on the list.
      if (std::count_if(rows.begin(), rows.end(),
                        [&](const json& r) { return r["SVC_NUM"] == row["SVC_NUM"]; }) > 1)
        continue;
      const std::vector<std::string> shown =
          app.textsIn(*band, app.stageWidth() - 60, app.stageWidth());
      if (expected.empty()) {
        // In service: the headway's numbers, no hours text.
        for (const char* words : {"First bus", "Last bus left", "No service"}) {
          EXPECT_EQ(std::count(shown.begin(), shown.end(), words), 0) << stop << " " << row.dump();
        }
      } else {
        EXPECT_EQ(shown, expected) << stop << " " << record.dump();
        ++saidSomething;
      }
      // The reply carried none of the services: the row says so.
      EXPECT_EQ(app.textsIn(*band, app.stageWidth() - 140, app.stageWidth() - 60),
                std::vector<std::string>{"No live times"})
          << stop << " " << row.dump();
      ++checked;
    }
    app.writeScreenshot(testing_support::buildDir() /
                        ("bus_stop_hours_" + std::string(c.name) + "_" + stop + ".png"));
  }
  EXPECT_GE(checked, 10);
  // Each moment was chosen so that some rows are outside their hours.
  EXPECT_GT(saidSomething, 0);
}

INSTANTIATE_TEST_SUITE_P(
    BusStopScreen, BusStopHours,
    ::testing::Values(HoursCase{"weekday_0430", singaporeAt(2024, 9, 19, 4, 30), "WD", 270},
                      HoursCase{"saturday_2350", singaporeAt(2024, 9, 21, 23, 50), "SAT", 1430},
                      HoursCase{"sunday_1200", singaporeAt(2024, 9, 22, 12, 0), "SUN", 720},
                      // Christmas 2024 is a Wednesday, on Sunday hours.
                      HoursCase{"holiday_1200", singaporeAt(2024, 12, 25, 12, 0), "SUN", 720}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BusStopHonestStates, AFailedQueryLeavesTheHeadwayAndSaysNoLiveTimes) {
  BusStopApp app(singaporeAt(2024, 9, 19, 12, 0));
  app.control(bus_stop_test::kStop, {{"mode", "error"}, {"status", 500}});
  BusStopScreen& screen = app.open(bus_stop_test::kStop);
  ASSERT_TRUE(app.runUntil(
      [&] {
        return app.status(bus_stop_test::kStop) == "ERROR" && !BusStopApp::busy(screen) &&
               API::GetBusRoutesAtBusStop(bus_stop_test::kStop).has_value();
      },
      20))
      << app.status(bus_stop_test::kStop);
  app.step(5.5);
  std::optional<Rectangle> band = app.rowOf("12");
  ASSERT_TRUE(band);
  EXPECT_EQ(app.textsIn(*band, app.stageWidth() - 140, app.stageWidth() - 60),
            std::vector<std::string>{"No live times"});
  // At noon service 12 runs: its headway stays in the last slot.
  EXPECT_TRUE(app.runUntil([&] { return !app.slotA(*band).empty(); }, 20))
      << testing::PrintToString(app.textsIn(*band, 0, app.stageWidth()));
  app.writeScreenshot(testing_support::buildDir() / "bus_stop_no_live_times.png");
}

// The brightest channel within the minutes of a row's first slot.
int brightestMinutes(BusStopApp& app, const Rectangle& row) {
  std::optional<platform::Bitmap> picture = app.screenshot();
  if (!picture) return -1;
  int brightest = 0;
  for (double x = app.stageWidth() - 60; x < app.stageWidth() - 30; x += 0.5) {
    for (double y = row.y + 4; y < row.y + 40; y += 0.5) {
      const std::uint32_t c = app.colourAt(*picture, x, y);
      brightest = std::max({brightest, static_cast<int>(c >> 16), static_cast<int>((c >> 8) & 0xFF),
                            static_cast<int>(c & 0xFF)});
    }
  }
  return brightest;
}

TEST(BusStopHonestStates, MinutesOfAReplyOlderThanTwoMinutesAreDimmed) {
  BusStopApp app(singaporeAt(2024, 9, 19, 12, 0));
  json services = json::array();
  for (const std::string& number : kStopServices)
    services.push_back(service(number, bus(app.in(1200)), bus(app.in(1800))));
  app.reply(bus_stop_test::kStop, services);
  app.openAndLoad(bus_stop_test::kStop);
  app.step(5.5);
  std::optional<Rectangle> band = app.rowOf("12");
  ASSERT_TRUE(band);
  const std::vector<std::string> before = app.slotB(*band);
  ASSERT_EQ(before.size(), 1u);
  const int fresh = brightestMinutes(app, *band);
  EXPECT_GT(fresh, 240) << "fresh minutes are white";

  // Every later query fails, so the reply only ages. Its earliest bus is 20 minutes off: the
  // next timed query is 5 minutes away, past the 2 minutes of this wait.
  app.control(bus_stop_test::kStop, {{"mode", "error"}});
  app.passTime(100);
  app.step(5.5);
  EXPECT_GT(brightestMinutes(app, *band), 240) << "under 2 minutes old is not stale yet";
  app.passTime(40);
  app.step(5.5);
  const std::vector<std::string> after = app.slotB(*band);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_LT(std::stoi(after[0]), std::stoi(before[0])) << "still counting down";
  EXPECT_LT(brightestMinutes(app, *band), 230) << "stale minutes are dimmed";
  app.writeScreenshot(testing_support::buildDir() / "bus_stop_stale_minutes.png");
}

}  // namespace
