// The web map in a real browser engine (WebKitGTK on the X server, under Xvfb in CI) against
// velombar-sim: the map page, the simulator's maps script, tiles, route KML and markers.
// Skipped without an X server.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Maps.h"
#include "platform/codec/bitmap.h"
#include "platform/device/link_opener.h"
#include "platform/web/web_view.h"
#include "sim/web_map/route_kml.h"
#include "tests/src/core/web_map_host.h"
#include "tests/support/window_sizes.h"

namespace web_map_test {
namespace {

// Gives each test a fresh app and helpers that drive it while the page works. Page scripts answer
// asynchronously, so the helpers keep the app running until a result comes or time runs out.
class WebMapBrowserTest : public ::testing::Test {
protected:
  void SetUp() override { start(std::nullopt); }

  void start(const std::optional<std::filesystem::path>& database, int width = 480,
             int height = 800) {
    // The old app is destroyed before the new one is built; assigning alone would have both alive
    // at once. This matters when a test calls start() again after SetUp().
    app.reset();
    app = std::make_unique<WebMapApp>(true, database, width, height);
    if (!app->webViewFactory().hasRealBackend()) {
      // Skipping from within SetUp() also keeps the test body from running.
      GTEST_SKIP() << "no X server for WebKit views; ./test.sh runs these under xvfb-run";
    }
  }

  void open(const std::string& route, const std::optional<json>& from,
            const std::optional<json>& to) {
    // An absent stop is passed on as absent, which leaves that end's marker as the page has it.
    // The callback counts closings, so tests can tell one closing from two.
    Maps::showRoute(route, stopOf(from), stopOf(to), [this] { ++closed; });
  }

  // Needs a web view to exist, so call it after open().
  platform::WebView& view() { return *Maps::webView(); }

  // Runs script in the page and waits for its value (JSON text).
  std::string eval(const std::string& script) {
    // Stays empty until the callback runs. If it never does, the expectation fails and the caller
    // gets an empty string instead of a hang.
    std::optional<platform::ScriptResult> result;
    view().runScript(script, [&](const platform::ScriptResult& r) { result = r; });
    EXPECT_TRUE(app->waitUntil([&] { return result.has_value(); })) << script;
    if (!result) return "";
    EXPECT_TRUE(result->ok) << script << ": " << result->error;
    return result->json;
  }
  // Exceptions are turned off, so an empty or broken answer becomes a discarded value. That is no
  // array, and the callers' is_array() checks then fail cleanly.
  json evalJson(const std::string& script) { return json::parse(eval(script), nullptr, false); }
  // Until script's value is expected; false after half a minute.
  bool waitForValue(const std::string& script, const std::string& expected) {
    // Compares JSON text, so an expected string carries its own quotes: the status OK is written
    // "\"OK\"". The script runs anew in each round and must therefore be free of side effects.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string last;
    while (std::chrono::steady_clock::now() < deadline) {
      last = eval(script);
      if (last == expected) return true;
      // Running a few frames between polls lets the app and page move on before the next look.
      for (int i = 0; i < 5; ++i) app->frame();
    }
    ADD_FAILURE() << script << " stayed " << last << ", expected " << expected;
    return false;
  }
  bool waitForRoute(const std::string& route) {
    // The page is reused between openings, so an OK status could still belong to the previous
    // route. Checking the end of the layer's URL first ties the status to this route; until it
    // matches, the expression gives a falsy value instead of a status.
    return app->waitUntil([&] { return view().attached(); }) &&
           waitForValue("routeLayer && routeLayer.getUrl().endsWith('route=" + route +
                            "') && routeLayer.getStatus()",
                        "\"OK\"");
  }

  std::optional<platform::Bitmap> snapshot() {
    std::optional<platform::Bitmap> picture;
    // The picture may come back empty when a snapshot fails, so arrival is tracked apart from the
    // picture itself.
    bool done = false;
    view().snapshot([&](std::optional<platform::Bitmap> p) {
      picture = std::move(p);
      done = true;
    });
    EXPECT_TRUE(app->waitUntil([&] { return done; }));
    return picture;
  }

