// Arrivals drawn from the simulator's replies: which bus goes into which slot, passed buses,
// the setting that hides the bus after next, load colours, and replies that give no usable
// time or are broken.

#include <gtest/gtest.h>

#include <filesystem>

#include "Application.h"
#include "core/AppSettings.h"
#include "screens/ScreenTiming.h"
#include "tests/src/screens/bus_stop_app.h"
#include "tests/support/paths.h"

namespace bus_stop_test {
namespace {

using Texts = std::vector<std::string>;

struct SlotCase {
  const char* name;
  double nextSeconds;
  double subsequentSeconds;
  bool hideSubsequent;
  Texts slotB;
  Texts slotA;
  bool busInSlotB;  // the bus icon (no text) in slot B
};

class SlotChoice : public ::testing::TestWithParam<SlotCase> {};

TEST_P(SlotChoice, RowShowsTheBusesInTheirSlots) {
  const SlotCase& c = GetParam();
  BusStopApp app;
  if (c.hideSubsequent) Application::appData["HIDE_SUBSEQUENT"] = true;
  json services = json::array();
  for (const std::string& number : kStopServices) {
    if (number == "12") {
      services.push_back(service(number, bus(app.in(c.nextSeconds)),
                                 bus(app.in(c.subsequentSeconds), "Limited Standing")));
    } else {
      services.push_back(service(number, bus(app.in(1200)), bus(app.in(1800))));
    }
  }
  app.reply(kStop, services);
  app.openAndLoad();

  std::optional<Rectangle> row = app.rowOf("12");
  ASSERT_TRUE(row) << "no row for service 12";
  EXPECT_EQ(app.slotB(*row), c.slotB);
  EXPECT_EQ(app.slotA(*row), c.slotA);

  std::optional<platform::Bitmap> picture = app.screenshot();
  ASSERT_TRUE(picture);
  app.writeScreenshot(testing_support::buildDir() /
                      (std::string("bus_stop_slots_") + c.name + ".png"));
  // Low in the box, below any icon or text: the box colour, or the row behind it.
  const double low = row->y + 78;
  const std::uint32_t b = app.colourAt(*picture, app.stageWidth() - 45, low);
  if (c.busInSlotB || !c.slotB.empty()) {
    EXPECT_EQ(b, 0x608B32u) << std::hex << b;
  } else {
    EXPECT_NE(b, 0x608B32u) << std::hex << b;
    EXPECT_NE(b, 0x961C00u) << std::hex << b;
  }
  // Slot A holds the bus after next (limited standing) when there is a second bus.
  const std::uint32_t a = app.colourAt(*picture, app.stageWidth() - 15, low);
  const bool secondShown = c.busInSlotB || !c.slotB.empty();
  EXPECT_EQ(a, secondShown ? 0x961C00u : (c.nextSeconds < -10 ? 0x961C00u : 0x608B32u))
      << std::hex << a;
}

INSTANTIATE_TEST_SUITE_P(
    BusStopScreen, SlotChoice,
    ::testing::Values(
        // Both buses coming: the next in slot B, the one after it in slot A.
        SlotCase{"both", 320, 740, false, {"5"}, {"12"}, false},
        // The next bus 30 s overdue has gone by: only the bus after it, in slot A.
        SlotCase{"passed", -30, 440, false, {}, {"7"}, false},
        // Next bus under a minute away: its icon, and the bus after it even when hidden.
        SlotCase{"due_hidden", 40, 560, true, {}, {"9"}, true},
        // Hidden, and the next bus 3 minutes away: that bus alone, in slot A.
        SlotCase{"hidden", 200, 560, true, {}, {"3"}, false},
        // 5 s overdue still shows the icon (at half opacity).
        SlotCase{"overdue5", -5, 620, false, {}, {"10"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A bus 11 s overdue has passed and the row moves on to the bus after it; once that one has
// passed too, the record is dropped and the row asks for fresh data within a minute.
TEST(BusStopScreen, PassedBusesLeaveTheRowAndDropTheRecord) {
  BusStopApp app;
  json services = json::array();
  for (const std::string& number : kStopServices) {
    services.push_back(number == "33" ? service(number, bus(app.in(-11)), bus(app.in(130)))
                                      : service(number, bus(app.in(1200)), bus(app.in(1800))));
  }
  app.reply(kStop, services);
  BusStopScreen& screen = app.openAndLoad();
  std::optional<Rectangle> row = app.rowOf("33");
  ASSERT_TRUE(row);
  EXPECT_EQ(app.slotA(*row), Texts{"2"});
  EXPECT_EQ(app.slotB(*row), Texts{});

  // At 2 min 15 s the bus after next is 5 s late: still shown, as the bus icon.
  app.passTime(135);
  row = app.rowOf("33");
  ASSERT_TRUE(row);
  EXPECT_EQ(app.slotA(*row), Texts{});
  EXPECT_TRUE(API::instance().BUS_ARRIVAL_INFO[kStop].service("33"));
  std::optional<platform::Bitmap> picture = app.screenshot();
  ASSERT_TRUE(picture);
  EXPECT_EQ(app.colourAt(*picture, app.stageWidth() - 15, row->y + 80), 0x608B32u);
  // Once it is more than 10 s late the record goes at the next redraw, which comes within one
  // redraw period. A timed query's reply still on its way brings the record back until the
  // redraw it asks for: let it land first.
  app.passTime(12 + screen_timing::kRedrawSeconds);
  ASSERT_TRUE(app.awaitReplies());
  app.frame();
  EXPECT_FALSE(API::instance().BUS_ARRIVAL_INFO[kStop].service("33"));
  std::optional<double> pending = app.pendingSeconds(screen);
  ASSERT_TRUE(pending);
  EXPECT_LE(*pending, 60.0);
}

// A service whose status is anything but "In Operation" shows no buses, and its row is
// dimmed: the number box at 0.8 over the row behind it.
TEST(BusStopScreen, ServiceNotInOperationIsDimmed) {
  BusStopApp app;
  json services = json::array();
  for (const std::string& number : kStopServices) {
    services.push_back(number == "33"
                           ? service(number, bus(app.in(320)), bus(app.in(900)), "Not In Operation")
                           : service(number, bus(app.in(320)), bus(app.in(900))));
  }
  app.reply(kStop, services);
  app.openAndLoad();
  std::optional<Rectangle> dimmed = app.rowOf("33");
  std::optional<Rectangle> plain = app.rowOf("133");
  ASSERT_TRUE(dimmed && plain);
  EXPECT_EQ(app.slotA(*dimmed), Texts{});
  EXPECT_EQ(app.slotB(*dimmed), Texts{});
  EXPECT_EQ(app.slotB(*plain), Texts{"5"});

  std::optional<platform::Bitmap> picture = app.screenshot();
  ASSERT_TRUE(picture);
  app.writeScreenshot(testing_support::buildDir() / "bus_stop_dimmed.png");
  EXPECT_EQ(app.colourAt(*picture, 5, plain->y + 80), 0x8F3EAAu);
  // Row 2 (33) lies on the lighter background 0x292929.
  const std::uint32_t box = app.colourAt(*picture, 5, dimmed->y + 80);
  const auto channel = [](std::uint32_t c, int shift) {
    return static_cast<int>((c >> shift) & 0xFF);
  };
  EXPECT_NEAR(channel(box, 16), 0.8 * 0x8F + 0.2 * 0x29, 3) << std::hex << box;
  EXPECT_NEAR(channel(box, 8), 0.8 * 0x3E + 0.2 * 0x29, 3) << std::hex << box;
  EXPECT_NEAR(channel(box, 0), 0.8 * 0xAA + 0.2 * 0x29, 3) << std::hex << box;
  // The buses of the slots are not drawn: the row's own background shows there.
  const std::uint32_t slot = app.colourAt(*picture, app.stageWidth() - 15, dimmed->y + 80);
  EXPECT_EQ(slot, 0x292929u) << std::hex << slot;
}

// An estimate that holds no date, and a reply without "Date": the rider sees the scheduled
// headway for a service the reply gave no usable time for, and minutes against the phone's
// own clock when only the header is missing.
TEST(BusStopScreen, RepliesWithoutUsableTimes) {
  BusStopApp app;
  json services = json::array();
  for (const std::string& number : kStopServices) {
    if (number == "2")
      services.push_back(service(number, bus("soon"), bus("")));
    else
      services.push_back(service(number, bus(app.in(240)), bus(app.in(900))));
  }
  app.replyBody(kStop, json{{"BusStopID", kStop}, {"Services", services}}.dump(),
                /*noDate=*/true);
  app.openAndLoad();
  ASSERT_TRUE(app.runUntil([&] {
    std::optional<Rectangle> row = app.rowOf("2");
    return row && !app.slotA(*row).empty();
  }));
  std::optional<Rectangle> row = app.rowOf("2");
  ASSERT_TRUE(row);
  // The headway: a number of minutes above the timer, no arrival minutes.
  EXPECT_FALSE(API::instance().BUS_ARRIVAL_INFO[kStop].service("2"));
  std::optional<platform::Bitmap> picture = app.screenshot();
  ASSERT_TRUE(picture);
  EXPECT_EQ(app.colourAt(*picture, app.stageWidth() - 45, row->y + 80), 0x191919u);

  // Without "Date" the device clock stood in: 4 minutes from the device's own now.
  std::optional<Rectangle> other = app.rowOf("12");
  ASSERT_TRUE(other);
  EXPECT_EQ(app.slotB(*other), Texts{"3"});
  EXPECT_EQ(app.slotA(*other), Texts{"14"});
  app.writeScreenshot(testing_support::buildDir() / "bus_stop_no_usable_time.png");
}

// Broken replies change nothing and leave the screen usable: a body cut in half, one that is
// not JSON, one with the wrong types, a server error. A pull-down afterwards still works.
TEST(BusStopScreen, MalformedRepliesLeaveTheScreenUsable) {
  BusStopApp app;
  app.control(kStop, {{"mode", "malformed"}});
  BusStopScreen& screen = app.open();
  ASSERT_TRUE(
      app.runUntil([&] { return app.arrivalRequests() >= 1 && !BusStopApp::busy(screen); }, 20));
  app.step(0.5);
  // The stop's services come from the database, which a loaded machine may answer after the
  // broken reply.
  ASSERT_TRUE(app.runUntil([&] { return app.rowOf("2").has_value(); }, 20)) << "rows are drawn";

  const std::vector<json> faults = {
      {{"mode", "fixed"}, {"body", "<html>gateway</html>"}, {"contentType", "text/html"}},
      {{"mode", "fixed"},
       {"body", json{{"BusStopID", kStop},
                     {"Services", json::array({{{"ServiceNo", 12}, {"NextBus", "x"}}, "junk", 7})}}
                    .dump()}},
      {{"mode", "error"}},
  };
  int requests = app.arrivalRequests();
  for (const json& fault : faults) {
    SCOPED_TRACE(fault.dump());
    app.control(kStop, fault);
    app.step(61);  // a new clock minute, so the pull-down is not refused
    ASSERT_TRUE(app.runUntil([&] { return !BusStopApp::busy(screen); }, 20));
    screen.onGesturePullDownAndRelease();
    EXPECT_TRUE(BusStopApp::busy(screen));
    ASSERT_TRUE(app.runUntil([&] { return !BusStopApp::busy(screen); }, 20));
    EXPECT_GT(app.arrivalRequests(), requests);
    requests = app.arrivalRequests();
    const records::StopArrivals& entry = API::instance().BUS_ARRIVAL_INFO[kStop];
    for (const std::string& number : kStopServices) EXPECT_FALSE(entry.service(number)) << number;
    ASSERT_TRUE(app.rowOf("12"));
  }
  EXPECT_EQ(app.status(), "ERROR");  // the server error

  json services = json::array();
  for (const std::string& number : kStopServices)
    services.push_back(service(number, bus(app.in(400)), bus(app.in(1000))));
  app.reply(kStop, services);
  app.step(61);
  screen.onGesturePullDownAndRelease();
  ASSERT_TRUE(app.runUntil([&] { return app.status() == "SUCCESS"; }, 20));
  app.step(0.5);
  std::optional<Rectangle> row = app.rowOf("133");
  ASSERT_TRUE(row);
  EXPECT_EQ(app.slotA(*row), Texts{"16"});
}

}  // namespace
}  // namespace bus_stop_test
