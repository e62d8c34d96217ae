// The web map of Maps: the map page in the web view, opened by the bus route screen.

#include <cmath>
#include <utility>

#include "Application.h"
#include "core/MapScript.h"
#include "core/Maps.h"
#include "core/ServiceConfig.h"
#include "display/ImageButton.h"
#include "platform/device/directories.h"
#include "platform/device/link_opener.h"
#include "platform/display/image.h"
#include "platform/display/quad.h"
#include "platform/display/stage.h"
#include "platform/host/frame_loop.h"
#include "platform/runtime/runtime.h"
#include "platform/web/web_view.h"

namespace display = platform::display;

namespace {

constexpr std::uint32_t kWebMapCoverColor = 0x272727;
constexpr double kHeaderPoints = 48;
constexpr double kFooterPoints = 50;
constexpr std::string_view kMapsApiToken = "@MAPS_API@";
// The page's address when the configuration names no web server: it fetches nothing of ours.
constexpr std::string_view kNoServer = "about:blank";

// A stop's position as literals, or nullopt when it has none that a marker can stand on.
std::optional<std::pair<std::string, std::string>> position(const records::Stop& stop) {
  if (!stop.LATITUDE || !stop.LONGITUDE) return std::nullopt;
  auto latText = map_script::number(*stop.LATITUDE);
  auto lngText = map_script::number(*stop.LONGITUDE);
  if (!latText || !lngText) return std::nullopt;
  return std::pair{std::move(*latText), std::move(*lngText)};
}

std::optional<std::string> configured(std::string_view key) {
  if (!Application::VELOMBAR) return std::nullopt;
  return ServiceConfig::baseAddress(*Application::VELOMBAR, key);
}

// The web view's place in pixels: the stage between the header and the footer band.
platform::WebViewport webMapViewport(double contentScale) {
  const display::Rectangle visible = platform::Runtime::frameLoop().visibleBounds();
  platform::WebViewport viewport;
  viewport.x = 0;
  viewport.y = static_cast<int>(std::lround(kHeaderPoints * contentScale));
  viewport.width = static_cast<int>(std::lround(visible.width));
  viewport.height = static_cast<int>(
      std::lround(visible.height - kHeaderPoints * contentScale - kFooterPoints * contentScale));
  return viewport;
}

}  // namespace

std::optional<std::string> Maps::MAPS;
bool Maps::sMapsRead = false;
bool Maps::sMapsLoading = false;
std::shared_ptr<display::Quad> Maps::mWebMapCover;
std::unique_ptr<platform::WebView> Maps::mapWebView;
std::string Maps::sRoute;
std::optional<records::Stop> Maps::sStart;
std::optional<records::Stop> Maps::sEnd;

std::string Maps::stopInfoText(const records::Stop& stop) {
  return "<div id='infoTitle'>" + map_script::html(stop.BS_NAME.value_or("")) +
         "</div><div id='infoText'>" + map_script::html(stop.BS_CODE) + " - " +
         map_script::html(stop.BS_ROAD.value_or("")) + "</div>";
}

std::vector<std::string> Maps::routeScriptCalls(const std::string& route,
                                                const std::optional<records::Stop>& start,
                                                const std::optional<records::Stop>& end) {
  std::vector<std::string> calls;
  if (start) {
    if (const auto at = position(*start)) {
      calls.push_back("setStartMarker(" + at->first + "," + at->second + "," +
                      map_script::string(stopInfoText(*start)) + ")");
      calls.push_back("map.setCenter({lat:" + at->first + ",lng:" + at->second + "})");
    }
  }
  if (end) {
    if (const auto at = position(*end)) {
      calls.push_back("setEndMarker(" + at->first + "," + at->second + "," +
                      map_script::string(stopInfoText(*end)) + ")");
    }
  }
  calls.push_back("map.setZoom(16);showRoute(" + map_script::singleQuoted(route) + ")");
  return calls;
}

std::string Maps::mapPage(std::string_view resource, std::string_view mapsApiBase) {
  std::string page(resource);
  const std::string address = map_script::html(mapsApiBase);
  for (std::size_t at = page.find(kMapsApiToken); at != std::string::npos;
       at = page.find(kMapsApiToken, at + address.size())) {
    page.replace(at, kMapsApiToken.size(), address);
  }
  return page;
}

