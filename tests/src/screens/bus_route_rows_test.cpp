// The bus route screen's rows against the shipped database: route order, the origin found by
// its sequence and scrolled under the header, the destination at the last stop, the header
// of trunk, express and loop services, the distance and fare at a chosen destination, and the
// taps that move the destination, switch card and cash, toggle the bookmark or scroll back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/quorvane/googleplay/AppExtension.h"
#include "core/Bookmarks.h"
#include "display/ImageButton.h"
#include "platform/device/calendar.h"
#include "platform/display/text_field.h"
#include "screens/SearchBusRouteScreen.h"
#include "tests/src/screens/bus_route_app.h"
#include "tests/support/fake_extension_host.h"
#include "tests/support/record_rows.h"
#include "tests/support/shot_contrast.h"

namespace {

using namespace bus_route_test;

void expectRouteOf(const BusRouteScreen& screen, Database& db, const std::string& service,
                   int direction) {
  const std::vector<RouteRow> expected = db.route(service, direction);
  const auto& rows = screen.rows();
  ASSERT_FALSE(expected.empty());
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].SR_ROUT_SEQ, expected[i].sequence) << i;
    EXPECT_EQ(rows[i].SR_BS_CODE, expected[i].code) << i;
    EXPECT_DOUBLE_EQ(rows[i].SR_DISTANCE.value(), expected[i].distance) << i;
    EXPECT_EQ(rows[i].SR_SVC_NUM, service);
    EXPECT_EQ(rows[i].SR_SVC_DIR, direction);
  }
}

TEST(BusRouteRows, ATrunkRouteFromItsOriginToTheLastStop) {
  BusRouteApp app;
  Database db;
  const json record = db.serviceRow("14", 2, kStop);
  ASSERT_EQ(record["SVC_SEQ"], 30);
  BusRouteScreen& screen = app.openRouteAndLoad(record);
  expectRouteOf(screen, db, "14", 2);
  const auto& rows = screen.rows();
  ASSERT_TRUE(screen.mOrigin);
  EXPECT_EQ(rows[*screen.mOrigin].SR_ROUT_SEQ, 30);
  EXPECT_EQ(rows[*screen.mOrigin].SR_BS_CODE, kStop);
  EXPECT_EQ(rows[*screen.mOrigin].SVC_OP, "SBST");
  // The origin is the first row under the header.
  EXPECT_DOUBLE_EQ(screen.scrollY(), 48 - 88.0 * static_cast<double>(*screen.mOrigin));
  ASSERT_TRUE(screen.mDestination);
  EXPECT_EQ(*screen.mDestination, rows.size() - 1);

  EXPECT_EQ(screen.mSvcCategoryText->text(), "");
  EXPECT_TRUE(app.runUntil([&] { return screen.mSvcCategoryText && app.findText("14"); }, 5));
  EXPECT_TRUE(app.runUntil(
      [&] { return app.findText("Towards " + db.stopText(record["SVC_BS_CODE_END"], "BS_ROAD")); },
      5));
  // The stop itself is drawn, reached.
  EXPECT_TRUE(app.textBounds(db.stopText(kStop, "BS_NAME")))
      << testing::PrintToString(app.shownTexts());
}

TEST(BusRouteRows, AnExpressServiceShowsItsCategory) {
  BusRouteApp app;
  Database db;
  const json record = db.serviceRow("14e", 2, kStop);
  ASSERT_EQ(record["SVC_CAT"], "EXPRESS");
  BusRouteScreen& screen = app.openRouteAndLoad(record);
  expectRouteOf(screen, db, "14e", 2);
  ASSERT_TRUE(screen.mOrigin);
  EXPECT_EQ(screen.rows()[*screen.mOrigin].SR_ROUT_SEQ, 4);
  EXPECT_EQ(screen.mSvcCategoryText->text(), "EXPRESS");
  EXPECT_TRUE(app.findText("EXPRESS"));
}

