// Journeys planned on the rail map through the app: a start from a station row, an end
// tapped on the map, the route drawn and the results bar, with the figures worked out from
// the rail data (haversine distances, 45 km/h on the MRT and 25 km/h on the LRT lines, half
// a minute a stop) and the fare tables; stepping through the routes found, re-centring,
// clearing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Application.h"
#include "display/JourneyBar.h"
#include "display/MRTRoutes.h"
#include "platform/device/calendar.h"
#include "platform/display/text_field.h"
#include "platform/host/frame_loop.h"
#include "tests/src/screens/rail_app.h"
#include "tests/support/paths.h"
#include "tests/support/shot_contrast.h"

namespace rail_screen_test {
namespace {

using Route = std::vector<std::string>;

class RailJourney : public testing::Test {
protected:
  explicit RailJourney(const nearby_test::NearbySetup& setup = {}) : app_(setup) {
    EXPECT_TRUE(app_.waitForList());
    EXPECT_TRUE(app_.openByRing());
  }
  MRTMap& map() { return *app_.rail()->mMRTMap; }
  std::string cell(const char* name) { return map().journeyBar().cell(name).text(); }
  bool shown(const char* name) {
    auto* part = map().journeyBar().childByName(name);
    return part && app_.isShown(*part);
  }

  // Taps the station's row in the list: the map opens with it as the start.
  void startAt(const std::string& name) {
    const std::vector<MRTScreen::Row>& rows = app_.rail()->rows();
    int index = -1;
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].STN_NAME == name) index = static_cast<int>(i);
    ASSERT_GE(index, 0) << name;
    app_.rail()->scrollToIndex(index);
    app_.step(0.1);
    app_.tap({160, 48 + 44});
    app_.step(0.5);
    ASSERT_TRUE(app_.mapVisible());
  }
  // Taps a station's group on the map, brought into view first when it is not.
  void tapStation(const std::string& fullCode) {
    platform::display::Sprite* group = map().stationGroup(fullCode);
    ASSERT_NE(group, nullptr) << fullCode;
    auto centre = app_.centreOf(*group);
    if (centre.x < 20 || centre.x > 300 || centre.y < 160 || centre.y > 460) {
      map().moveTo(fullCode);
      app_.step(0.1);
      centre = app_.centreOf(*group);
    }
    app_.tap(centre);
    app_.step(0.1);
  }

  RailApp app_;
};

TEST_F(RailJourney, AStartThenAnEndShowTheRouteAndTheResults) {
  startAt("Dhoby Ghaut");
  EXPECT_EQ(map().start(), std::optional<std::string>("NS24/NE6/CC1"));
  EXPECT_TRUE(shown("INFO_BG"));
  EXPECT_FALSE(shown("RESULTS_BG"));
  EXPECT_EQ(cell("START_LABEL"), "Dhoby Ghaut");
  ASSERT_NE(map().mPathLayer->childByName("START"), nullptr);

  tapStation("NS22");
  EXPECT_EQ(map().end(), std::optional<std::string>("NS22"));
  EXPECT_EQ(map().path(), (Route{"NS24", "NS23", "NS22"}));
  EXPECT_TRUE(shown("RESULTS_BG"));
  EXPECT_TRUE(shown("END_STATION"));
  EXPECT_TRUE(shown("NOTICE"));
  EXPECT_FALSE(shown("NO_ROUTE"));
  EXPECT_EQ(cell("END_LABEL"), "Orchard");
  EXPECT_EQ(cell("DISTANCE"), "1.7 km");
  EXPECT_EQ(cell("TRANSFER"), "-");
  EXPECT_EQ(cell("TIME"), "3 mins");
  EXPECT_EQ(cell("FARE"), "*S$0.79");
  EXPECT_NE(map().mPathLayer->childByName("START"), nullptr);
  EXPECT_NE(map().mPathLayer->childByName("END"), nullptr);
  EXPECT_TRUE(map().mModalLayer && map().mModalLayer->visible());
}

// The arrow from the start to the end says which way the journey goes: an icon with a
// meaning, 3:1 against the bar under it, as drawn.
TEST_F(RailJourney, TheBarsArrowStandsOutFromTheBar) {
  startAt("Dhoby Ghaut");
  tapStation("NS22");
  platform::display::DisplayObject* arrow = map().journeyBar().childByName("ARROW");
  ASSERT_NE(arrow, nullptr);
  ASSERT_TRUE(app_.isShown(*arrow));
  const platform::display::Rectangle box = arrow->boundsIn(&app_.stage());
  const auto shot = app_.screenshot();
  ASSERT_TRUE(shot);
  const auto measured = testing_support::measureTextContrast(
      *shot, {{"scale", app_.stage().contentScaleFactor()},
              {"boxes",
               {{{"text", "arrow"},
                 {"x", box.x},
                 {"y", box.y},
                 {"width", box.width},
                 {"height", box.height},
                 {"size", testing_support::kLargeTextPoints}}}}});
  ASSERT_EQ(measured.size(), 1u);
  EXPECT_GE(measured[0].ratio, 3.0)
      << std::hex << measured[0].ink << " on " << measured[0].background;
}