  // The marker's position, its visibility and where its pin's tip stands off the position's
  // place in the map, in CSS pixels.
  json markerState(const std::string& marker) {
    // getBoundingClientRect counts from the viewport and latLngToContainerPoint from the map's
    // corner, so the frame's corner is subtracted before comparing. The tip is the middle of the
    // icon's bottom edge: a 20 pixel wide icon with its left at 230 in a frame at 0 points to 240,
    // and a stop at 240 gives an offset of 0.
    return evalJson(
        "(function (m) { var p = m.getPosition(); if (!p) return null;"
        " var at = map._l.latLngToContainerPoint([p.lat(), p.lng()]);"
        " var box = m._l._icon.getBoundingClientRect();"
        " var frame = map.getDiv().getBoundingClientRect();"
        " return [p.lat(), p.lng(), m.getVisible(),"
        " box.left + box.width / 2 - frame.left - at.x, box.bottom - frame.top - at.y];"
        "})(" +
        marker + ")");
  }

  void expectMarkerAt(const std::string& marker, const json& stop) {
    const json state = markerState(marker);
    // This assertion leaves only the helper; the calling test carries on with its failure
    // recorded.
    ASSERT_TRUE(state.is_array()) << marker << " has no position";
    // Coordinates must survive the trip through the page exactly, while the pin's place on screen
    // may be off by one pixel.
    EXPECT_EQ(state[0].get<double>(), stop["LATITUDE"].get<double>()) << marker;
    EXPECT_EQ(state[1].get<double>(), stop["LONGITUDE"].get<double>()) << marker;
    EXPECT_EQ(state[2], true) << marker;
    EXPECT_LE(std::abs(state[3].get<double>()), 1.0) << marker << "'s tip stands off its stop";
    EXPECT_LE(std::abs(state[4].get<double>()), 1.0) << marker << "'s tip stands off its stop";
  }

