#pragma once
// The real app booted headless with the desktop extension at a chosen position, its
// geocoder and every other outside service played by velombar-sim in this process, and the
// real shipped database. Adds what the Nearby tests look at: the screen, its indicators, the
// rows as drawn, and the expected rows computed straight from the database file.

#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Application.h"
#include "core/Bookmarks.h"
#include "core/SQL.h"
#include "platform/device/clock.h"
#include "platform/device/main_queue.h"
#include "platform/display/shown_text.h"
#include "platform/display/stage.h"
#include "platform/display/text_field.h"
#include "platform/ext/desktop_extension.h"
#include "platform/sql/sql_database.h"
#include "screens/NearByListScreen.h"
#include "tests/support/app_driver.h"
#include "tests/support/sim_server.h"

namespace nearby_test {

using nlohmann::json;
using platform::ext::GeoPosition;
using Row = NearByListScreen::Row;

// A row's stop or station; null when it is the other kind.
inline const records::Stop* stopOf(const Row& row) {
  return std::get_if<records::Stop>(&row);
}
inline const records::Station* stationOf(const Row& row) {
  return std::get_if<records::Station>(&row);
}
// A row's code: the stop's, or the station's.
inline std::string keyOf(const Row& row) {
  return stopOf(row) ? stopOf(row)->BS_CODE : stationOf(row)->STN_CODE;
}
// A row's distance in whole metres.
inline int distanceOf(const Row& row) {
  return static_cast<int>(
      std::visit([](const auto& record) { return record.DISTANCE.value(); }, row));
}

// Dhoby Ghaut: three lines and a handful of stops on Orchard Road and Bras Basah Road.
constexpr GeoPosition kDhobyGhaut{1.2990, 103.8456};
// Raffles Place, 2 km away: other stations, other stops, another street.
constexpr GeoPosition kRafflesPlace{1.2841, 103.8515};
// The nature reserve in the middle of the island: nothing within the search box.
constexpr GeoPosition kNatureReserve{1.36, 103.81};
// A stop in the box's corner, but farther than 500 m.
constexpr GeoPosition kOnlyBeyondReach{1.248, 103.822};

// `metres` north of a position.
inline GeoPosition north(GeoPosition from, double metres) {
  return {from.latitude + metres / (6378137.0 * std::numbers::pi / 180), from.longitude};
}

struct NearbySetup {
  GeoPosition position = kDhobyGhaut;
  // Two reports a check: 2 m north of the position, then the position itself, which ends the
  // loop. So every check moves the position by 2 m at the most once it is known.
  std::vector<double> accuracySeries{24, 20};
  bool locationUnavailable = false;
  int width = 320;
  int height = 480;
  // Bookmarked before the app starts.
  std::vector<std::string> bookmarkedStops;
  // Empty: the build's install directory.
  std::filesystem::path installDir;
  // The device clock's start.
  double startMs = testing_support::AppDriverOptions{}.startMs;

  NearbySetup& at(GeoPosition where) {
    position = where;
    return *this;
  }
  NearbySetup& withoutLocation() {
    locationUnavailable = true;
    return *this;
  }
  NearbySetup& bookmarking(std::vector<std::string> codes) {
    bookmarkedStops = std::move(codes);
    return *this;
  }
  NearbySetup& installedIn(std::filesystem::path folder) {
    installDir = std::move(folder);
    return *this;
  }
  NearbySetup& atScale(int scale) {
    width = 320 * scale;
    height = 480 * scale;
    return *this;
  }
};

// Runs the simulator before the app exists, so the app can be pointed at it.
struct SimHolder {
  SimHolder() : sim(sim::ServerOptions{}) {}
  testing_support::SimServer sim;
};

class NearbyApp : private SimHolder, public testing_support::AppDriver {
public:
  explicit NearbyApp(const NearbySetup& setup = {}) : AppDriver(options(setup, sim)) {
    for (const std::string& code : setup.bookmarkedStops) Bookmarks::instance().addBusStop(code);
    EXPECT_TRUE(startUp()) << "the app did not start";
  }

  testing_support::SimServer& simulator() { return sim; }

  NearByListScreen* nearby() const {
    return dynamic_cast<NearByListScreen*>(app().getScreen(NearByListScreen::screenClass()));
  }
  bool nearbyActive() const { return activeScreen() == nearby() && nearby() != nullptr; }

  // The status text while shown, else empty.
  std::string status() const {
    for (const std::string_view text :
         {NearByListScreen::CHECKING_LOCATION, NearByListScreen::LOCATION_ERROR,
          NearByListScreen::NOTHING_FOUND, NearByListScreen::DATABASE_ERROR}) {
      if (findText(text)) return std::string(text);
    }
    return {};
  }
  bool spinnerShown() const { return find("busy") != nullptr; }
  bool errorMarkShown() const { return find("error") != nullptr; }
  // The header's second line, the street address.
  std::string subtitle() const {
    auto* field = dynamic_cast<platform::display::TextField*>(findAny("subtitle"));
    return field ? field->text() : std::string();
  }