TEST_F(RailJourney, AResizedStageLaysTheBarAndTheVeilOutAgain) {
  startAt("Dhoby Ghaut");
  tapStation("NS22");
  // 720 x 960 pixels: a 360 x 480 stage at scale 2.
  app_.frameLoop().drawableResized(720, 960);
  app_.step(0.1);
  ASSERT_EQ(Application::STAGE_WIDTH, 360);
  const auto bounds = [&](const char* name) {
    platform::display::DisplayObject* part = map().journeyBar().childByName(name);
    EXPECT_NE(part, nullptr) << name;
    return part ? part->boundsIn(nullptr) : platform::display::Rectangle{};
  };
  EXPECT_DOUBLE_EQ(bounds("INFO_BG").right(), 360);
  EXPECT_DOUBLE_EQ(bounds("RESULTS_BG").right(), 360);
  EXPECT_DOUBLE_EQ(bounds("END_STATION").right(), 356) << "the end's codes at the new right";
  EXPECT_DOUBLE_EQ(map().journeyBar().cell("END_LABEL").boundsIn(nullptr).right(), 356);
  EXPECT_DOUBLE_EQ(map().journeyBar().cell("FARE").boundsIn(nullptr).x, 270);
  EXPECT_EQ(cell("FARE"), "*S$0.79") << "what it shows is kept";
  ASSERT_TRUE(map().mModalLayer);
  EXPECT_DOUBLE_EQ(map().mModalLayer->boundsIn(nullptr).right(), 360);
}

struct Journey {
  const char* name;
  const char* startName;
  const char* end;
  const char* route;
  const char* distance;
  const char* transfer;
  const char* time;
  const char* fare;
};

// The figures: Paya Lebar's fastest ride changes at City Hall (11.8 min) but with 3 minutes
// for the change the Circle line's 12.7 minutes win, 6.51 km at the higher fare: 135.
// Buona Vista: 8.75 km, 2.51 of them on the North East line: 133 + 94 - 79 = 148; 15.7 minutes
// and a change. Bukit Panjang: round the light rail to Choa Chu Kang, 4.02 km, 11.1 minutes
// and a change. Sengkang: into its east loop, 1.74 km at 25 km/h, 5.7 minutes.
const Journey kJourneys[] = {
    {"ChangeOrNot", "Paya Lebar", "NS24/NE6/CC1", "CC9,CC8,CC7,CC6,CC5,CC4,CC3,CC2,CC1", "6.5 km",
     "-", "12 mins", "*S$1.35"},
    {"PartlyAtTheHigherFare", "Buona Vista", "NS24/NE6/CC1",
     "EW21,EW20,EW19,EW18,EW17,EW16,NE3,NE4,NE5,NE6", "8.8 km", "1 change", "18 mins", "*S$1.48"},
    {"BukitPanjangToTheNorthSouthLine", "Bukit Panjang", "NS5", "BP6,BP5,BP4,BP3,BP2,BP1,NS4,NS5",
     "4.0 km", "1 change", "14 mins", "*S$0.90"},
    {"SengkangEastLoop", "Sengkang", "SE3", "STC,SE1,SE2,SE3", "1.7 km", "-", "5 mins", "*S$0.79"},
};

class RailJourneys : public RailJourney, public testing::WithParamInterface<Journey> {};

TEST_P(RailJourneys, ShowTheRouteAndFiguresWorkedOutFromTheData) {
  const Journey& j = GetParam();
  startAt(j.startName);
  tapStation(j.end);
  EXPECT_EQ(MRTRoutes::join(map().path()), j.route);
  EXPECT_EQ(cell("START_LABEL"), j.startName);
  EXPECT_EQ(cell("DISTANCE"), j.distance);
  EXPECT_EQ(cell("TRANSFER"), j.transfer);
  EXPECT_EQ(cell("TIME"), j.time);
  EXPECT_EQ(cell("FARE"), j.fare);
}

INSTANTIATE_TEST_SUITE_P(Data, RailJourneys, testing::ValuesIn(kJourneys),
                         [](const auto& info) { return std::string(info.param.name); });

