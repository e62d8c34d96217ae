// The trip screen through the app: "Trip from here" on a stop's row and on a postal code's
// results, the options and their legs with Back, a bus leg's bookmark and route screen, what
// the screen says when no trip comes, and the rail map's journey made a trip. The planner is a
// stand-in that records what it was asked and answers a fixed trip, so that what is checked
// is what the screen does with an answer; the planner itself is tested on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/Bookmarks.h"
#include "display/JourneyBar.h"
#include "display/MRTMap.h"
#include "net/API.h"
#include "platform/display/shown_text.h"
#include "screens/BusRouteScreen.h"
#include "screens/MRTScreen.h"
#include "screens/SearchScreen.h"
#include "screens/TripScreen.h"
#include "tests/src/screens/rail_app.h"
#include "tests/src/screens/search_app.h"
#include "tests/support/window_sizes.h"

namespace trip_screen_test {
namespace {

// A postal code's place, as search hands it to the trip screen.
const records::Trip kPlazaSingapura{.TO = records::TripEnd{.CODE = "238839",
                                                           .NAME = "Plaza Singapura",
                                                           .LATITUDE = 1.30074770963916,
                                                           .LONGITUDE = 103.845047573431}};

using nlohmann::json;

// Row `index` of the trip screen as an option or a leg; null when it is the other kind.
const trip_records::Option* optionRow(const TripScreen& screen, std::size_t index) {
  return std::get_if<trip_records::Option>(&screen.rows().at(index));
}
const trip_records::Leg* legRow(const TripScreen& screen, std::size_t index) {
  return std::get_if<trip_records::Leg>(&screen.rows().at(index));
}

// Bus 7 calls at 08057 (Dhoby Ghaut Stn) in its second direction; four stops on it reaches
// the stop of the second leg's end.
struct Stand {
  std::vector<TripQuery> asked;
  TripResult answer;
};

TripLeg walkLeg(std::string from, std::string to, double km, double minutes) {
  TripLeg leg;
  leg.mode = TripMode::WALK;
  leg.fromCode = std::move(from);
  leg.toCode = std::move(to);
  leg.km = km;
  leg.minutes = minutes;
  return leg;
}

TripLeg busLeg(const std::string& service, int direction, std::string from, std::string to,
               int stops) {
  TripLeg leg;
  leg.mode = TripMode::BUS;
  leg.service = service;
  leg.direction = direction;
  leg.fromCode = std::move(from);
  leg.toCode = std::move(to);
  leg.fromName = "Dhoby Ghaut Stn";
  leg.toName = "Opp Plaza Sing";
  leg.stops = stops;
  leg.waitMinutes = 4.4;
  leg.minutes = 8.2;
  return leg;
}

TripResult fixedTrip() {
  TripResult result;
  TripOption bus;
  bus.legs = {walkLeg("", "08057", 0.12, 1.6), busLeg("7", 2, "08057", "08031", 3),
              walkLeg("08031", "238839", 0.2, 2.7)};
  bus.totalMinutes = 17.4;
  bus.leaveInMinutes = 2.6;
  bus.transfers = 0;
  bus.fareCents = 92;
  TripOption rail;
  TripLeg ride;
  ride.mode = TripMode::RAIL;
  ride.service = "NE";
  ride.fromCode = "NE6";
  ride.toCode = "NE7";
  ride.fromName = "Dhoby Ghaut";
  ride.toName = "Little India";
  ride.stops = 1;
  ride.minutes = 2;
  rail.legs = {walkLeg("", "NE6", 0.1, 1.4), ride, walkLeg("NE7", "238839", 0.35, 5.7)};
  rail.totalMinutes = 21;
  rail.leaveInMinutes = 0.2;
  rail.transfers = 1;
  result.options = {bus, rail};
  return result;
}

// The screen made once, shown without a trip and left for `shown` again, so that its planner
// can be replaced before it plans.
TripScreen& tripScreenOf(testing_support::AppDriver& driver, Stand& stand,
                         const ScreenClass& shown) {
  Application& app = driver.app();
  if (!app.getScreen(TripScreen::screenClass())) {
    app.setScreen(TripScreen::screenClass());
    driver.step(0.1);
    app.setScreen(shown);
    driver.step(0.1);
  }
  auto* trip = dynamic_cast<TripScreen*>(app.getScreen(TripScreen::screenClass()));
  trip->usePlanner([&stand](const TripQuery& query) {
    stand.asked.push_back(query);
    return stand.answer;
  });
  return *trip;
}

bool showsText(const testing_support::AppDriver& driver, const std::string& text) {
  const std::vector<std::string> texts = driver.shownTexts();
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class TripFromSearch : public testing::Test {
protected:
  TripFromSearch() { stand_.answer = fixedTrip(); }
  TripScreen& trip() { return tripScreenOf(app_, stand_, SearchScreen::screenClass()); }
  bool tripActive() { return app_.activeScreen() == &trip(); }
  // Lets the stop records and the services of every listed stop arrive.
  void waitForStops() {
    ASSERT_TRUE(app_.runUntil([&] {
      for (const search_test::Row& row : app_.rows()) {
        const records::Stop* stop = search_test::stopOf(row);
        if (stop && !API::instance().BUS_STOP_INFO.contains(stop->BS_CODE)) return false;
      }
      return true;
    }));
    app_.settleAll(0.3);
  }

  search_test::SearchApp app_;
  Stand stand_;
};

TEST_F(TripFromSearch, AStopRowsTripMarkPlansFromTheDeviceToThatStop) {
  trip();
  app_.searchFor("0805");
  ASSERT_FALSE(app_.rows().empty());
  waitForStops();
  ASSERT_TRUE(search_test::stopOf(app_.rows()[0]));
  const std::string code = search_test::stopOf(app_.rows()[0])->BS_CODE;
  // The mark at the row's right end, between its name and its service boxes.
  app_.tap({320 - 24, 48 + 42});
  app_.settleAll(0.5);
  ASSERT_TRUE(tripActive());
  ASSERT_EQ(stand_.asked.size(), 1u);
  const TripQuery& query = stand_.asked.front();
  const std::vector<json> stop = search_test::readDatabase(
      "SELECT LATITUDE, LONGITUDE FROM BUS_STOPS WHERE BS_CODE = ?1", json::array({code}));
  ASSERT_EQ(stop.size(), 1u);
  EXPECT_EQ(query.to.code, code);
  EXPECT_DOUBLE_EQ(query.to.latitude, stop[0]["LATITUDE"].get<double>());
  EXPECT_DOUBLE_EQ(query.to.longitude, stop[0]["LONGITUDE"].get<double>());
  EXPECT_TRUE(query.from.code.empty());
  EXPECT_DOUBLE_EQ(query.from.latitude, Location::Latitude());
  EXPECT_DOUBLE_EQ(query.from.longitude, Location::Longitude());
  EXPECT_DOUBLE_EQ(query.departMs, trip().plannedAt());
  EXPECT_EQ(trip().subtitle(), "From your position");

  // The rest of the row still opens the stop.
  app_.back();
  app_.settleAll(0.5);
  ASSERT_TRUE(app_.searchActive());
  app_.tap({120, app_.search()->scrollY() + 42});
  app_.settleAll(0.5);
  EXPECT_EQ(app_.activeScreen()->name(), "screens::BusStopScreen");
}

TEST_F(TripFromSearch, ThePostalCodesHeaderButtonPlansToThatPlace) {
  trip();
  app_.searchFor("0805");
  platform::display::DisplayObject* button = app_.findAny(SearchScreen::kTripButtonName);
  ASSERT_NE(button, nullptr);
  // A stop code search has no one place to go to.
  EXPECT_FALSE(app_.isShown(*button));

  app_.back();
  app_.searchFor("238839");
  ASSERT_FALSE(app_.rows().empty());
  ASSERT_TRUE(app_.isShown(*button));
  // The title keeps clear of the button.
  const auto title = app_.textBounds("Search By Postal Code");
  ASSERT_TRUE(title.has_value());
  EXPECT_LE(title->right(), button->boundsIn(nullptr).x);
  app_.tap(*button);
  app_.settleAll(0.5);
  ASSERT_TRUE(tripActive());
  ASSERT_EQ(stand_.asked.size(), 1u);
  const std::vector<json> place = search_test::readDatabase(
      "SELECT LATITUDE, LONGITUDE FROM POSTCODES WHERE POSTCODE = '238839'");
  ASSERT_EQ(place.size(), 1u);
  EXPECT_DOUBLE_EQ(stand_.asked[0].to.latitude, place[0]["LATITUDE"].get<double>());
  EXPECT_DOUBLE_EQ(stand_.asked[0].to.longitude, place[0]["LONGITUDE"].get<double>());
  EXPECT_EQ(trip().title(), "To Singapore 238839");

  // Back on search, the panel brought back hides the button with the results.
  app_.back();
  app_.settleAll(0.5);
  ASSERT_TRUE(app_.searchActive());
  EXPECT_TRUE(app_.isShown(*button));
  app_.back();
  app_.settleAll(0.5);
  EXPECT_FALSE(app_.isShown(*button));
}

class TripLists : public TripFromSearch {
protected:
  // The trip to 238839's position, opened as the search screen opens it.
  void open() {
    trip();
    app_.app().setScreen(
        TripScreen::screenClass(), Screen::TRANSIT_SLIDE_FROM_RIGHT,
        ScreenParams{.DATA = kPlazaSingapura, .HISTORY = SearchScreen::screenClass()});
    app_.settleAll(0.5);
  }
};

TEST_F(TripLists, OptionsShowTheirFiguresAndOpenTheirLegsAndBackClosesThemFirst) {
  open();
  ASSERT_TRUE(tripActive());
  ASSERT_EQ(trip().rows().size(), 2u);
  EXPECT_FALSE(trip().shownOption().has_value());
  // Minutes and fares as whole figures, rounded to the nearest.
  ASSERT_TRUE(optionRow(trip(), 0));
  ASSERT_TRUE(optionRow(trip(), 1));
  EXPECT_EQ(optionRow(trip(), 0)->MINUTES, 17);
  EXPECT_EQ(optionRow(trip(), 0)->LEAVE_IN, 3);
  EXPECT_EQ(optionRow(trip(), 0)->FARE, 92);
  EXPECT_FALSE(optionRow(trip(), 1)->FARE);
  for (const char* text : {"17", "Leave in 3 min", "S$0.92", "No transfer", "21", "Leave now"}) {
    EXPECT_TRUE(showsText(app_, text)) << text;
  }
  EXPECT_EQ(trip().title(), "To Plaza Singapura");

  app_.tap({200, 48 + 88 + 44});
  app_.step(0.2);
  ASSERT_EQ(trip().shownOption(), std::optional<std::size_t>(1));
  ASSERT_EQ(trip().rows().size(), 3u);
  ASSERT_TRUE(legRow(trip(), 1));
  EXPECT_EQ(legRow(trip(), 1)->MODE, "RAIL");
  EXPECT_EQ(legRow(trip(), 1)->SERVICE, "NE");
  EXPECT_EQ(trip().title(), "Option 2: 21 min");
  for (const char* text : {"Little India", "1 stop, 2 min", "Walk 350 m, 6 min"}) {
    EXPECT_TRUE(showsText(app_, text)) << text;
  }

  // Back: the options; again: where the trip was asked from. A right swipe does the same.
  app_.back();
  app_.step(0.2);
  EXPECT_FALSE(trip().shownOption().has_value());
  EXPECT_EQ(trip().rows().size(), 2u);
  app_.back();
  app_.settleAll(0.5);
  EXPECT_TRUE(app_.searchActive());
  open();
  app_.tap({200, 48 + 44});
  app_.step(0.2);
  ASSERT_TRUE(trip().shownOption().has_value());
  trip().onGestureSwipeRight();
  app_.step(0.2);
  EXPECT_FALSE(trip().shownOption().has_value());
  EXPECT_TRUE(tripActive());
}

TEST_F(TripLists, ABusLegsBoxBookmarksItsServiceAndTheRestOpensItsRouteAndComesBack) {
  open();
  app_.tap({200, 48 + 44});
  app_.step(0.2);
  ASSERT_EQ(trip().rows().size(), 3u);
  ASSERT_TRUE(legRow(trip(), 1));
  ASSERT_EQ(legRow(trip(), 1)->MODE, "BUS");
  // The services at the boarding stop give the record to keep and to open.
  ASSERT_TRUE(app_.runUntil([] { return API::GetBusRoutesAtBusStop("08057").has_value(); }));
  app_.settleAll(0.2);

  Bookmarks& bookmarks = Bookmarks::instance();
  ASSERT_FALSE(bookmarks.hasBusService("7", 2, "08057"));
  app_.tap({30, 48 + 88 + 44});
  app_.step(0.2);
  EXPECT_TRUE(bookmarks.hasBusService("7", 2, "08057"));
  EXPECT_TRUE(bookmarks.hasBusStop("08057"));
  app_.tap({30, 48 + 88 + 44});
  app_.step(0.2);
  EXPECT_FALSE(bookmarks.hasBusService("7", 2, "08057"));
  EXPECT_FALSE(bookmarks.hasBusStop("08057"));

  app_.tap({200, 48 + 88 + 44});
  app_.settleAll(0.5);
  auto* route = dynamic_cast<BusRouteScreen*>(app_.activeScreen());
  ASSERT_NE(route, nullptr);
  const auto* data = route->params.data<records::StopService>();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->SVC_NUM, "7");
  EXPECT_EQ(data->SVC_DIR, 2);
  EXPECT_EQ(data->BS_CODE, "08057");

  // Back from the route: the same legs, not planned again.
  app_.back();
  app_.settleAll(0.5);
  ASSERT_TRUE(tripActive());
  EXPECT_EQ(trip().shownOption(), std::optional<std::size_t>(0));
  EXPECT_EQ(stand_.asked.size(), 1u);
}

struct Outcome {
  const char* name;
  TripProblem problem;
  bool withOptions;
  std::string_view status;
  friend void PrintTo(const Outcome& o, std::ostream* os) { *os << o.name; }
};

class TripOutcomes : public TripLists, public testing::WithParamInterface<Outcome> {};

TEST_P(TripOutcomes, SayWhyNoTripIsListed) {
  stand_.answer.problem = GetParam().problem;
  if (!GetParam().withOptions) stand_.answer.options.clear();
  open();
  EXPECT_EQ(trip().status(), GetParam().status);
  EXPECT_TRUE(trip().rows().empty());
  EXPECT_TRUE(showsText(app_, std::string(GetParam().status)));
}

// An answer that names a problem lists nothing even when it carries options.
const Outcome kOutcomes[] = {
    {"NothingWithinTheLimits", TripProblem::NOT_FOUND, false, TripScreen::NOT_FOUND_TEXT},
    {"NoOptionsWithoutAProblem", TripProblem::NONE, false, TripScreen::NOT_FOUND_TEXT},
    {"TheDeviceOutsideSingapore", TripProblem::OUTSIDE_SINGAPORE, true, TripScreen::OUTSIDE_TEXT},
    {"NoTables", TripProblem::NOT_READY, true, TripScreen::NOT_READY_TEXT},
};

INSTANTIATE_TEST_SUITE_P(Answers, TripOutcomes, testing::ValuesIn(kOutcomes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TripLists, APlaceWithoutAPositionIsLookedUpByItsCodeAndAnUnknownOneIsSaid) {
  trip();
  app_.app().setScreen(TripScreen::screenClass(), Screen::TRANSIT_NONE,
                       ScreenParams{.DATA = records::Trip{.FROM = records::TripEnd{.CODE = "NS22"},
                                                          .TO = records::TripEnd{.CODE = "CC1"}},
                                    .HISTORY = SearchScreen::screenClass()});
  app_.settleAll(0.5);
  ASSERT_EQ(stand_.asked.size(), 1u);
  const TripQuery& query = stand_.asked[0];
  EXPECT_EQ(query.from.name, "Orchard");
  EXPECT_NEAR(query.from.latitude, 1.30398013681715, 1e-9);
  // A station's single code finds the interchange that holds it.
  EXPECT_EQ(query.to.name, "Dhoby Ghaut");
  EXPECT_NEAR(query.to.longitude, 103.84596490915067, 1e-9);
  EXPECT_EQ(trip().subtitle(), "From Orchard");

  app_.app().setScreen(SearchScreen::screenClass());
  app_.step(0.1);
  app_.app().setScreen(
      TripScreen::screenClass(), Screen::TRANSIT_NONE,
      ScreenParams{.DATA = records::Trip{.TO = records::TripEnd{.CODE = "99999"}}});
  app_.settleAll(0.5);
  EXPECT_EQ(stand_.asked.size(), 1u);
  EXPECT_EQ(trip().status(), TripScreen::NO_PLACE_TEXT);
  EXPECT_TRUE(trip().rows().empty());
}

// At each window: no two texts of the header or the rows touch, none leaves the stage, and
// pictures of the options and of the bus option's legs go to BUILD/screenshots/.
class TripLayout : public testing::TestWithParam<testing_support::WindowCase> {
protected:
  TripLayout() : app_(search_test::SearchSetup().sized(GetParam().width, GetParam().height)) {
    stand_.answer = fixedTrip();
  }
  void expectTextsApart(const std::string& shot) {
    const double width = Application::STAGE_WIDTH;
    std::vector<platform::display::ShownText> texts;
    for (platform::display::ShownText& shown : platform::display::shownTexts(app_.stage())) {
      // The rows under the header, and the header itself; not the sliding screen's.
      if (shown.bounds.x >= width || shown.bounds.right() <= 0) continue;
      texts.push_back(shown);
    }
    ASSERT_GE(texts.size(), 6u) << shot;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const platform::display::Rectangle& a = texts[i].bounds;
      EXPECT_GE(a.x, 0) << shot << ": " << texts[i].text;
      EXPECT_LE(a.right(), width + 0.5) << shot << ": " << texts[i].text;
      for (std::size_t j = i + 1; j < texts.size(); ++j) {
        const platform::display::Rectangle& b = texts[j].bounds;
        const bool apart =
            a.right() <= b.x || b.right() <= a.x || a.bottom() <= b.y || b.bottom() <= a.y;
        EXPECT_TRUE(apart) << shot << ": \"" << texts[i].text << "\" touches \"" << texts[j].text
                           << "\"";
      }
    }
    const std::filesystem::path folder = testing_support::buildDir() / "screenshots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(app_.writeScreenshot(folder / ("trip-" + shot + "-" + GetParam().name + ".png")));
  }
  search_test::SearchApp app_;
  Stand stand_;
};

TEST_P(TripLayout, OptionsAndLegsKeepTheirTextsApart) {
  tripScreenOf(app_, stand_, SearchScreen::screenClass());
  app_.app().setScreen(
      TripScreen::screenClass(), Screen::TRANSIT_NONE,
      ScreenParams{.DATA = kPlazaSingapura, .HISTORY = SearchScreen::screenClass()});
  ASSERT_TRUE(app_.runUntil([] { return API::GetBusRoutesAtBusStop("08057").has_value(); }));
  app_.settleAll(0.5);
  expectTextsApart("options");
  app_.tap({200, 48 + 44});
  app_.settleAll(0.5);
  expectTextsApart("legs");
}

INSTANTIATE_TEST_SUITE_P(Windows, TripLayout, testing::ValuesIn(testing_support::kWindows),
                         testing_support::WindowCaseName());

// The rail map's journey: the band under its results plans the trip between its stations,
// and Back from the trip shows the map again with the journey.
class TripFromRailMap : public testing::Test {
protected:
  TripFromRailMap() {
    stand_.answer = fixedTrip();
    EXPECT_TRUE(app_.waitForList());
    EXPECT_TRUE(app_.openByRing());
  }
  rail_screen_test::RailApp app_;
  Stand stand_;
};

TEST_F(TripFromRailMap, TheJourneysTripBandPlansBetweenItsStations) {
  // Nearby's station row opens the map so, with the station as the start.
  TripScreen& trip = tripScreenOf(app_, stand_, NearByListScreen::screenClass());
  MRTMap& map = *app_.rail()->mMRTMap;
  app_.app().setScreen(MRTScreen::screenClass(), Screen::TRANSIT_NONE,
                       ScreenParams{.DATA = records::Station{.STN_CODE = "NS24"}});
  app_.step(0.5);
  ASSERT_TRUE(app_.mapVisible());
  platform::display::DisplayObject* band = map.journeyBar().childByName("TRIP_BG");
  ASSERT_NE(band, nullptr);
  EXPECT_FALSE(app_.isShown(*band));
  map.moveTo("NS22");
  app_.step(0.1);
  app_.tap(app_.centreOf(*map.stationGroup("NS22")));
  app_.step(1.0);
  ASSERT_EQ(map.end(), std::optional<std::string>("NS22"));
  ASSERT_TRUE(app_.isShown(*band));

  app_.tap(app_.centreOf(*band));
  app_.step(0.1);
  app_.settle();
  app_.step(0.5);
  ASSERT_EQ(app_.activeScreen(), &trip);
  ASSERT_EQ(stand_.asked.size(), 1u);
  EXPECT_EQ(stand_.asked[0].from.code, "NS24/NE6/CC1");
  EXPECT_EQ(stand_.asked[0].from.name, "Dhoby Ghaut");
  EXPECT_EQ(stand_.asked[0].to.code, "NS22");
  EXPECT_NEAR(stand_.asked[0].to.latitude, 1.30398013681715, 1e-9);

  app_.back();
  app_.step(0.5);
  ASSERT_TRUE(app_.railActive());
  EXPECT_TRUE(app_.mapVisible());
  EXPECT_EQ(map.end(), std::optional<std::string>("NS22"));
}

}  // namespace
}  // namespace trip_screen_test