TEST(BusRouteRows, ALoopServiceLoopsAtTheRoadOfItsMiddleStop) {
  BusRouteApp app;
  Database db;
  // 119 starts and ends at 65009; boarding at its tenth stop.
  const std::vector<RouteRow> route = db.route("119", 1);
  ASSERT_GT(route.size(), 10u);
  ASSERT_EQ(route.front().code, route.back().code);
  const json record = db.serviceRow("119", 1, route[9].code);
  ASSERT_EQ(record["SVC_BS_CODE_ST"], record["SVC_BS_CODE_END"]);
  BusRouteScreen& screen = app.openRouteAndLoad(record);
  expectRouteOf(screen, db, "119", 1);
  const std::string middleRoad = db.stopText(route[route.size() / 2].code, "BS_ROAD");
  EXPECT_TRUE(app.runUntil([&] { return app.findText("Loops at " + middleRoad); }, 10))
      << screen.rows().size();
  EXPECT_EQ(screen.mOrigin, 9u);
  EXPECT_EQ(screen.mDestination, route.size() - 1);
}

// Distances of the database and fares typed from the fare tables, on and beside band edges.
TEST(BusRouteRows, DistanceAndFareAtAChosenDestination) {
  struct Case {
    const char* service;
    const char* destination;
    const char* distance;
    const char* card;
    const char* cash;
  };
  const Case cases[] = {
      // 14 boards at 14.7 km.
      {"14", "92091", "7.3km", "S$1.27", "S$1.80"},  // 22.0: on the 7.3 edge
      {"14", "80279", "5.2km", "S$1.01", "S$1.60"},  // 19.9: just below 5.3
      {"14", "94031", "12.3km", "S$1.50", "S$2.20"},
      {"14", "93091", "11.2km", "S$1.42", "S$2.00"},
      // 14e boards at 1.4 km; 8.7 - 1.4 is a hair below 7.3 as binary fractions.
      {"14e", "92091", "7.3km", "S$1.87", "S$2.20"},
      {"14e", "92141", "9.2km", "S$1.93", "S$2.35"},
      {"14e", "94031", "12.3km", "S$2.10", "S$2.50"},
      {"14e", "93091", "11.2km", "S$2.02", "S$2.35"},
  };
  BusRouteApp app;
  Database db;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.service) + " to " + c.destination);
    BusRouteScreen& screen = app.openRouteAndLoad(db.serviceRow(c.service, 2, kStop));
    const auto& rows = screen.rows();
    std::size_t index = 0;
    while (index < rows.size() && rows[index].SR_BS_CODE != c.destination) ++index;
    ASSERT_LT(index, rows.size());
    app.tapRow(screen, index);
    ASSERT_EQ(screen.mDestination, index);
    app.step(0.1);
    EXPECT_EQ(screen.destinationShown().distance, c.distance);
    EXPECT_EQ(screen.destinationShown().fare, c.card);
    EXPECT_EQ(screen.destinationShown().payment, "CARD");
    EXPECT_TRUE(app.findText(c.distance) || app.textBounds(c.distance));
    EXPECT_TRUE(app.textBounds(c.card));
    // The fare panel switches to cash, and the choice stays for the next route.
    app.tapRow(screen, index, Application::STAGE_WIDTH - 20);
    EXPECT_EQ(screen.destinationShown().fare, c.cash);
    EXPECT_EQ(screen.destinationShown().payment, "CASH");
    EXPECT_TRUE(app.textBounds("CASH"));
    app.tapRow(screen, index, Application::STAGE_WIDTH - 20);
    EXPECT_EQ(screen.destinationShown().payment, "CARD");
  }
}