// On a day of the later revisions: one table for every line, over the shortest path by
// distance, which is the distance shown; the early table before 07:45 on a working weekday.
class RailJourneyOnLaterDays : public RailJourney {
protected:
  // Monday 4 Jan 2027 in Singapore.
  static nearby_test::NearbySetup mondayAt(int hour, int minute) {
    nearby_test::NearbySetup setup;
    setup.startMs = platform::singaporeCalendarToMs({2027, 1, 4, hour, minute});
    return setup;
  }
  RailJourneyOnLaterDays() : RailJourney(mondayAt(9, 0)) {}
};

TEST_F(RailJourneyOnLaterDays, TheFareIsTheDayTableOverTheShortestPath) {
  startAt("Buona Vista");
  tapStation("NS24/NE6/CC1");
  EXPECT_EQ(MRTRoutes::join(map().path()), "EW21,EW20,EW19,EW18,EW17,EW16,NE3,NE4,NE5,NE6");
  EXPECT_EQ(cell("DISTANCE"), "8.8 km");
  EXPECT_EQ(cell("FARE"), "*S$1.95");
}

class RailJourneyEarly : public RailJourney {
protected:
  RailJourneyEarly() : RailJourney(earlySetup()) {}
  static nearby_test::NearbySetup earlySetup() {
    nearby_test::NearbySetup setup;
    setup.startMs = platform::singaporeCalendarToMs({2027, 1, 4, 7, 30});
    return setup;
  }
};

TEST_F(RailJourneyEarly, AWeekdayTapInBefore0745TakesTheEarlyTable) {
  startAt("Buona Vista");
  tapStation("NS24/NE6/CC1");
  EXPECT_EQ(cell("FARE"), "*S$1.45");
}

// The release's own network (the Downtown Line's later stages, the Thomson-East Coast Line)
// on Monday 4 Jan 2027: distances are the shortest paths by distance, worked out by hand from
// the rail lists (haversine over each link), and the fares the 26 Dec 2026 table's.
class RailJourneyOnTodaysNetwork : public RailJourney {
protected:
  RailJourneyOnTodaysNetwork() : RailJourney(todaysNetwork()) {}
  static nearby_test::NearbySetup todaysNetwork() {
    nearby_test::NearbySetup setup;
    setup.installDir = testing_support::currentInstallDir();
    setup.startMs = platform::singaporeCalendarToMs({2027, 1, 4, 9, 0});
    return setup;
  }
};

TEST_F(RailJourneyOnTodaysNetwork, AcrossTheDowntownLineSecondStage) {
  startAt("Beauty World");
  tapStation("EW12/DT14");
  // DT5 to DT14 along the line, 10.30 km: the band 10.3 - 11.2 km.
  EXPECT_EQ(MRTRoutes::join(map().path()), "DT5,DT6,DT7,DT8,DT9,DT10,DT11,DT12,DT13,DT14");
  EXPECT_EQ(cell("DISTANCE"), "10.3 km");
  EXPECT_EQ(cell("FARE"), "*S$2.03");
}

TEST_F(RailJourneyOnTodaysNetwork, TheThomsonEastCoastLineEndToEnd) {
  startAt("Woodlands North");
  tapStation("TE22");
  // The shortest path by distance changes at Stevens and Dhoby Ghaut: 25.54 km, the band
  // 25.3 - 26.2 km.
  EXPECT_EQ(map().path().front(), "TE1");
  EXPECT_EQ(map().path().back(), "TE22");
  EXPECT_EQ(cell("DISTANCE"), "25.5 km");
  EXPECT_EQ(cell("FARE"), "*S$2.55");
  std::printf("TE1 - TE22: %s, %s, %s\n", MRTRoutes::join(map().path()).c_str(),
              cell("TIME").c_str(), cell("TRANSFER").c_str());
}

TEST_F(RailJourney, TheResultsRowStepsThroughTheRoutesAndBackToTheFirst) {
  startAt("Buona Vista");
  tapStation("NS24/NE6/CC1");
  ASSERT_TRUE(map().paths().has_value());
  const std::vector<std::string> paths = *map().paths();
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(MRTRoutes::join(map().path()), paths[0]);
  for (const std::string& expected : {paths[1], paths[2], paths[0]}) {
    app_.tap({160, 48 + 64});
    app_.step(0.1);
    EXPECT_EQ(MRTRoutes::join(map().path()), expected);
    EXPECT_TRUE(map().end().has_value()) << "the journey stays";
    // Every route drawn stands over the veil, not under it.
    ASSERT_TRUE(map().mModalLayer && map().mModalLayer->visible());
    EXPECT_EQ(map().childIndex(map().mModalLayer.get()) + 1,
              map().childIndex(map().mPathLayer.get()));
  }
  // The Circle line all the way: 22.4 km at the higher fare, no change.
  app_.tap({160, 48 + 64});
  app_.tap({160, 48 + 64});
  app_.step(0.1);
  EXPECT_EQ(map().path().front(), "CC22");
  EXPECT_EQ(cell("TRANSFER"), "-");
  EXPECT_EQ(cell("DISTANCE"), "22.4 km");
  EXPECT_EQ(cell("FARE"), "*S$2.11");
}

