#pragma once
// The real app booted headless with velombar-sim in-process playing the arrival service and
// the nowcast, its clock frozen at the device clock's start, and the bus route screen opened
// directly with a service row record read from the shipped database.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "Application.h"
#include "core/AppSettings.h"
#include "net/API.h"
#include "platform/display/image.h"
#include "platform/display/juggler.h"
#include "platform/sql/sqlite_db.h"
#include "screens/BusRouteScreen.h"
#include "screens/SettingsScreen.h"
#include "tests/src/screens/bus_stop_app.h"
#include "tests/support/app_driver.h"
#include "tests/support/sim_server.h"

namespace bus_route_test {

using nlohmann::json;
using platform::display::Rectangle;

// Dhoby Ghaut Stn, where trunk 14 (stop 30 of 75) and express 14e (stop 4 of 28) call.
inline const std::string kStop = "08057";

// One route row as the database holds it.
struct RouteRow {
  int sequence;
  std::string code;
  double distance;
};

// Reads the shipped database the simulator answers from.
class Database {
public:
  Database()
      : db_(platform::sqlite::Database::open(testing_support::builtDatabase(),
                                             platform::sqlite::OpenMode::ReadOnly)) {}

  // The route in order, without stops missing from BUS_STOPS.
  std::vector<RouteRow> route(const std::string& service, int direction) {
    std::vector<RouteRow> rows;
    auto st = db_.prepare(
        "SELECT SR_ROUT_SEQ, SR_BS_CODE, SR_DISTANCE FROM BUS_ROUTES JOIN BUS_STOPS "
        "ON BS_CODE = SR_BS_CODE WHERE SR_SVC_NUM = ? AND SR_SVC_DIR = ? "
        "ORDER BY SR_ROUT_SEQ");
    st.bindAll(service, direction);
    while (st.step()) {
      rows.push_back({st.column<int>(0), st.column<std::string>(1), st.column<double>(2)});
    }
    return rows;
  }
  // The service row record of a service at a stop, as the bus stop screen passes it on.
  json serviceRow(const std::string& service, int direction, const std::string& stop) {
    json row;
    auto st = db_.prepare(
        "SELECT SR_ROUT_SEQ, SI_OP, SI_BS_CODE_ST, SI_BS_CODE_END, SI_SVC_CAT "
        "FROM BUS_ROUTES JOIN BUS_SERVICES ON SR_SVC_NUM = SI_SVC_NUM AND "
        "SR_SVC_DIR = SI_SVC_DIR WHERE SR_SVC_NUM = ? AND SR_SVC_DIR = ? AND "
        "SR_BS_CODE = ?");
    if (st.bindAll(service, direction, stop).step()) {
      auto text = [&](int i) { return st.column<std::string>(i); };
      row = {{"SVC_NUM", service},         {"SVC_DIR", direction}, {"SVC_SEQ", st.column<int>(0)},
             {"SVC_OP", text(1)},          {"BS_CODE", stop},      {"SVC_BS_CODE_ST", text(2)},
             {"SVC_BS_CODE_END", text(3)}, {"SVC_CAT", text(4)}};
    }
    return row;
  }
  // The first service of a category that has route rows: its number and direction.
  std::pair<std::string, int> firstServiceOf(const std::string& category) {
    auto st = db_.prepare(
        "SELECT SI_SVC_NUM, SI_SVC_DIR FROM BUS_SERVICES WHERE SI_SVC_CAT = ? AND "
        "EXISTS (SELECT 1 FROM BUS_ROUTES WHERE SR_SVC_NUM = SI_SVC_NUM AND "
        "SR_SVC_DIR = SI_SVC_DIR) ORDER BY SI_SVC_NUM, SI_SVC_DIR LIMIT 1");
    if (!st.bind(1, category).step()) return {"", 0};
    return {st.column<std::string>(0), st.column<int>(1)};
  }
  // A stop's column value.
  std::string stopText(const std::string& code, const char* column) {
    auto st = db_.prepare(std::string("SELECT ") + column + " FROM BUS_STOPS WHERE BS_CODE = ?");
    return st.bind(1, code).step() ? st.column<std::string>(0) : std::string();
  }
  std::pair<double, double> position(const std::string& code) {
    return {std::stod(stopText(code, "LATITUDE")), std::stod(stopText(code, "LONGITUDE"))};
  }

private:
  platform::sqlite::Database db_;
};

class BusRouteApp : public bus_stop_test::BusStopApp {
public:
  explicit BusRouteApp(double startMs = testing_support::AppDriverOptions{}.startMs)
      : BusStopApp(startMs), controls_("127.0.0.1", sim().port()) {
    API::instance().setServiceConfig(
        {{"DATA_MALL",
          {{"method", "GET"}, {"baseUrl", sim().baseUrl()}, {"headers", json::array()}}},
         {"NOWCAST",
          {{"method", "GET"}, {"url", sim().baseUrl() + "/nowcast"}, {"headers", json::array()}}}});
  }

