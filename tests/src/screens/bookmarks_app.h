#pragma once
// The real app booted headless with the desktop extension at a chosen position, velombar-sim
// in this process playing the geocoder, the arrival service and the static map, and the real
// shipped database. Adds what the bookmarks and settings tests look at: bookmarking through
// the bus stop screen, the bookmarks screen and its rows as drawn, the real stop records.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Application.h"
#include "core/Bookmarks.h"
#include "core/Location.h"
#include "net/API.h"
#include "platform/display/shown_text.h"
#include "platform/display/stage.h"
#include "platform/ext/desktop_extension.h"
#include "platform/sql/sql_database.h"
#include "screens/BookmarksScreen.h"
#include "screens/BusStopScreen.h"
#include "screens/NearByListScreen.h"
#include "tests/support/app_driver.h"
#include "tests/support/sim_server.h"

namespace bookmarks_test {

// Dhoby Ghaut Stn on Orchard Road.
inline const std::string kDhobyGhaut = "08057";
// Opp Stamford Pr Sch on Victoria Street: services 2, 12, 33 and 133.
inline const std::string kStamford = "01129";

using nlohmann::json;
using Row = BookmarksScreen::Row;
using platform::display::Point;
using platform::display::Rectangle;
using platform::ext::GeoPosition;

// A row's record of one kind; null when it is another.
inline const records::StopService* serviceOf(const Row& row) {
  return std::get_if<records::StopService>(&row);
}
inline const BookmarksScreen::StopRow* stopOf(const Row& row) {
  return std::get_if<BookmarksScreen::StopRow>(&row);
}

constexpr double kEarthRadius = 6378137.0;

// `metres` north of a position.
inline GeoPosition north(GeoPosition from, double metres) {
  return {from.latitude + metres / (kEarthRadius * std::numbers::pi / 180), from.longitude};
}

inline double haversineMetres(double lat1, double lon1, double lat2, double lon2) {
  const double rad = std::numbers::pi / 180;
  const double dLat = (lat2 - lat1) * rad, dLon = (lon2 - lon1) * rad;
  const double a = std::pow(std::sin(dLat / 2), 2) +
                   std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::pow(std::sin(dLon / 2), 2);
  return kEarthRadius * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

// Rows of a statement on the shipped database file itself.
inline std::vector<json> query(const std::string& statement) {
  auto opened = platform::SqlDatabase::open(testing_support::builtDatabase());
  auto* db = std::get_if<platform::SqlDatabase>(&opened);
  if (!db) {
    ADD_FAILURE() << "cannot open " << testing_support::builtDatabase();
    return {};
  }
  auto outcome = db->execute(statement);
  auto* result = std::get_if<platform::SqlResult>(&outcome);
  if (!result) {
    ADD_FAILURE() << "statement failed: " << statement;
    return {};
  }
  return result->rows;
}

// A stop's record as the database has it.
inline json stopRecord(const std::string& code) {
  for (const json& row : query("SELECT BS_CODE, BS_NAME, BS_ROAD, LATITUDE, LONGITUDE FROM "
                               "BUS_STOPS WHERE BS_CODE = '" +
                               code + "'"))
    return row;
  return nullptr;
}

inline GeoPosition positionOf(const std::string& code) {
  const json stop = stopRecord(code);
  if (!stop.is_object()) return {};
  return {stop["LATITUDE"].get<double>(), stop["LONGITUDE"].get<double>()};
}

struct BookmarksSetup {
  std::optional<GeoPosition> position = GeoPosition{1.2990, 103.8456};  // Dhoby Ghaut
  int width = 480;
  int height = 800;
};

// Runs the simulator before the app exists, so the app can be pointed at it.
struct SimHolder {
  SimHolder() : sim(simOptions()) {}
  static sim::ServerOptions simOptions() {
    sim::ServerOptions o;
    o.database = testing_support::builtDatabase();
    o.clock.startMs = testing_support::AppDriverOptions{}.startMs;
    o.clock.frozen = true;
    return o;
  }
  testing_support::SimServer sim;
};

class BookmarksApp : private SimHolder, public testing_support::AppDriver {
public:
  explicit BookmarksApp(const BookmarksSetup& setup = {}) : AppDriver(options(setup, sim)) {
    EXPECT_TRUE(startUp()) << "the app did not start";
    const json config = {
        {"DATA_MALL", {{"method", "GET"}, {"baseUrl", sim.baseUrl()}, {"headers", json::array()}}},
        {"GMAPS", sim.staticMapPrefix()}};
    Application::VELOMBAR = config;
    API::instance().setServiceConfig(config);
    if (setup.position) {
      EXPECT_TRUE(runUntil([this] {
        return !std::isnan(Location::Latitude()) && !desktopExtension()->reportingLocation();
      })) << "no position came";
    }
  }

  testing_support::SimServer& simulator() { return sim; }

  // Opens the bus stop screen of `stop` and bookmarks each of `services` by its number box.
  void bookmarkThroughBusStop(const std::string& stop, const std::vector<std::string>& services) {
    // Shown afresh, with this stop, even when it is the active screen.
    app().setScreen(NearByListScreen::screenClass(), Screen::TRANSIT_NONE);
    app().setScreen(BusStopScreen::screenClass(), Screen::TRANSIT_NONE,
                    ScreenParams{.DATA = records::Stop{.BS_CODE = stop}});
    // Its own frame first: until then its layers hold the rows of its last visit.
    step(0.1);
    for (const std::string& service : services) {
      // The rows show at the screen's next redraw after its services came.
      runUntil([&] { return numberBox(service).has_value(); });
      const std::optional<Point> box = numberBox(service);
      ASSERT_TRUE(box) << "no row of service " << service << " at " << stop;
      tap(*box);
      step(0.1);
    }
  }

  // The centre of the number box that shows `service` on the bus stop screen.
  std::optional<Point> numberBox(const std::string& service) {
    for (const auto& shown : platform::display::shownTexts(stage())) {
      const double cx = shown.bounds.x + shown.bounds.width / 2;
      const double cy = shown.bounds.y + shown.bounds.height / 2;
      if (shown.text == service && cx < 60 && cy > 48) return Point{30, cy};
    }
    return std::nullopt;
  }

  // Loads the stops' records into the app's cache and waits for them.
  void cacheStops(const std::vector<std::string>& codes) {
    for (const std::string& code : codes) API::instance().getBusStopInfo(code);
    ASSERT_TRUE(runUntil([&] {
      return std::all_of(codes.begin(), codes.end(), [](const std::string& code) {
        return API::instance().BUS_STOP_INFO.contains(code);
      });
    }));
  }

  BookmarksScreen& openBookmarks() {
    auto* screen = dynamic_cast<BookmarksScreen*>(
        app().setScreen(BookmarksScreen::screenClass(), Screen::TRANSIT_NONE));
    EXPECT_NE(screen, nullptr);
    step(0.1);
    return *screen;
  }
  BookmarksScreen* bookmarks() const {
    return dynamic_cast<BookmarksScreen*>(app().getScreen(BookmarksScreen::screenClass()));
  }

  // The texts drawn in row `index` of the active list (0-based from its top) while in view.
  std::vector<platform::display::ShownText> rowTexts(int index, double scrollY = 48) const {
    std::vector<platform::display::ShownText> out;
    const double top = scrollY + 88.0 * index;
    for (platform::display::ShownText& shown : platform::display::shownTexts(stage())) {
      const double middle = shown.bounds.y + shown.bounds.height / 2;
      if (middle >= top && middle < top + 88 && shown.bounds.y >= 48) out.push_back(shown);
    }
    return out;
  }
  std::vector<std::string> rowStrings(int index) const {
    std::vector<std::string> out;
    for (const auto& shown : rowTexts(index)) out.push_back(shown.text);
    return out;
  }
  static bool has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  // The middle of row `index` while the list is at its top.
  static Point rowPoint(int index, double x = 160) { return {x, 48 + 88.0 * index + 44}; }

  // A pull-down by gesture: dragged well below the header for more than half a second.
  void pullDown() {
    drag({160, 150}, {160, 420}, 0.8);
    step(0.6);
  }

private:
  static testing_support::AppDriverOptions options(const BookmarksSetup& setup,
                                                   testing_support::SimServer& sim) {
    testing_support::AppDriverOptions o;
    o.width = setup.width;
    o.height = setup.height;
    platform::ext::DesktopExtensionOptions extension;
    if (setup.position) {
      extension.position = *setup.position;
      // The last report is the position itself.
      extension.accuracySeries = {24, 20};
    } else {
      extension.locationUnavailable = true;
    }
    extension.geocoderBaseUrl = sim.baseUrl();
    o.desktopExtension = extension;
    return o;
  }
};

}  // namespace bookmarks_test