TEST_F(RailJourney, TheUpperBarCentresTheMapOnTheStartOrTheEnd) {
  startAt("Dhoby Ghaut");
  tapStation("EW16/NE3");
  app_.step(3);  // the pan along the route has ended at Outram Park
  // Where centring puts the map: unchanged by centring there once more at once.
  const auto expectCentredOn = [&](const std::string& station) {
    const double x = map().mMapLayer->x(), y = map().mMapLayer->y();
    map().moveTo(station);
    EXPECT_NEAR(map().mMapLayer->x(), x, 0.01) << station;
    EXPECT_NEAR(map().mMapLayer->y(), y, 0.01) << station;
    EXPECT_DOUBLE_EQ(map().mPathLayer->x(), map().mMapLayer->x());
  };
  app_.tap({40, 48 + 20});
  app_.step(0.5);
  expectCentredOn("NS24/NE6/CC1");
  const double startX = map().mMapLayer->x();
  app_.tap({280, 48 + 20});
  app_.step(0.5);
  expectCentredOn("EW16/NE3");
  EXPECT_NE(map().mMapLayer->x(), startX);
  EXPECT_TRUE(map().end().has_value());
}

TEST_F(RailJourney, ATapStopsThePanningTheNextClearsAndAThirdStartsAgain) {
  startAt("Dhoby Ghaut");
  tapStation("EW16/NE3");
  app_.step(0.5);  // panning along the route
  app_.tap({160, 400});
  const double x = map().mMapLayer->x();
  app_.step(2);
  EXPECT_DOUBLE_EQ(map().mMapLayer->x(), x) << "the panning stopped";
  EXPECT_TRUE(map().end().has_value()) << "the journey stays";

  app_.tap({160, 400});
  app_.step(0.1);
  EXPECT_FALSE(map().start().has_value());
  EXPECT_FALSE(map().end().has_value());
  EXPECT_FALSE(map().paths().has_value());
  EXPECT_TRUE(map().path().empty());
  EXPECT_FALSE(shown("INFO_BG"));
  EXPECT_EQ(map().mPathLayer->childByName("START"), nullptr);
  EXPECT_EQ(cell("DISTANCE"), "");

  tapStation("NS24/NE6/CC1");
  EXPECT_EQ(map().start(), std::optional<std::string>("NS24/NE6/CC1"));
  EXPECT_TRUE(shown("INFO_BG"));
  // With only a start, a tap beside the stations does nothing, and the start again clears.
  app_.tap({5, 500});
  app_.step(0.1);
  EXPECT_TRUE(map().start().has_value());
  tapStation("NS24/NE6/CC1");
  EXPECT_FALSE(map().start().has_value());
}

TEST_F(RailJourney, ClosingTheMapKeepsNothingForTheNextOpening) {
  startAt("Dhoby Ghaut");
  tapStation("NS22");
  ASSERT_TRUE(map().end().has_value());
  app_.tap(*app_.find("settings"));
  app_.step(0.2);
  EXPECT_FALSE(app_.mapVisible());
  startAt("Bugis");
  EXPECT_EQ(map().start(), std::optional<std::string>("EW12/DT14"));
  EXPECT_FALSE(map().end().has_value());
  EXPECT_TRUE(map().path().empty());
  EXPECT_EQ(cell("END_LABEL"), "");
}

TEST_F(RailJourney, TheBarSaysSoWhenNoRouteJoinsTheStations) {
  startAt("Dhoby Ghaut");
  JourneyBar& bar = map().journeyBar();
  bar.showStart("Dhoby Ghaut", "NS24/NE6/CC1");
  bar.showEnd("Nowhere", "XX1");
  bar.showNoRoute();
  EXPECT_TRUE(app_.isShown(*bar.childByName("NO_ROUTE")));
  EXPECT_EQ(bar.cell("NO_ROUTE").text(), JourneyBar::NO_ROUTE_TEXT);
  EXPECT_FALSE(app_.isShown(*bar.childByName("NOTICE")));
  EXPECT_EQ(bar.cell("FARE").text(), "");
}

}  // namespace
}  // namespace rail_screen_test
