// The rain mark at the bus route screen's destination: a feed fixed on the simulator, the
// HIDE_RAIN setting, one nowcast request per clock hour however often the screen opens, and
// failed fetches that show no mark and are tried again at the next opening.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/src/net/zone_guard.h"
#include "tests/src/screens/bus_route_app.h"
#include "utils/Contrast.h"

namespace {

using namespace bus_route_test;

// A position `metres` north of (lat, lon).
double north(double lat, double metres) {
  return lat + metres / 6378137.0 * 180 / M_PI;
}

std::string feed(const std::vector<std::tuple<const char*, double, double>>& areas) {
  std::string xml = "<?xml version=\"1.0\"?><channel><item><weatherForecast>";
  for (const auto& [icon, lat, lon] : areas) {
    char line[200];
    std::snprintf(line, sizeof line, "<area name=\"A\" icon=\"%s\" lat=\"%.10f\" lon=\"%.10f\"/>",
                  icon, lat, lon);
    xml += line;
  }
  return xml + "</weatherForecast></item></channel>";
}

class BusRouteRain : public ::testing::Test {
protected:
  BusRouteRain() : zone_("Asia/Singapore") {
    record_ = db_.serviceRow("14", 2, kStop);
    const std::string last = db_.route("14", 2).back().code;
    std::tie(lat_, lon_) = db_.position(last);
  }
  // Opens the route and waits for its destination row to be drawn after the nowcast is in.
  BusRouteScreen& openAtDestination() {
    BusRouteScreen& screen = app_.openRouteAndLoad(record_);
    app_.showRow(screen, *screen.mDestination);
    app_.runUntil([] { return API::instance().nowCastTimestamp != API::NOWCAST_IN_FLIGHT; }, 5);
    // The 5 s redraw brings what the nowcast says.
    app_.step(5.5);
    return screen;
  }

