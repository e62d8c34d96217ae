#pragma once
// The real app booted headless on the search screen: the desktop extension at Dhoby Ghaut,
// velombar-sim in this process as its geocoder, the rider's copy of the shipped database
// (optionally changed by a few fixture statements before the app opens it). Adds what the
// search tests look at and do: the screen, its keypad, typing through the window's keyboard,
// and the expected results computed straight from the database file.

#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Application.h"
#include "core/Bookmarks.h"
#include "core/Location.h"
#include "core/SQL.h"
#include "platform/device/main_queue.h"
#include "platform/display/input_events.h"
#include "platform/display/shown_text.h"
#include "platform/ext/desktop_extension.h"
#include "platform/host/frame_loop.h"
#include "platform/sql/sql_database.h"
#include "screens/NearByListScreen.h"
#include "screens/SearchScreen.h"
#include "tests/support/app_driver.h"
#include "tests/support/paths.h"
#include "tests/support/sim_server.h"

namespace search_test {

using nlohmann::json;
using platform::ext::GeoPosition;

constexpr GeoPosition kDhobyGhaut{1.2990, 103.8456};
constexpr const char* kDatabaseFile = "20150627b.db";

struct SearchSetup {
  int width = 320;
  int height = 480;
  // Run on the rider's copy of the database before the app opens it.
  std::vector<std::string> fixture;
  std::vector<std::string> bookmarkedStops;
  // Empty: the 2015 network's install directory and plain database.
  std::filesystem::path installDir;
  std::filesystem::path database;

  SearchSetup& withFixture(std::vector<std::string> statements) {
    fixture = std::move(statements);
    return *this;
  }
  SearchSetup& bookmarking(std::vector<std::string> codes) {
    bookmarkedStops = std::move(codes);
    return *this;
  }
  SearchSetup& sized(int w, int h) {
    width = w;
    height = h;
    return *this;
  }
};

// Runs the simulator before the app exists, so the app can be pointed at it.
struct SimHolder {
  SimHolder() : sim(sim::ServerOptions{}) {}
  testing_support::SimServer sim;
};

class SearchApp : private SimHolder, public testing_support::AppDriver {
public:
  explicit SearchApp(const SearchSetup& setup = {}) : AppDriver(options(setup, sim)) {
    prepareDatabase(setup.fixture,
                    setup.database.empty() ? testing_support::builtDatabase() : setup.database);
    EXPECT_TRUE(startUp()) << "the app did not start";
    // The device position settles first (Nearby asked for it), so distances hold still.
    EXPECT_TRUE(runUntil([this] {
      return std::isfinite(Location::Latitude()) && !desktopExtension()->reportingLocation();
    }));
    for (const std::string& code : setup.bookmarkedStops) addBookmark(code);
    // Straight to the search screen, as a swipe from Nearby would bring it.
    app().setScreen(SearchScreen::screenClass(), 0);
    settle();
    frame();
  }

  testing_support::SimServer& simulator() { return sim; }

  SearchScreen* search() const {
    return dynamic_cast<SearchScreen*>(app().getScreen(SearchScreen::screenClass()));
  }
  bool searchActive() const { return search() != nullptr && activeScreen() == search(); }
  const std::vector<SearchScreen::Row>& rows() const { return search()->rows(); }

  // Taps a keypad key by name: "0".."9", "delete", "ok", "*".
  void tapKey(const std::string& name) {
    DisplayObject* key = find(std::string(SearchScreen::kKeyNamePrefix) + name);
    ASSERT_NE(key, nullptr) << "key " << name << " is not shown";
    tap(*key);
  }
  void tapKeys(const std::string& digits) {
    for (char c : digits) tapKey(std::string(1, c));
  }
  // Types on the window's keyboard, as the frame loop passes key codes on.
  void typeKey(int keyCode) {
    frameLoop().keyDown(keyCode);
    frameLoop().keyUp(keyCode);
  }
  void type(const std::string& text) {
    for (char c : text) typeKey(static_cast<unsigned char>(c));
  }
  // Types the digits and presses Enter, then lets the searches finish.
  void searchFor(const std::string& digits) {
    type(digits);
    typeKey(platform::display::key_code::kEnter);
    settleAll();
  }

