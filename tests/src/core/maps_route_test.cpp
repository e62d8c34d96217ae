// The web map through the real app with the recording web view of headless runs: what
// showRoute asks of the view (the page once per run, the viewport, the script calls in
// order), the overlay's parts, links the page starts, and closing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Application.h"
#include "core/Maps.h"
#include "platform/device/link_opener.h"
#include "platform/web/null_web_view.h"
#include "tests/src/core/web_map_host.h"

namespace web_map_test {
namespace {

class MapsRouteTest : public ::testing::Test {
protected:
  void SetUp() override {
    start = app.stopRecord("01012");  // Hotel Grand Pacific
    end = app.stopRecord("08057");    // Dhoby Ghaut Stn
    ASSERT_TRUE(start && end);
  }

  platform::NullWebView& view() {
    auto* view = dynamic_cast<platform::NullWebView*>(Maps::webView());
    EXPECT_NE(view, nullptr);
    return *view;
  }

  void open(const std::string& route, const std::optional<json>& from,
            const std::optional<json>& to) {
    Maps::showRoute(route, stopOf(from), stopOf(to), [this] { ++closed; });
    app.frame();
  }

  WebMapApp app;
  std::optional<json> start;
  std::optional<json> end;
  int closed = 0;
};

TEST_F(MapsRouteTest, TheFirstOpeningLoadsThePageAndRunsTheCallsOnceItHasLoaded) {
  open("10-1", start, end);
  platform::NullWebView& v = view();
  EXPECT_TRUE(Maps::isOpen());
  EXPECT_NE(app.onStage(Maps::kWebMapCoverName), nullptr);
  EXPECT_NE(app.onStage(Maps::kModalLayerName), nullptr);
  EXPECT_NE(app.onStage(Maps::kBusyIndicatorName), nullptr);
  EXPECT_EQ(app.onStage(Maps::kMapViewName), nullptr) << "the static map's container stays off";

  // 480 x 800 pixels at scale 1.5: below the 48-point header, above the 50-point footer.
  EXPECT_EQ(v.viewport(), (platform::WebViewport{0, 72, 480, 800 - 72 - 75}));
  ASSERT_EQ(v.loadCount(), 1);
  EXPECT_EQ(v.baseUrl(), app.sim().baseUrl() + "/");
  EXPECT_NE(v.html().find("new Spinner("), std::string::npos) << "spin.js is in the page";
  EXPECT_NE(v.html().find("src=\"" + app.sim().baseUrl() + "/maps/api/js?v=3.exp\""),
            std::string::npos)
      << "the maps script comes from the configured address";
  EXPECT_FALSE(v.attached()) << "not shown before the page has loaded";
  EXPECT_TRUE(v.scripts().empty());

  ASSERT_TRUE(v.simulateLoadComplete());
  EXPECT_TRUE(v.attached());
  const std::vector<std::string> expected = {
      "setStartMarker(1.29684825487647,103.85253591654006,\"<div id='infoTitle'>Hotel Grand "
      "Pacific</div><div id='infoText'>01012 - Victoria St</div>\")",
      "map.setCenter({lat:1.29684825487647,lng:103.85253591654006})",
      "setEndMarker(1.29930997279734,103.84529021429745,\"<div id='infoTitle'>Dhoby Ghaut "
      "Stn</div><div id='infoText'>08057 - Orchard Rd</div>\")",
      "map.setZoom(16);showRoute('10-1')"};
  // The texts are as the database has them, quotes and markup written as escapes.
  std::vector<std::string> decoded;
  for (std::string call : v.scripts()) {
    for (auto [from, to] : {std::pair<std::string, std::string>{"\\u0027", "'"},
                            {"\\u003c", "<"},
                            {"\\u003e", ">"}}) {
      for (std::size_t at = call.find(from); at != std::string::npos; at = call.find(from, at))
        call.replace(at, from.size(), to);
    }
    decoded.push_back(call);
  }
  EXPECT_EQ(decoded, expected);
  for (const std::string& call : v.scripts())
    EXPECT_EQ(call.find_first_of("<>"), std::string::npos) << call;
}

TEST_F(MapsRouteTest, ClosingDetachesAndStopsTheViewAndASecondOpeningRunsTheCallsAtOnce) {
  open("10-1", start, end);
  platform::NullWebView& v = view();
  ASSERT_TRUE(v.simulateLoadComplete());
  const int stopsBefore = v.stopCount();

  // A tap on the footer band, below the view, lands on the modal layer.
  app.tap({160, 520});
  EXPECT_FALSE(Maps::isOpen());
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(v.attached());
  EXPECT_EQ(v.stopCount(), stopsBefore + 1);
  EXPECT_EQ(app.onStage(Maps::kWebMapCoverName), nullptr);
  EXPECT_EQ(app.onStage(Maps::kBusyIndicatorName), nullptr);
  EXPECT_FALSE(Maps::hideMap()) << "nothing left open";
  EXPECT_EQ(closed, 1);

  // A second route whose end stop is not loaded: no end marker call, the rest at once.
  open("14-2", end, std::nullopt);
  EXPECT_EQ(v.loadCount(), 1) << "the page stays loaded";
  EXPECT_TRUE(v.attached());
  ASSERT_EQ(v.scripts().size(), 4u + 3u);
  EXPECT_EQ(v.scripts()[4].rfind("setStartMarker(1.29930997279734,103.84529021429745,", 0), 0u);
  EXPECT_EQ(v.scripts()[5], "map.setCenter({lat:1.29930997279734,lng:103.84529021429745})");
  EXPECT_EQ(v.scripts()[6], "map.setZoom(16);showRoute('14-2')");

  // A tap outside the map, on the header, lands on the modal layer.
  app.tap({160, 20});
  EXPECT_FALSE(Maps::isOpen());
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(Maps::webView(), &v) << "the view is built once";
}

TEST_F(MapsRouteTest, ClosingBeforeThePageHasLoadedLoadsItAgainNextTime) {
  open("10-1", start, end);
  platform::NullWebView& v = view();
  ASSERT_TRUE(Maps::hideMap());
  EXPECT_FALSE(v.loading()) << "the load was stopped";
  EXPECT_TRUE(v.scripts().empty());

  open("10-1", start, end);
  EXPECT_EQ(v.loadCount(), 2);
  EXPECT_FALSE(v.attached());
  ASSERT_TRUE(v.simulateLoadComplete());
  EXPECT_EQ(v.scripts().size(), 4u);
}

// Without its engine the map cannot show a page: the alert mark instead of the busy one, no
// load asked, and closing works as ever.
TEST_F(MapsRouteTest, WithoutTheWebEngineTheMapShowsItsErrorAndCloses) {
  app.webViews().failBackend("the web map's module cannot be loaded");
  open("10-1", start, end);
  EXPECT_TRUE(Maps::isOpen());
  EXPECT_NE(app.onStage(Maps::kErrorIndicatorName), nullptr);
  EXPECT_EQ(app.onStage(Maps::kBusyIndicatorName), nullptr);
  EXPECT_EQ(view().loadCount(), 0);
  app.tap({160, 20});
  EXPECT_FALSE(Maps::isOpen());
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(app.onStage(Maps::kErrorIndicatorName), nullptr);
}

TEST_F(MapsRouteTest, LinksThePageStartsGoToTheSystemAndOnlyOpenableOnes) {
  open("10-1", start, end);
  platform::NullWebView& v = view();
  ASSERT_TRUE(v.simulateLoadComplete());
  EXPECT_FALSE(v.simulateNavigation("https://www.lta.gov.sg/bus?stop=01012"));
  EXPECT_FALSE(v.simulateNavigation("file:///etc/passwd"));
  EXPECT_FALSE(v.simulateNavigation("javascript:alert(1)"));
  EXPECT_EQ(app.links().opened(),
            std::vector<std::string>{"https://www.lta.gov.sg/bus?stop=01012"});
  EXPECT_EQ(app.links().refused(),
            (std::vector<std::string>{"file:///etc/passwd", "javascript:alert(1)"}));
  EXPECT_EQ(v.address(), app.sim().baseUrl() + "/") << "the view stays on the map page";

  ASSERT_TRUE(Maps::hideMap());
  EXPECT_TRUE(v.simulateNavigation("https://www.lta.gov.sg/")) << "no handler while closed";
  EXPECT_EQ(app.links().opened().size(), 1u);
}

TEST_F(MapsRouteTest, AStopWithoutAPositionSetsNoMarker) {
  json unplaced = *start;
  unplaced["LATITUDE"] = nullptr;
  open("10-1", unplaced, end);
  platform::NullWebView& v = view();
  ASSERT_TRUE(v.simulateLoadComplete());
  ASSERT_EQ(v.scripts().size(), 2u);
  EXPECT_EQ(v.scripts()[0].rfind("setEndMarker(", 0), 0u);
}

}  // namespace
}  // namespace web_map_test