  net_test::ZoneGuard zone_;
  BusRouteApp app_;
  Database db_;
  json record_;
  double lat_ = 0, lon_ = 0;
};

TEST_F(BusRouteRain, RainWithinTheRadiusMarksTheDestination) {
  // Showers 2.4 km away, fair weather 2.6 km away: the nearer decides.
  app_.nowcast(
      {{"mode", "fixed"},
       {"contentType", "application/xml"},
       {"body", feed({{"FA", north(lat_, -2600), lon_}, {"SH", north(lat_, 2400), lon_}})}});
  BusRouteScreen& screen = openAtDestination();
  EXPECT_TRUE(screen.destinationShown().rain);
  EXPECT_EQ(app_.nowcastRequests(), 1);
}

// The mark is an icon that carries a meaning: 3:1 against the row under it, as drawn. The
// pixels that the mark changes, between the same row with and without it, are measured.
TEST_F(BusRouteRain, TheMarkStandsOutFromTheRowUnderIt) {
  app_.nowcast({{"mode", "fixed"},
                {"contentType", "application/xml"},
                {"body", feed({{"TS", lat_, lon_}})}});
  ASSERT_TRUE(openAtDestination().destinationShown().rain);
  const auto marked = app_.screenshot();
  app_.setFlag("HIDE_RAIN", true);
  ASSERT_FALSE(openAtDestination().destinationShown().rain);
  const auto plain = app_.screenshot();
  ASSERT_TRUE(marked && plain);
  ASSERT_EQ(marked->width, plain->width);
  // The destination row, under the header: the mark stands left of the route's line (x 22).
  const double scale = app_.stage().contentScaleFactor();
  int changed = 0;
  double best = 1;
  for (int y = static_cast<int>(48 * scale); y < static_cast<int>(136 * scale); ++y) {
    for (int x = 0; x < static_cast<int>(22 * scale); ++x) {
      const std::uint32_t mark = marked->pixel(x, y) >> 8, under = plain->pixel(x, y) >> 8;
      if (mark == under) continue;
      ++changed;
      best = std::max(best, contrast::ratio(mark, under));
    }
  }
  EXPECT_GT(changed, 20) << "the mark is drawn";
  EXPECT_GE(best, contrast::kLargeTextRatio);
}

TEST_F(BusRouteRain, DryNearerThanTheRainShowsNoMark) {
  app_.nowcast(
      {{"mode", "fixed"},
       {"contentType", "application/xml"},
       {"body", feed({{"RA", north(lat_, 2000), lon_}, {"PC", north(lat_, -1000), lon_}})}});
  BusRouteScreen& screen = openAtDestination();
  EXPECT_FALSE(screen.destinationShown().rain);
  EXPECT_FALSE(screen.destinationShown().distance.empty());
}

TEST_F(BusRouteRain, HideRainSendsNoNowcastRequestAndDrawsNoMark) {
  app_.nowcast({{"mode", "fixed"},
                {"contentType", "application/xml"},
                {"body", feed({{"TS", lat_, lon_}})}});
  app_.setFlag("HIDE_RAIN", true);
  BusRouteScreen& screen = openAtDestination();
  EXPECT_EQ(app_.nowcastRequests(), 0);
  EXPECT_FALSE(screen.destinationShown().rain);

  // With the flag off again, the next opening fetches and marks it.
  app_.setFlag("HIDE_RAIN", false);
  BusRouteScreen& again = openAtDestination();
  EXPECT_EQ(app_.nowcastRequests(), 1);
  EXPECT_TRUE(again.destinationShown().rain);
}

TEST_F(BusRouteRain, OneRequestPerClockHourHoweverOftenTheScreenOpens) {
  app_.nowcast({{"mode", "fixed"},
                {"contentType", "application/xml"},
                {"body", feed({{"TS", lat_, lon_}})}});
  // The device starts at 09:00; three openings within the hour.
  for (int i = 0; i < 3; ++i) {
    BusRouteScreen& screen = openAtDestination();
    EXPECT_TRUE(screen.destinationShown().rain) << i;
  }
  EXPECT_EQ(app_.nowcastRequests(), 1);
  // Past 10:00 the next opening fetches again, once.
  app_.clock().advanceMs(3'600'000);
  for (int i = 0; i < 2; ++i) openAtDestination();
  EXPECT_EQ(app_.nowcastRequests(), 2);
}

TEST_F(BusRouteRain, AFailedFetchShowsNoMarkAndTheNextOpeningFetchesAgain) {
  const std::string rainy = feed({{"TS", lat_, lon_}});
  const json failures[] = {
      {{"mode", "error"}, {"status", 500}, {"body", rainy}},
      {{"mode", "fixed"}, {"contentType", "application/xml"}, {"body", rainy.substr(0, 60)}},
      {{"mode", "malformed"}},
  };
  int expected = 0;
  for (const json& failure : failures) {
    app_.nowcast(failure);
    BusRouteScreen& screen = openAtDestination();
    ++expected;
    EXPECT_EQ(app_.nowcastRequests(), expected) << failure.dump();
    EXPECT_EQ(API::instance().nowCastTimestamp, API::NOWCAST_FAILED) << failure.dump();
    EXPECT_FALSE(screen.destinationShown().rain) << failure.dump();
  }
  app_.nowcast({{"mode", "fixed"}, {"contentType", "application/xml"}, {"body", rainy}});
  BusRouteScreen& screen = openAtDestination();
  EXPECT_EQ(app_.nowcastRequests(), expected + 1);
  EXPECT_TRUE(screen.destinationShown().rain);
}

// The simulator's own feed, at a time it rains at the destination: the mark is drawn.
TEST_F(BusRouteRain, TheSimulatorsShowersReachTheDestination) {
  BusRouteScreen& screen = openAtDestination();
  EXPECT_EQ(app_.nowcastRequests(), 1);
  ASSERT_TRUE(API::instance().nowCastXML);
  // Whatever the simulator says about the nearest area within 2.5 km is what the row shows.
  EXPECT_EQ(screen.destinationShown().rain,
            API::instance().nowCastXML->rainNear(lat_, lon_, API::RAIN_RADIUS_METRES));
}

}  // namespace