  // Frames until the database, the geocoder and the stop-record batches are done.
  void settleAll(double seconds = 1.0) {
    for (double passed = 0; passed < seconds; passed += 0.1) {
      step(0.1);
      settle();
    }
  }

  // The code of the geocoder's search requests so far.
  std::size_t geocoderSearches() {
    json summary = control("GET", "/__sim/requests?path=/geocode/search");
    return summary.is_object() && summary["count"].is_number() ? summary["count"].get<std::size_t>()
                                                               : 0;
  }
  json control(const std::string& method, const std::string& path, const std::string& body = "") {
    httplib::Client client("127.0.0.1", sim.port());
    httplib::Result result =
        method == "POST" ? client.Post(path, body, "application/json") : client.Get(path);
    if (!result) return nullptr;
    return json::parse(result->body, nullptr, false);
  }

  // A statement on the rider's copy of the database, read beside the app.
  std::vector<json> query(const std::string& text, const json& params = nullptr) const {
    auto opened = platform::SqlDatabase::open(storageDir() / kDatabaseFile);
    auto* db = std::get_if<platform::SqlDatabase>(&opened);
    if (!db) return {};
    auto outcome = db->execute(text, params);
    auto* result = std::get_if<platform::SqlResult>(&outcome);
    if (!result) return {};
    return result->rows;
  }

  // The texts drawn in row `index` (0-based from the list's top) while it is in view.
  std::vector<std::string> rowTexts(int index) const {
    std::vector<std::string> out;
    const double top = search()->scrollY() + 88.0 * index;
    for (platform::display::ShownText& shown : platform::display::shownTexts(stage())) {
      const double middle = shown.bounds.y + shown.bounds.height / 2;
      if (middle >= top && middle < top + 88 && shown.bounds.y >= 48) out.push_back(shown.text);
    }
    return out;
  }

private:
  static void addBookmark(const std::string& code) { Bookmarks::instance().addBusStop(code); }

  void prepareDatabase(const std::vector<std::string>& fixture,
                       const std::filesystem::path& database) {
    const std::filesystem::path copy = storageDir() / kDatabaseFile;
    std::filesystem::copy_file(database, copy, std::filesystem::copy_options::overwrite_existing);
    if (fixture.empty()) return;
    auto opened = platform::SqlDatabase::open(copy);
    auto* db = std::get_if<platform::SqlDatabase>(&opened);
    ASSERT_NE(db, nullptr);
    for (const std::string& statement : fixture) {
      auto outcome = db->execute(statement);
      ASSERT_TRUE(std::holds_alternative<platform::SqlResult>(outcome)) << statement;
    }
  }