  // Opens the route of a service from a stop, Back leading to a screen that asks for nothing.
  BusRouteScreen& openRoute(const json& record) {
    // Opening the shown screen again does nothing: leave it first, as a rider would.
    if (dynamic_cast<BusRouteScreen*>(activeScreen())) {
      app().setScreen(SettingsScreen::screenClass(), Screen::TRANSIT_NONE);
      step(0.1);
    }
    auto* screen = dynamic_cast<BusRouteScreen*>(
        app().setScreen(BusRouteScreen::screenClass(), Screen::TRANSIT_NONE,
                        ScreenParams{.DATA = records::StopService::fromRow(record),
                                     .HISTORY = SettingsScreen::screenClass()}));
    EXPECT_NE(screen, nullptr);
    return *screen;
  }
  // Opens it and waits until the route is in and its stop records are drawn.
  BusRouteScreen& openRouteAndLoad(const json& record) {
    BusRouteScreen& screen = openRoute(record);
    EXPECT_TRUE(runUntil([&] { return !routeRows(screen).empty(); }, 10)) << "no route";
    awaitStopRecord(screen, screen.mOrigin.value_or(0));
    step(0.2);
    return screen;
  }
  static const std::vector<records::RouteStop>& routeRows(const BusRouteScreen& screen);

  // Waits until the stop record of row `index` is cached.
  void awaitStopRecord(BusRouteScreen& screen, std::size_t index) {
    const auto& rows = routeRows(screen);
    if (index >= rows.size()) return;
    const std::string code = rows[index].SR_BS_CODE;
    EXPECT_TRUE(runUntil([&] { return API::instance().BUS_STOP_INFO.contains(code); }, 10))
        << "no record of " << code;
  }
  // Brings row `index` under the header.
  void showRow(BusRouteScreen& screen, std::size_t index) {
    screen.setScrollY(48 - 88.0 * static_cast<double>(index));
    step(0.1);
    awaitStopRecord(screen, index);
    step(0.1);
  }
  // Brings row `index` under the header and taps it `x` points from the left.
  void tapRow(BusRouteScreen& screen, std::size_t index, double x = 160) {
    screen.setScrollY(48 - 88.0 * static_cast<double>(index));
    step(0.1);
    awaitStopRecord(screen, index);
    step(0.1);
    tap({x, 48 + 44});
    step(0.1);
  }

  void nowcast(const json& fault) {
    auto res = controls_.Post("/__sim/nowcast", fault.dump(), "application/json");
    ASSERT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
  }
  int requests(const std::string& path) {
    auto res = controls_.Get("/__sim/requests?path=" + path);
    if (!res) return -1;
    json summary = json::parse(res->body, nullptr, false);
    return summary.is_object() ? summary.value("count", -1) : -1;
  }
  int nowcastRequests() { return requests("/nowcast"); }

  void setFlag(const char* name, bool on) { Application::appData[name] = on; }

private:
  httplib::Client controls_;
};

inline const std::vector<records::RouteStop>& BusRouteApp::routeRows(const BusRouteScreen& screen) {
  return screen.rows();
}

}  // namespace bus_route_test
