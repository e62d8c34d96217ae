#pragma once
// What the map tests run in: the real app booted headless by the app driver, velombar-sim
// in the test process with the build's database (real stops), the service configuration
// pointing the static map at the simulator, and a small list screen of stops that opens the
// map on a held row the way the list screens do (header hidden, held row scrolled to the
// top, list touches stopped until the map closes).

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Application.h"
#include "STYLES.h"
#include "core/Maps.h"
#include "platform/codec/bitmap.h"
#include "platform/display/display_object_container.h"
#include "platform/display/image.h"
#include "platform/display/sprite.h"
#include "platform/display/texture.h"
#include "platform/net/http_client.h"
#include "screens/AppScreen.h"
#include "screens/ScreenClass.h"
#include "tests/support/app_driver.h"
#include "tests/support/sim_server.h"

namespace maps_test {

namespace display = platform::display;
using display::Point;

// Real stops of the shipped data, with coordinates as the data gives them.
inline const nlohmann::json kHotelGrandPacific = {{"BS_CODE", "01012"},
                                                  {"BS_NAME", "Hotel Grand Pacific"},
                                                  {"LATITUDE", 1.29684825487647},
                                                  {"LONGITUDE", 103.85253591654006}};
inline const nlohmann::json kDhobyGhaut = {{"BS_CODE", "08057"},
                                           {"BS_NAME", "Dhoby Ghaut Stn"},
                                           {"LATITUDE", 1.29930997279734},
                                           {"LONGITUDE", 103.84529021429745}};
inline const nlohmann::json kUnplaced = {
    {"BS_CODE", "99999"}, {"BS_NAME", "Unplaced Stop"}, {"LATITUDE", 0}, {"LONGITUDE", 0}};

// Rows of stops; holding one opens its static map.
class MapHostScreen : public AppScreen {
public:
  static const ScreenClass& screenClass() {
    static const ScreenClass kClass = ScreenClass::of<MapHostScreen>("maps_test::MapHostScreen");
    return kClass;
  }
  // Somewhere for Back to return to.
  class Other;

  void setStops(const std::vector<nlohmann::json>& stops) {
    mStops.clear();
    for (const nlohmann::json& stop : stops) mStops.push_back(records::Stop::fromRow(stop));
    mRedrawRequired = true;
  }
  int rowCount() const override { return static_cast<int>(mStops.size()); }

  void restart() override {
    listenForTouches();
    listenForKeys();
  }
  void exit() override {
    stopListeningForTouches();
    stopListeningForKeys();
  }
  void redraw() override { renderList(); }
  void renderRow(int index, const display::Rectangle& rect) override {
    drawItemBackground(index, rect);
    drawText(mStops[static_cast<std::size_t>(index)].BS_NAME.value_or(""),
             {8, rect.y, 300, rect.height}, STYLES::FONTSIZE_TINY, STYLES::kMainTextColor);
  }

  bool onGestureTapAndHold(int itemIndex) override {
    const records::Stop& stop = mStops.at(static_cast<std::size_t>(itemIndex));
    mHeader->setY(-STYLES::HEADER_HEIGHT);
    scrollToIndex(itemIndex);
    stopListeningForTouches();
    ++opened;
    Maps::showMap(stop.LATITUDE.value(), stop.LONGITUDE.value(), [this] {
      ++closed;
      listenForTouches();
      clampScroll();
    });
    return true;
  }

  bool listensForTouches() const { return hasEventListener(display::event_type::kTouch, this); }

  int opened = 0;
  int closed = 0;

private:
  std::vector<records::Stop> mStops;
};

class MapHostScreen::Other : public MapHostScreen {
public:
  static const ScreenClass& screenClass() {
    static const ScreenClass kClass =
        ScreenClass::of<MapHostScreen::Other>("maps_test::MapHostScreen::Other");
    return kClass;
  }
};

inline sim::ServerOptions simOptions() {
  sim::ServerOptions options;
  options.clock.startMs = 1435366800000.0;
  options.clock.frozen = true;
  return options;
}

inline testing_support::AppDriverOptions driverOptions(int width, int height) {
  testing_support::AppDriverOptions options;
  options.width = width;
  options.height = height;
  return options;
}

// Made before the app and gone after it: the app's HTTP client closes its kept-alive
// connections first, so the simulator stops without waiting them out.
struct SimHolder {
  testing_support::SimServer sim_{simOptions()};
};

class MapApp : private SimHolder, public testing_support::AppDriver {
public:
  // 480 x 800 pixels: a stage of 320 x 533 points at content scale 1.5.
  explicit MapApp(int width = 480, int height = 800) : AppDriver(driverOptions(width, height)) {
    EXPECT_TRUE(startUp()) << "the app did not start";
    Application::VELOMBAR = nlohmann::json{{"GMAPS", sim_.staticMapPrefix()}};
  }

