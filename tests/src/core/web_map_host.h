#pragma once
// What the web map tests run in: the real app booted headless by the app driver, velombar-sim
// in the test process (the build's database, or a fixture built from SQL), the service
// configuration pointing the maps script and the app's web server at the simulator, and
// helpers to fetch stop records the way the bus route screen has them.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Application.h"
#include "core/Maps.h"
#include "net/API.h"
#include "platform/display/stage.h"
#include "sim/server.h"
#include "sim/web_map/route_kml.h"
#include "tests/support/app_driver.h"
#include "tests/support/paths.h"
#include "tests/support/sim_server.h"

namespace web_map_test {

using nlohmann::json;

// A fixture database of tests/data/web_map, built into a temporary file.
class FixtureNetwork {
public:
  FixtureNetwork() : path_(dir_.path() / "web_map.db") {
    const bool built = testing_support::buildDatabaseFromSql(
        testing_support::testDataDir() / "web_map" / "network.sql", path_);
    EXPECT_TRUE(built) << "the fixture database could not be built";
  }
  const std::filesystem::path& path() const { return path_; }

private:
  testing_support::TempDir dir_;
  std::filesystem::path path_;
};

inline sim::ServerOptions simOptions(const std::optional<std::filesystem::path>& database) {
  sim::ServerOptions options;
  if (database) options.database = *database;
  options.clock.startMs = 1435366800000.0;
  options.clock.frozen = true;
  return options;
}

inline testing_support::AppDriverOptions driverOptions(bool realWebViews, int width, int height) {
  testing_support::AppDriverOptions options;
  options.realWebViews = realWebViews;
  options.width = width;
  options.height = height;
  return options;
}

// Made before the app and gone after it, so the simulator outlives the app's connections.
struct SimHolder {
  explicit SimHolder(const std::optional<std::filesystem::path>& database)
      : sim_(simOptions(database)) {}
  testing_support::SimServer sim_;
};

// A stop's row as the map's marker record reads it; none for none.
inline std::optional<records::Stop> stopOf(const std::optional<json>& row) {
  if (!row) return std::nullopt;
  return records::Stop::fromRow(*row);
}

class WebMapApp : private SimHolder, public testing_support::AppDriver {
public:
  // 480 x 800 pixels by default: a stage of 320 x 533 points at content scale 1.5.
  explicit WebMapApp(bool realWebViews = false,
                     const std::optional<std::filesystem::path>& database = std::nullopt,
                     int width = 480, int height = 800)
      : SimHolder(database), AppDriver(driverOptions(realWebViews, width, height)) {
    EXPECT_TRUE(startUp()) << "the app did not start";
    Application::VELOMBAR = json{{"GMAPS", sim_.staticMapPrefix()},
                                 {"MAPS_API", sim_.baseUrl()},
                                 {"MAPS_SERVER", sim_.baseUrl()}};
  }

  testing_support::SimServer& sim() { return sim_; }

  // The record of a stop from the app's database, as the bus route screen passes it.
  std::optional<json> stopRecord(const std::string& code) {
    std::optional<json> record;
    runUntil([&] {
      if (std::optional<records::Stop> stop = API::instance().getBusStopInfo(code))
        record = stop->toRow();
      return record.has_value();
    });
    return record;
  }

  // The record of a stop of the simulator's database (a fixture's), in the same form.
  std::optional<json> simStopRecord(const std::string& code) {
    const sim::Stop* stop = sim_.server().data().stop(code);
    if (stop == nullptr) return std::nullopt;
    return json{{"BS_CODE", stop->code},
                {"BS_ROAD", stop->road},
                {"BS_NAME", stop->name},
                {"LATITUDE", stop->lat},
                {"LONGITUDE", stop->lng}};
  }

  // The route's stop codes in order, from the simulator's data.
  std::vector<std::string> routeStops(std::string_view key) {
    std::vector<std::string> codes;
    if (const sim::ServiceDirection* service = sim::findRoute(sim_.server().data(), key))
      for (const sim::RouteStop& stop : service->route) codes.push_back(stop.code);
    return codes;
  }

  // Requests the simulator has answered on a path.
  int simRequests(const std::string& path) {
    httplib::Client client("127.0.0.1", sim_.port());
    auto res = client.Get(("/__sim/requests?path=" + path).c_str());
    if (!res || res->status != 200) return -1;
    return json::parse(res->body, nullptr, false).value("count", -1);
  }
  // Sets a fault of the web map's services: "script", "tiles" or "kml".
  void webMapFault(const std::string& service, const json& fault) {
    httplib::Client client("127.0.0.1", sim_.port());
    auto res = client.Post(("/__sim/webmap/" + service).c_str(), fault.dump(), "application/json");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
  }

  // The overlay's parts while they are on the stage, else null.
  platform::display::DisplayObject* onStage(std::string_view name) const {
    platform::display::DisplayObject* object = findAny(name);
    return object && object->stage() == &stage() ? object : nullptr;
  }

  // Frames until done holds, waiting for replies and the web view in between; false when
  // half a minute passes first.
  bool waitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pump(std::chrono::milliseconds(5));
      frame();
    }
    return true;
  }
};

}  // namespace web_map_test