void Maps::showRoute(const std::string& route, const std::optional<records::Stop>& start,
                     const std::optional<records::Stop>& end, std::function<void()> closeCallBack) {
  // Back closes the overlay before the screen under it sees the key.
  Application::setOverlayCloser([] { return hideMap(); });
  buildOverlay();
  buildWebMap();
  display::Stage& stage = platform::Runtime::stage();
  stage.addChild(mWebMapCover);
  stage.addChild(mModaLayer);
  // The web view spans the window, both panes of a wide one.
  mModaLayer->setX(0);
  mModaLayer->setWidth(stage.stageWidth());
  sCloseCallBack = std::move(closeCallBack);
  buildIndicators();
  mErrorIndicator->removeFromParent();
  // Without the web engine no page will ever load: the alert mark, and closing works.
  if (!platform::Runtime::webViews().backendError().empty()) {
    stage.addChild(mErrorIndicator);
    return;
  }
  // It turns under the web view until the overlay closes.
  showBusy();

  sRoute = route;
  sStart = start;
  sEnd = end;

  mapWebView->setLoadCompleteHandler([] { onMapPageLoaded(); });
  // A link the page starts goes to the system, never into the map's view.
  mapWebView->setNavigationHandler([](const std::string& url) {
    platform::Runtime::links().open(url);
    return false;
  });

  mapWebView->setViewport(webMapViewport(contentScale()));

  if (!sMapsRead) {
    sMapsRead = true;
    const auto bytes = platform::Runtime::directories().readFile(
        platform::Runtime::directories().installDir() / kMapPageResource);
    // A page that cannot be read is an empty one: the map stays blank, closing works.
    MAPS = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  }
  if (MAPS) {
    loadMapPage();
  } else {
    onLocationLoaded();
  }
}

void Maps::loadMapPage() {
  if (sMapsLoading) return;
  sMapsLoading = true;
  const std::string api = configured(MAPS_API).value_or(std::string(kDefaultMapsApi));
  const std::string base = configured(MAPS_SERVER).value_or(std::string(kNoServer));
  mapWebView->loadHtml(mapPage(*MAPS, api), base + "/");
}

void Maps::onMapPageLoaded() {
  sMapsLoading = false;
  // Loaded once per run: later openings only run the calls.
  MAPS.reset();
  onLocationLoaded();
}

void Maps::onLocationLoaded() {
  if (!mapWebView) return;
  mapWebView->attach();
  for (const std::string& call : routeScriptCalls(sRoute, sStart, sEnd)) {
    mapWebView->runScript(call);
  }
}

void Maps::resizeWebMap() {
  const double width = platform::Runtime::stage().stageWidth();
  if (mWebMapCover) mWebMapCover->setQuadSize(width, Application::STAGE_HEIGHT);
  if (mModaLayer && mWebMapCover && mWebMapCover->parent()) mModaLayer->setWidth(width);
  // Only an open web map has a place on the screen to follow.
  if (mapWebView && mWebMapCover && mWebMapCover->parent())
    mapWebView->setViewport(webMapViewport(contentScale()));
}

void Maps::buildWebMap() {
  if (!mWebMapCover) {
    mWebMapCover = std::make_shared<display::Quad>(platform::Runtime::stage().stageWidth(),
                                                   Application::STAGE_HEIGHT, kWebMapCoverColor);
    mWebMapCover->setY(kHeaderPoints);
    mWebMapCover->setTouchable(false);
    mWebMapCover->setName(std::string(kWebMapCoverName));
  }
  if (!mapWebView) mapWebView = platform::Runtime::webViews().create();
}

void Maps::closeWebMap() {
  if (mWebMapCover) mWebMapCover->removeFromParent();
  if (!mapWebView) return;
  mapWebView->setLoadCompleteHandler({});
  mapWebView->setNavigationHandler({});
  mapWebView->detach();
  mapWebView->stopLoading();
  // A first load stopped before it finished has loaded nothing; the next opening loads the
  // page again instead of running its calls in an empty view.
  sMapsLoading = false;
}

void Maps::resetWebMap() {
  closeWebMap();
  MAPS.reset();
  sMapsRead = false;
  sMapsLoading = false;
  mWebMapCover.reset();
  mapWebView.reset();
  sRoute.clear();
  sStart.reset();
  sEnd.reset();
}