  testing_support::SimServer& sim() { return sim_; }

  // The host screen, active, listing `stops` from the top with the header shown.
  MapHostScreen& show(std::vector<nlohmann::json> stops, const ScreenParams& params = {}) {
    auto* screen = dynamic_cast<MapHostScreen*>(
        app().setScreen(MapHostScreen::screenClass(), Screen::TRANSIT_NONE, params));
    EXPECT_NE(screen, nullptr);
    screen->setStops(std::move(stops));
    frame();
    return *screen;
  }

  // Holds row i of the active list until the hold fires, then lifts.
  void holdRow(int i) {
    auto* screen = dynamic_cast<AppScreen*>(activeScreen());
    ASSERT_NE(screen, nullptr);
    hold({160, screen->scrollY() + 88.0 * i + 44});
  }

  // The location key's image request, as the app sends it to the simulator; the size is
  // the map's below the held row (a 320 x 533 stage by default).
  static std::string query(const nlohmann::json& stop, const char* scale = "1.5",
                           const char* size = "320x445") {
    return "center=" +
           Maps::locationKey(stop["LATITUDE"].get<double>(), stop["LONGITUDE"].get<double>()) +
           "&size=" + size + "&scale=" + scale;
  }

  // Requests the simulator has answered for static maps.
  int mapRequests() {
    nlohmann::json summary = simGet("/__sim/requests?path=/staticmap");
    return summary.is_object() ? summary.value("count", -1) : -1;
  }
  // The queries of the static map requests answered, oldest first.
  std::vector<std::string> mapQueries() {
    std::vector<std::string> queries;
    nlohmann::json summary = simGet("/__sim/requests");
    for (const auto& request : summary.value("recent", nlohmann::json::array()))
      if (request.value("path", "") == "/staticmap") queries.push_back(request.value("query", ""));
    return queries;
  }
  // Sets the simulator's answer to static map requests ({"mode": ...}).
  void mapFault(const nlohmann::json& fault) {
    httplib::Client client("127.0.0.1", sim_.port());
    auto res = client.Post("/__sim/staticmap", fault.dump(), "application/json");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
  }
  // The picture the simulator draws for a query.
  std::optional<platform::Bitmap> simImage(const std::string& query) {
    httplib::Client client("127.0.0.1", sim_.port());
    client.set_read_timeout(30, 0);
    auto res = client.Get(("/staticmap?" + query).c_str());
    if (!res || res->status != 200) return std::nullopt;
    return platform::decodeImage(
        {reinterpret_cast<const std::uint8_t*>(res->body.data()), res->body.size()});
  }

  // The overlay's parts while they are on the stage, else null. The modal layer is
  // invisible (alpha 0) but takes touches; the image may still be fading in from alpha 0.
  display::DisplayObject* onStage(std::string_view name) const {
    display::DisplayObject* object = findAny(name);
    return object && object->stage() == &stage() ? object : nullptr;
  }
  display::DisplayObject* modalLayer() const { return onStage(Maps::kModalLayerName); }
  display::Sprite* mapView() const {
    return dynamic_cast<display::Sprite*>(onStage(Maps::kMapViewName));
  }
  display::Image* mapImage() const {
    return dynamic_cast<display::Image*>(onStage(Maps::kMapImageName));
  }
  display::DisplayObject* strip() const { return onStage(Maps::kOpenInMapsName); }
  display::DisplayObject* busy() const { return onStage(Maps::kBusyIndicatorName); }
  display::DisplayObject* error() const { return onStage(Maps::kErrorIndicatorName); }

  // Frames until `done` holds, waiting for the simulator's replies in between; false when
  // half a minute passes first (a reply the simulator holds back takes seconds).
  bool waitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pump(std::chrono::milliseconds(20));
      frame();
    }
    return true;
  }
  bool waitForImage() {
    return waitUntil([this] { return mapImage() != nullptr; });
  }
  // Until no request of the app is in flight.
  bool waitForReplies() {
    return waitUntil([this] { return http().inFlight() == 0; });
  }

private:
  nlohmann::json simGet(const std::string& target) {
    httplib::Client client("127.0.0.1", sim_.port());
    auto res = client.Get(target.c_str());
    if (!res || res->status != 200) return nlohmann::json();
    return nlohmann::json::parse(res->body, nullptr, false);
  }
};

}  // namespace maps_test