// On later days the tables in force then: typed from the published revisions. A revision
// without a cash or express table shows the distance alone, never an older fare.
TEST(BusRouteRows, TheFareIsTheOneInForceOnTheDayOfTravel) {
  struct Ride {
    const char* service;
    const char* destination;
    const char* card;  // empty: none shown
    const char* cash;
  };
  struct Day {
    int year, month, day;
    std::vector<Ride> rides;
  };
  const Day days[] = {
      // 26 Dec 2026 tables: rail card tables only.
      {2027,
       1,
       1,
       {{"14", "92091", "S$1.88", ""},  // 7.3 km
        {"14", "80279", "S$1.62", ""},
        {"14", "94031", "S$2.11", ""},
        {"14", "93091", "S$2.03", ""}}},
      // 27 Dec 2025 tables; express publishes no whole table.
      {2026,
       6,
       1,
       {{"14", "92091", "S$1.75", "S$2.50"},
        {"14", "94031", "S$1.98", "S$2.90"},
        {"14e", "92091", "", ""}}},
      // No revision known for the day.
      {2020, 6, 1, {{"14", "92091", "", ""}}},
  };
  Database db;
  for (const Day& d : days) {
    BusRouteApp app(platform::singaporeCalendarToMs({d.year, d.month, d.day, 9, 0}));
    for (const Ride& c : d.rides) {
      SCOPED_TRACE(std::to_string(d.year) + "-" + std::to_string(d.month) + " " + c.service +
                   " to " + c.destination);
      BusRouteScreen& screen = app.openRouteAndLoad(db.serviceRow(c.service, 2, kStop));
      const auto& rows = screen.rows();
      std::size_t index = 0;
      while (index < rows.size() && rows[index].SR_BS_CODE != c.destination) ++index;
      ASSERT_LT(index, rows.size());
      app.tapRow(screen, index);
      app.step(0.1);
      EXPECT_FALSE(screen.destinationShown().distance.empty());
      const bool cash = screen.mShowCashFare;
      EXPECT_EQ(screen.destinationShown().fare, cash ? c.cash : c.card);
      app.tapRow(screen, index, Application::STAGE_WIDTH - 20);
      EXPECT_EQ(screen.destinationShown().fare, cash ? c.card : c.cash);
      if (screen.mShowCashFare) app.tapRow(screen, index, Application::STAGE_WIDTH - 20);
    }
  }
}

TEST(BusRouteRows, TheCashChoiceStaysWhenAnotherServiceIsOpened) {
  BusRouteApp app;
  Database db;
  BusRouteScreen& screen = app.openRouteAndLoad(db.serviceRow("14", 2, kStop));
  app.tapRow(screen, *screen.mDestination, Application::STAGE_WIDTH - 20);
  ASSERT_TRUE(screen.mShowCashFare);
  app.openRouteAndLoad(db.serviceRow("14e", 2, kStop));
  app.showRow(screen, *screen.mDestination);
  EXPECT_TRUE(screen.mShowCashFare);
  EXPECT_EQ(screen.destinationShown().payment, "CASH");
}

TEST(BusRouteRows, ACategoryWithoutFaresShowsTheDistanceAlone) {
  BusRouteApp app;
  Database db;
  // A City Link service: its category has no fare table.
  const auto [service, direction] = db.firstServiceOf("CITY_LINK");
  ASSERT_FALSE(service.empty());
  const std::vector<RouteRow> route = db.route(service, direction);
  const json record = db.serviceRow(service, direction, route[1].code);
  ASSERT_EQ(record["SVC_CAT"], "CITY_LINK");
  BusRouteScreen& screen = app.openRouteAndLoad(record);
  app.showRow(screen, *screen.mDestination);
  EXPECT_FALSE(screen.destinationShown().distance.empty());
  EXPECT_EQ(screen.destinationShown().fare, "");
  EXPECT_EQ(screen.destinationShown().payment, "");
}