  // Frames until the list has rows, the last position report's search has come back and
  // the frame after it is drawn.
  bool waitForList(double seconds = 10) {
    const bool listed = runUntil(
        [&] {
          return nearby() && !nearby()->rows().empty() && !spinnerShown() &&
                 !desktopExtension()->reportingLocation();
        },
        seconds);
    settle();
    frame();
    return listed && !nearby()->rows().empty();
  }

  // The texts drawn in row `index` (0-based from the list's top) while it is in view.
  std::vector<platform::display::ShownText> rowTexts(int index) const {
    std::vector<platform::display::ShownText> out;
    const double top = nearby()->scrollY() + 88.0 * index;
    for (platform::display::ShownText& shown : platform::display::shownTexts(stage())) {
      const double middle = shown.bounds.y + shown.bounds.height / 2;
      if (middle >= top && middle < top + 88 && shown.bounds.y >= 48) out.push_back(shown);
    }
    return out;
  }
  static bool has(const std::vector<platform::display::ShownText>& texts, std::string_view t) {
    return std::any_of(texts.begin(), texts.end(), [&](const auto& s) { return s.text == t; });
  }

  // An answer of the simulator's controls.
  json control(const std::string& method, const std::string& path, const std::string& body = "") {
    httplib::Client client("127.0.0.1", sim.port());
    httplib::Result result =
        method == "POST" ? client.Post(path, body, "application/json") : client.Get(path);
    if (!result) return nullptr;
    return json::parse(result->body, nullptr, false);
  }
  std::size_t reverseLookups() {
    json summary = control("GET", "/__sim/requests?path=/geocode/reverse");
    return summary.is_object() && summary["count"].is_number() ? summary["count"].get<std::size_t>()
                                                               : 0;
  }

private:
  static testing_support::AppDriverOptions options(const NearbySetup& setup,
                                                   testing_support::SimServer& sim) {
    testing_support::AppDriverOptions o;
    o.width = setup.width;
    o.height = setup.height;
    o.boot = false;
    o.installDir = setup.installDir;
    o.startMs = setup.startMs;
    platform::ext::DesktopExtensionOptions extension;
    extension.position = setup.position;
    extension.accuracySeries = setup.accuracySeries;
    extension.locationUnavailable = setup.locationUnavailable;
    extension.geocoderBaseUrl = sim.baseUrl();
    o.desktopExtension = extension;
    return o;
  }
};

// ---------------------------------------------------------------------------------------
// The expected list, from the database file itself.

inline double haversineMetres(double lat1, double lon1, double lat2, double lon2) {
  const double rad = std::numbers::pi / 180;
  const double dLat = (lat2 - lat1) * rad, dLon = (lon2 - lon1) * rad;
  const double a = std::pow(std::sin(dLat / 2), 2) +
                   std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::pow(std::sin(dLon / 2), 2);
  return 6378137.0 * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

struct ExpectedRow {
  std::string key;  // BS_CODE or STN_CODE
  bool station = false;
  int distance = 0;
  std::string name;
};

// Every station and stop in the box of ±0.003549° around `at` and within 500 m, unordered.
inline std::vector<ExpectedRow> rowsNear(GeoPosition at, bool withinReachOnly = true) {
  std::vector<ExpectedRow> out;
  auto opened = platform::SqlDatabase::open(testing_support::builtDatabase());
  auto* db = std::get_if<platform::SqlDatabase>(&opened);
  if (!db) {
    ADD_FAILURE() << "cannot open " << testing_support::builtDatabase();
    return out;
  }
  const auto take = [&](const char* statement, bool station) {
    auto outcome = db->execute(statement);
    auto* result = std::get_if<platform::SqlResult>(&outcome);
    if (!result) {
      ADD_FAILURE() << "statement failed: " << statement;
      return;
    }
    for (const json& row : result->rows) {
      if (!row["C"].is_number() || !row["D"].is_number()) continue;
      const double lat = row["C"], lng = row["D"];
      if (std::abs(lat - at.latitude) > 0.003549 || std::abs(lng - at.longitude) > 0.003549)
        continue;
      const int metres =
          static_cast<int>(std::trunc(haversineMetres(at.latitude, at.longitude, lat, lng)));
      if (withinReachOnly && metres > 500) continue;
      out.push_back({row["A"].get<std::string>(), station, metres,
                     row["B"].is_string() ? row["B"].get<std::string>() : ""});
    }
  };
  take("SELECT STN_CODE AS A, STN_NAME AS B, LATITUDE AS C, LONGITUDE AS D FROM MRT_STATIONS",
       true);
  take("SELECT BS_CODE AS A, BS_NAME AS B, LATITUDE AS C, LONGITUDE AS D FROM BUS_STOPS", false);
  return out;
}

}  // namespace nearby_test