  std::unique_ptr<WebMapApp> app;
  int closed = 0;
};

bool routeColoured(std::uint32_t rgba) {
  // The pixel has red in its top byte and alpha in its lowest, while kRouteColour has red in bits
  // 16 to 23, hence the different shifts. Each channel may differ by up to 29, which leaves room
  // for blended line edges.
  const int r = static_cast<int>(rgba >> 24), g = static_cast<int>((rgba >> 16) & 0xFF),
            b = static_cast<int>((rgba >> 8) & 0xFF);
  return std::abs(r - static_cast<int>(sim::kRouteColour >> 16)) < 30 &&
         std::abs(g - static_cast<int>((sim::kRouteColour >> 8) & 0xFF)) < 30 &&
         std::abs(b - static_cast<int>(sim::kRouteColour & 0xFF)) < 30;
}

TEST_F(WebMapBrowserTest, TheRouteIsDrawnWithItsMarkersAndASecondOpeningReusesThePage) {
  const std::vector<std::string> codes = app->routeStops("10-1");
  // With six stops the middle pair has indexes 3 and 4, so neither is an end stop, where a pin
  // would stand. It also keeps size / 2 + 1 within the list.
  ASSERT_GE(codes.size(), 6u);
  const std::optional<json> first = app->stopRecord(codes.front());
  const std::optional<json> last = app->stopRecord(codes.back());
  ASSERT_TRUE(first && last);

  open("10-1", first, last);
  ASSERT_TRUE(waitForRoute("10-1"));
  EXPECT_TRUE(waitForValue("document.querySelector('.spinner') === null", "true"))
      << "the spinner stops once the tiles have loaded";
  expectMarkerAt("startMarker", *first);
  expectMarkerAt("endMarker", *last);

  // Pixels of the route's colour halfway between two stops in the middle of the route.
  const std::optional<json> a = app->stopRecord(codes[codes.size() / 2]);
  const std::optional<json> b = app->stopRecord(codes[codes.size() / 2 + 1]);
  ASSERT_TRUE(a && b);
  // The map answers in CSS pixels but the snapshot is indexed in the screen's own pixels, so the
  // point is scaled: at a ratio of 2, (240, 400) becomes (480, 800). std::to_string keeps six
  // decimals, about a tenth of a metre.
  const json middle = evalJson(
      "(function () { var p = map._l.latLngToContainerPoint([" +
      std::to_string(((*a)["LATITUDE"].get<double>() + (*b)["LATITUDE"].get<double>()) / 2) + "," +
      std::to_string(((*a)["LONGITUDE"].get<double>() + (*b)["LONGITUDE"].get<double>()) / 2) +
      "]); return [p.x * devicePixelRatio, p.y * devicePixelRatio]; })()");
  ASSERT_TRUE(middle.is_array());
  const std::optional<platform::Bitmap> picture = snapshot();
  ASSERT_TRUE(picture) << "no snapshot of the view";
  const int cx = static_cast<int>(std::lround(middle[0].get<double>()));
  const int cy = static_cast<int>(std::lround(middle[1].get<double>()));
  // The two pixel border keeps the 5 by 5 sample below inside the picture.
  ASSERT_TRUE(cx >= 2 && cy >= 2 && cx < picture->width - 2 && cy < picture->height - 2)
      << "the route's middle lies outside the view: " << middle;
  int coloured = 0;
  for (int y = cy - 2; y <= cy + 2; ++y)
    for (int x = cx - 2; x <= cx + 2; ++x) coloured += routeColoured(picture->pixel(x, y));
  // A line one pixel wide crossing the 25 sampled pixels from side to side already covers 5 of
  // them.
  EXPECT_GE(coloured, 5) << "no route drawn at " << cx << "," << cy;
  // A picture filled with the route's colour would pass the count above, so two corners must be
  // free of it.
  const int corner =
      routeColoured(picture->pixel(1, 1)) + routeColoured(picture->pixel(1, picture->height - 2));
  EXPECT_EQ(corner, 0) << "the whole view is the route's colour";

  // A variable set on the window is lost on a page load, so finding it after the second opening
  // proves the page was kept.
  eval("window.firstPage = 'still here'");
  ASSERT_TRUE(Maps::hideMap());
  EXPECT_FALSE(view().attached());
  EXPECT_EQ(closed, 1);

  // The other direction, its end stop not loaded: the page is not loaded again, the end
  // marker stays where the first route put it.
  const std::vector<std::string> back = app->routeStops("10-2");
  ASSERT_FALSE(back.empty());
  const std::optional<json> backStart = app->stopRecord(back.front());
  ASSERT_TRUE(backStart);
  open("10-2", backStart, std::nullopt);
  ASSERT_TRUE(waitForRoute("10-2"));
  EXPECT_EQ(eval("window.firstPage"), "\"still here\"");
  // One script request over both openings confirms the reuse, while the route file is fetched once
  // per route.
  EXPECT_EQ(app->simRequests("/maps/api/js"), 1);
  EXPECT_EQ(app->simRequests("/velombar/maps/kml/"), 2);
  expectMarkerAt("startMarker", *backStart);
  expectMarkerAt("endMarker", *last);
  ASSERT_TRUE(Maps::hideMap());
  EXPECT_EQ(closed, 2);
}

TEST_F(WebMapBrowserTest, StopTextsShowAsTextAndRunNothingAndLinksGoToTheSystem) {
  FixtureNetwork network;
  // Replaces the app that SetUp() started with one that runs on the fixture network's database.
  start(network.path());
  const std::optional<json> odd = app->simStopRecord("70021");
  const std::optional<json> last = app->simStopRecord("70031");
  ASSERT_TRUE(odd && last);

  open("7-1", odd, last);
  ASSERT_TRUE(waitForRoute("7-1"));
  // Collects the popup's title, its text, the number of elements inside it and the type of a
  // global that must not exist. Markup in a stop's text, if parsed, would raise the count above
  // the 2 expected, and a script run from it could define the global.
  const std::string info =
      "[document.getElementById('infoTitle').textContent,"
      " document.getElementById('infoText').textContent,"
      " document.querySelectorAll('.leaflet-popup-content *').length, typeof window.pwned]";
  eval("google.maps.event.trigger(startMarker, 'click')");
  EXPECT_EQ(evalJson(info),
            json::array({(*odd)["BS_NAME"], "70021 - " + (*odd)["BS_ROAD"].get<std::string>(), 2,
                         "undefined"}));
  // The count is still 2 after the second click, so the first popup's content is gone and the
  // texts are now the end stop's.
  eval("google.maps.event.trigger(endMarker, 'click')");
  EXPECT_EQ(evalJson(info),
            json::array({(*last)["BS_NAME"], "70031 - " + (*last)["BS_ROAD"].get<std::string>(), 2,
                         "undefined"}));

  // A link in the page: handed on, the page stays; a scheme the system does not open is refused.
  const std::string elsewhere = app->sim().baseUrl() + "/elsewhere";
  // Dumping the address as JSON gives a quoted and escaped string that is also a valid script
  // literal.
  eval(
      "(function (href) { var a = document.createElement('a'); a.href = href;"
      " document.body.appendChild(a); a.click(); })(" +
      json(elsewhere).dump() + ")");
  // The link is handed over after the script has returned, so the test waits for it to be
  // recorded.
  ASSERT_TRUE(app->waitUntil([&] { return !app->links().opened().empty(); }));
  EXPECT_EQ(app->links().opened(), std::vector<std::string>{elsewhere});
  eval("location.href = 'intent://scan/#Intent'");
  ASSERT_TRUE(app->waitUntil([&] { return !app->links().refused().empty(); }));
  EXPECT_EQ(app->links().refused(), std::vector<std::string>{"intent://scan/#Intent"});
  // This function belongs to the map page, so its presence shows that neither link navigated away.
  EXPECT_EQ(eval("typeof setStartMarker"), "\"function\"") << "the map page stays";
  ASSERT_TRUE(Maps::hideMap());
}

TEST_F(WebMapBrowserTest, WithoutTheMapsScriptThePageStaysBlankWithItsSpinnerAndClosingWorks) {
  // Set before opening, because the page asks for the script while it loads.
  app->webMapFault("script", {{"mode", "error"}, {"status", 503}});
  const std::optional<json> stop = app->stopRecord("01012");
  ASSERT_TRUE(stop);
  open("10-1", stop, stop);
  ASSERT_TRUE(app->waitUntil([&] { return view().attached(); }));
  // The page itself loads and attaches even though its script failed: the google object was never
  // defined and the map was never made.
  EXPECT_EQ(eval("[typeof google, map === null]"), "[\"undefined\",true]");
  // Gives the spinner time to be removed by mistake before it is counted.
  for (int i = 0; i < 30; ++i) app->frame();
  EXPECT_EQ(eval("document.querySelectorAll('#spin .spinner').length"), "1")
      << "the spinner keeps turning";
  ASSERT_TRUE(Maps::hideMap());
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(view().attached());
}

TEST_F(WebMapBrowserTest, AHangingMapsScriptLeavesTheBusyMarkTurningAndClosingWorks) {
  // The reply is held back for ten minutes, far longer than the test runs.
  app->webMapFault("script", {{"mode", "delay"}, {"delayMs", 600000}, {"count", 1}});
  const std::optional<json> stop = app->stopRecord("01012");
  ASSERT_TRUE(stop);
  open("10-1", stop, stop);
  // The page waits for its maps script, which never comes.
  for (int i = 0; i < 60; ++i) {
    // Sixty rounds of 20 ms, about 1.2 seconds. The time is fixed because the test expects nothing
    // to happen, so there is no condition to wait for.
    app->pump(std::chrono::milliseconds(20));
    app->frame();
  }
  EXPECT_EQ(app->simRequests("/maps/api/js"), 0);
  EXPECT_FALSE(view().attached()) << "the page has not loaded";
  // Unlike a script that fails, one that hangs keeps the page from finishing, so the view stays
  // detached and the app's own busy mark is shown. Closing must then remove that mark too.
  EXPECT_NE(app->onStage(Maps::kBusyIndicatorName), nullptr);
  ASSERT_TRUE(Maps::hideMap());
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(app->onStage(Maps::kBusyIndicatorName), nullptr);
  EXPECT_FALSE(view().attached());
}

TEST_F(WebMapBrowserTest, AFailingRouteLeavesTheMarkersAndClosingWorks) {
  app->webMapFault("kml", {{"mode", "error"}, {"status", 500}});
  const std::optional<json> stop = app->stopRecord("01012");
  ASSERT_TRUE(stop);
  open("10-1", stop, std::nullopt);
  ASSERT_TRUE(app->waitUntil([&] { return view().attached(); }));
  // waitForRoute() can't be used here, since it waits for the status OK.
  EXPECT_TRUE(waitForValue("routeLayer && routeLayer.getStatus()", "\"FETCH_ERROR\""));
  EXPECT_EQ(eval("document.querySelectorAll('.leaflet-overlay-pane path').length"), "0");
  expectMarkerAt("startMarker", *stop);
  // On a fresh page an end marker that was given no stop stays hidden; on a reused page it keeps
  // its former place.
  EXPECT_EQ(eval("endMarker.getVisible()"), "false");
  ASSERT_TRUE(Maps::hideMap());
  EXPECT_EQ(closed, 1);
}

using testing_support::kWindows;
using testing_support::WindowCase;

class WebMapBrowserAtSize : public WebMapBrowserTest,
                            public testing::WithParamInterface<WindowCase> {
protected:
  // Replaces the base SetUp() instead of adding to it, so the app is started just once, at the
  // window's size.
  void SetUp() override { start(std::nullopt, GetParam().width, GetParam().height); }
};

TEST_P(WebMapBrowserAtSize, TheRouteAndBothEndMarkersFitInsideTheMapWithAMargin) {
  const std::vector<std::string> codes = app->routeStops("10-1");
  ASSERT_GE(codes.size(), 6u);
  const std::optional<json> first = app->stopRecord(codes.front());
  const std::optional<json> last = app->stopRecord(codes.back());
  ASSERT_TRUE(first && last);
  open("10-1", first, last);
  ASSERT_TRUE(waitForRoute("10-1"));
  // Boxes relative to the map's frame, in CSS pixels: the frame, both pins, the route.
  const json boxes = evalJson(
      "(function () { var frame = map.getDiv().getBoundingClientRect();"
      " function box(r) { return [r.left - frame.left, r.top - frame.top,"
      " r.right - frame.left, r.bottom - frame.top]; }"
      " var b = routeLayer._l.getBounds();"
      " var nw = map._l.latLngToContainerPoint(b.getNorthWest());"
      " var se = map._l.latLngToContainerPoint(b.getSouthEast());"
      " return [[0, 0, frame.width, frame.height],"
      " box(startMarker._l._icon.getBoundingClientRect()),"
      " box(endMarker._l._icon.getBoundingClientRect()), [nw.x, nw.y, se.x, se.y]]; })()");
  ASSERT_TRUE(boxes.is_array() && boxes.size() == 4) << boxes;
  const double width = boxes[0][2].get<double>();
  const double height = boxes[0][3].get<double>();
  ASSERT_GT(width, 0);
  ASSERT_GT(height, 0);
  // Box 0 is the frame itself, so the checks start at 1.
  for (std::size_t i = 1; i < 4; ++i) {
    SCOPED_TRACE(i == 1 ? "start marker" : i == 2 ? "end marker" : "route");
    const json& box = boxes[i];
    // A margin of 4 CSS pixels is required on each side: in a frame 480 wide, a box must lie
    // between 4 and 476.
    EXPECT_GE(box[0].get<double>(), 4) << box;
    EXPECT_GE(box[1].get<double>(), 4) << box;
    EXPECT_LE(box[2].get<double>(), width - 4) << box;
    EXPECT_LE(box[3].get<double>(), height - 4) << box;
  }
  ASSERT_TRUE(Maps::hideMap());
}

// Runs the size test once for each entry of kWindows.
INSTANTIATE_TEST_SUITE_P(Windows, WebMapBrowserAtSize, testing::ValuesIn(kWindows),
                         testing_support::WindowCaseName());

}  // namespace
}  // namespace web_map_test