TEST(BusRouteRows, TapsMoveClearAndScrollBack) {
  BusRouteApp app;
  Database db;
  BusRouteScreen& screen = app.openRouteAndLoad(db.serviceRow("14", 2, kStop));
  const std::size_t origin = *screen.mOrigin;
  const std::size_t last = screen.rows().size() - 1;

  // Tapping the destination away from the fare panel clears it: no distance, no fare.
  app.tapRow(screen, last, 160);
  EXPECT_FALSE(screen.mDestination);
  EXPECT_EQ(screen.destinationShown().distance, "");
  // Any stop at or after the origin becomes the destination again.
  app.tapRow(screen, origin + 2, 160);
  EXPECT_EQ(screen.mDestination, origin + 2);
  // The origin itself too: no distance to speak of.
  app.tapRow(screen, origin + 3, 160);
  EXPECT_EQ(screen.mDestination, origin + 3);

  // A stop before the origin: the origin scrolls back under the header.
  app.tapRow(screen, origin - 5, 160);
  EXPECT_EQ(screen.mDestination, origin + 3);
  app.step(1);
  EXPECT_DOUBLE_EQ(screen.scrollY(), 48 - 88.0 * static_cast<double>(origin));
}

TEST(BusRouteRows, TheOriginRowTogglesTheServiceBookmarkAndTheStopFollows) {
  BusRouteApp app;
  Database db;
  Bookmarks& bookmarks = Bookmarks::instance();
  // The stop's services are cached, as when coming from the bus stop screen.
  API::queryBusRoutesAtBusStop(kStop);
  ASSERT_TRUE(app.runUntil([] { return API::GetBusRoutesAtBusStop(kStop).has_value(); }));
  // Another service stays bookmarked at the stop.
  bookmarks.addBusService(db.serviceRow("7", 2, kStop));
  bookmarks.addBusStop(kStop);

  BusRouteScreen& screen = app.openRouteAndLoad(db.serviceRow("14", 2, kStop));
  app.tapRow(screen, *screen.mOrigin);
  EXPECT_TRUE(bookmarks.hasBusService("14", 2, kStop));
  EXPECT_TRUE(bookmarks.hasBusStop(kStop));
  app.tapRow(screen, *screen.mOrigin);
  EXPECT_FALSE(bookmarks.hasBusService("14", 2, kStop));
  EXPECT_TRUE(bookmarks.hasBusStop(kStop)) << "7 is still bookmarked there";

  app.openRouteAndLoad(db.serviceRow("7", 2, kStop));
  app.tapRow(screen, *screen.mOrigin);
  EXPECT_FALSE(bookmarks.hasBusService("7", 2, kStop));
  EXPECT_FALSE(bookmarks.hasBusStop(kStop)) << "its last service went";
  std::vector<std::string> toasts;
  for (const auto& call : app.extension().calls)
    if (call.name == "toast") toasts.push_back(call.args.dump());
  ASSERT_EQ(toasts.size(), 3u);
  EXPECT_NE(toasts[0].find("Bookmark added"), std::string::npos) << toasts[0];
  EXPECT_NE(toasts[1].find("Bookmark removed"), std::string::npos) << toasts[1];
  EXPECT_NE(toasts[2].find("Bookmark removed"), std::string::npos) << toasts[2];
}

// Service 14, direction 2, as search opens it: the service alone, no boarding stop. Null
// when the screen did not open or drew no rows.
SearchBusRouteScreen* openSearchRoute(BusRouteApp& app, Database& db) {
  json record = db.serviceRow("14", 2, kStop);
  record.erase("BS_CODE");
  record.erase("SVC_SEQ");
  auto* search = dynamic_cast<SearchBusRouteScreen*>(
      app.app().setScreen(SearchBusRouteScreen::screenClass(), Screen::TRANSIT_NONE,
                          ScreenParams{.DATA = records::StopService::fromRow(record)}));
  if (!search || !app.runUntil([&] { return !search->rows().empty(); })) return nullptr;
  return search;
}