  static testing_support::AppDriverOptions options(const SearchSetup& setup,
                                                   testing_support::SimServer& sim) {
    testing_support::AppDriverOptions o;
    o.width = setup.width;
    o.height = setup.height;
    o.boot = false;
    o.installDir = setup.installDir;
    platform::ext::DesktopExtensionOptions extension;
    extension.position = kDhobyGhaut;
    extension.accuracySeries = {24, 20};
    extension.geocoderBaseUrl = sim.baseUrl();
    o.desktopExtension = extension;
    return o;
  }
};

// ---------------------------------------------------------------------------------------
// Expected results, from the database file itself.

inline double haversineMetres(double lat1, double lon1, double lat2, double lon2) {
  const double rad = std::numbers::pi / 180;
  const double dLat = (lat2 - lat1) * rad, dLon = (lon2 - lon1) * rad;
  const double a = std::pow(std::sin(dLat / 2), 2) +
                   std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::pow(std::sin(dLon / 2), 2);
  return 6378137.0 * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

inline std::vector<json> readDatabase(const std::string& text, const json& params = nullptr) {
  auto opened = platform::SqlDatabase::open(testing_support::builtDatabase());
  auto* db = std::get_if<platform::SqlDatabase>(&opened);
  if (!db) {
    ADD_FAILURE() << "cannot open " << testing_support::builtDatabase();
    return {};
  }
  auto outcome = db->execute(text, params);
  auto* result = std::get_if<platform::SqlResult>(&outcome);
  if (!result) {
    ADD_FAILURE() << "statement failed: " << text;
    return {};
  }
  return result->rows;
}

// What a search around (lat, lng) lists, by key (STN_CODE or BS_CODE) and distance: the
// stations of the ±0.007° box (more than 3: those within 1000 m, at least one, then the 3
// nearest), then the stops of the ±0.003549° box, or of the ±0.006° box when that is empty;
// nearest first (ties in any order).
struct Listed {
  std::string key;
  long long distance;
};
using Reader = std::function<std::vector<json>(const std::string&)>;
inline std::vector<Listed> expectedAround(
    double lat, double lng,
    const Reader& read = [](const std::string& text) { return readDatabase(text); }) {
  const auto inBox = [&](const json& row, double d) {
    if (!row["LATITUDE"].is_number() || !row["LONGITUDE"].is_number()) return false;
    const double a = row["LATITUDE"], b = row["LONGITUDE"];
    return a >= lat - d && a <= lat + d && b >= lng - d && b <= lng + d;
  };
  const auto metres = [&](const json& row) {
    return static_cast<long long>(
        std::trunc(haversineMetres(lat, lng, row["LATITUDE"], row["LONGITUDE"])));
  };
  std::vector<Listed> stations;
  for (const json& row : read("SELECT * FROM MRT_STATIONS")) {
    if (inBox(row, 0.007)) stations.push_back({row["STN_CODE"], metres(row)});
  }
  if (stations.size() > 3) {
    std::vector<Listed> near;
    for (const Listed& s : stations)
      if (s.distance <= 1000) near.push_back(s);
    if (near.empty()) near.push_back(stations.front());
    std::sort(near.begin(), near.end(),
              [](const Listed& a, const Listed& b) { return a.distance < b.distance; });
    if (near.size() > 3) near.resize(3);
    stations = near;
  }
  std::vector<Listed> stops;
  const std::vector<json> allStops = read("SELECT * FROM BUS_STOPS");
  for (const json& row : allStops)
    if (inBox(row, 0.003549)) stops.push_back({row["BS_CODE"], metres(row)});
  if (stops.empty()) {
    for (const json& row : allStops)
      if (inBox(row, 0.006)) stops.push_back({row["BS_CODE"], metres(row)});
  }
  std::vector<Listed> all = stations;
  all.insert(all.end(), stops.begin(), stops.end());
  std::stable_sort(all.begin(), all.end(),
                   [](const Listed& a, const Listed& b) { return a.distance < b.distance; });
  return all;
}

inline std::optional<std::pair<double, double>> postcodePosition(const std::string& code) {
  const std::vector<json> rows =
      readDatabase("SELECT LATITUDE, LONGITUDE FROM POSTCODES WHERE POSTCODE = ?1", {code});
  if (rows.empty()) return std::nullopt;
  return std::make_pair(rows[0]["LATITUDE"].get<double>(), rows[0]["LONGITUDE"].get<double>());
}

using Row = SearchScreen::Row;

// A row's record of one kind; null when it is another.
inline const records::Stop* stopOf(const Row& row) {
  return std::get_if<records::Stop>(&row);
}
inline const records::Station* stationOf(const Row& row) {
  return std::get_if<records::Station>(&row);
}
inline const records::StopService* serviceOf(const Row& row) {
  return std::get_if<records::StopService>(&row);
}

// A stop's or station's DISTANCE in whole metres; -1 for none.
inline long long distanceOf(const Row& row) {
  std::optional<double> distance;
  if (const records::Stop* stop = stopOf(row)) distance = stop->DISTANCE;
  if (const records::Station* station = stationOf(row)) distance = station->DISTANCE;
  return distance ? static_cast<long long>(*distance) : -1LL;
}

// A member of each row of one kind, "?" for a row of another.
template <typename Record>
std::vector<std::string> column(const std::vector<Row>& rows, std::string Record::*member) {
  std::vector<std::string> out;
  for (const Row& row : rows) {
    const Record* record = std::get_if<Record>(&row);
    out.push_back(record ? record->*member : std::string("?"));
  }
  return out;
}

// The key and distance of each listed row.
inline std::vector<Listed> listed(const std::vector<Row>& rows) {
  std::vector<Listed> out;
  for (const Row& row : rows) {
    const std::string key = stationOf(row) ? stationOf(row)->STN_CODE : stopOf(row)->BS_CODE;
    out.push_back({key, distanceOf(row)});
  }
  return out;
}

}  // namespace search_test