TEST(BusRouteRows, TheSearchVariantOpensTheRouteFromATappedStop) {
  BusRouteApp app;
  Database db;
  SearchBusRouteScreen* search = openSearchRoute(app, db);
  ASSERT_NE(search, nullptr);
  app.step(0.5);
  expectRouteOf(*search, db, "14", 2);
  EXPECT_FALSE(search->mOrigin);
  EXPECT_FALSE(search->mDestination);
  EXPECT_DOUBLE_EQ(search->scrollY(), 48);

  app.tapRow(*search, 29);
  Screen* routeScreen = app.app().getScreen(BusRouteScreen::screenClass());
  ASSERT_TRUE(app.runUntil([&] { return routeScreen && app.activeScreen() == routeScreen; }));
  auto* route = dynamic_cast<BusRouteScreen*>(routeScreen);
  ASSERT_NE(route, nullptr);
  ASSERT_TRUE(app.runUntil([&] { return route->mOrigin.has_value(); }));
  EXPECT_EQ(route->rows()[*route->mOrigin].SR_BS_CODE, kStop);
  const json data = testing_support::dataRow(route->params);
  ASSERT_TRUE(data.is_object());
  EXPECT_EQ(data["SVC_SEQ"], 30);
  EXPECT_EQ(data["SVC_CAT"], "TRUNK");
  // Back leads to the search variant, which made no arrival query.
  EXPECT_TRUE(app.back());
  app.step(0.5);
  EXPECT_EQ(app.activeScreen(), search);
}

// A route opened from search has no boarding stop, so no stop lies behind the rider: its rows
// are drawn as a boarding route's stops ahead are, not dimmed as if disabled, and the arrow
// that says a tap opens the stop stands out at 3:1. Measured on the pixels of the first row.
TEST(BusRouteRows, TheSearchVariantsRowsAndArrowsReadAsStopsAhead) {
  BusRouteApp app;
  Database db;
  SearchBusRouteScreen* search = openSearchRoute(app, db);
  ASSERT_NE(search, nullptr);
  app.showRow(*search, 0);
  app.step(0.5);
  const std::string code = search->rows()[0].SR_BS_CODE;
  const std::optional<records::Stop> stop = API::instance().getBusStopInfo(code);
  ASSERT_TRUE(stop);
  json boxes = json::array();
  const auto add = [&](const std::string& text, Rectangle box, double size) {
    boxes.push_back({{"text", text},
                     {"x", box.x},
                     {"y", box.y},
                     {"width", box.width},
                     {"height", box.height},
                     {"size", size}});
  };
  for (const auto& [text, size] : {std::pair<std::string, double>{stop->BS_CODE, 20},
                                   {stop->BS_NAME.value_or(""), 36},
                                   {stop->BS_ROAD.value_or(""), 20}}) {
    const std::optional<Rectangle> ink = app.textBounds(text);
    ASSERT_TRUE(ink) << text;
    add(text, *ink, size);
  }
  const double width = app.stage().stageWidth();
  add("arrow", {width - 8 - 12 - 2, 48 + 44 - 8, 16, 16}, testing_support::kLargeTextPoints);
  const auto shot = app.screenshot();
  ASSERT_TRUE(shot);
  const auto measured = testing_support::measureTextContrast(
      *shot, {{"scale", app.stage().contentScaleFactor()}, {"boxes", boxes}});
  ASSERT_EQ(measured.size(), 4u);
  for (const testing_support::TextContrast& text : measured) {
    EXPECT_GE(text.ratio, text.needed) << text.text;
  }
  // The name whole, as a stop ahead's: 12.6:1 on the lighter row, where a dimmed one is 5.6:1.
  EXPECT_GT(measured[1].ratio, 10) << measured[1].text;
}

TEST(BusRouteRows, TheMapButtonNeedsApiLevel19) {
  for (int level : {18, 19}) {
    testing_support::AppDriverOptions options;
    options.extensionAnswers["getAPILevel"] = level;
    testing_support::AppDriver app(options);
    ASSERT_TRUE(app.startUp());
    auto* screen = dynamic_cast<BusRouteScreen*>(app.app().setScreen(
        BusRouteScreen::screenClass(), Screen::TRANSIT_NONE,
        ScreenParams{.DATA = records::StopService{.SVC_NUM = "14", .SVC_DIR = 2}}));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mapsButton != nullptr, level >= 19) << level;
  }
}

}  // namespace
