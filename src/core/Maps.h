#pragma once
// The map overlay above the active screen: the static map of one position, or the web map of
// a route. All its state is class-level; at most one overlay is open at a time, and it counts
// as open exactly while its modal layer is on the stage.
//
// The static map is an image fetched from the static-map service (the configuration's
// `GMAPS` prefix, then the location key, size and scale), cached per location key for the
// whole run. It leaves the top row of the stage uncovered, so the held row stays in view; a
// tap there (or anywhere outside the map) closes the overlay, and so does Back. The image can
// be panned and pinched, and a strip at the bottom hands the position to the public maps site.
//
// The web map shows the app's map page (the resource `gmaps_html`) in a web view between the
// header and the footer band: the route of one direction of a bus service drawn from the
// app's route service, with a start and an end marker. The page is loaded once per run; later
// openings only run the script calls that move the markers and point the route at the new key.
//
// Display parts are built on first use and kept; they carry names (the k...Name constants)
// so that a driver can find them on the stage.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Records.h"

class ImageButton;

namespace platform {
class WebView;
}

namespace platform::display {
class Event;
class Image;
class Quad;
class Sprite;
class TextureSource;
}  // namespace platform::display

class Maps {
public:
  Maps() = delete;

  // Opens the static map of a position (degrees); `closeCallBack` (may be empty) is called
  // once when the overlay closes. A position not placed (latitude or longitude 0, or not a
  // number) opens nothing and calls the callback at once.
  static void showMap(double lat, double lng, std::function<void()> closeCallBack = {});
  // Closes whichever overlay is open and returns true; false, doing nothing, when none is.
  static bool hideMap();
  // Whether an overlay is open: exactly while its modal layer is on the stage.
  static bool isOpen();
  // Lays the overlay's parts out across the stage again after it changed size; an open map
  // is fitted to the new size.
  static void stageResized();

  // Opens the web map of a route key ("SVC_NUM-SVC_DIR") with the records of its start and
  // end stops (either may be absent, and then the marker an earlier opening placed stays).
  // `closeCallBack` is called once on closing.
  static void showRoute(const std::string& route, const std::optional<records::Stop>& start,
                        const std::optional<records::Stop>& end,
                        std::function<void()> closeCallBack = {});
  // Runs once the map page has loaded: shows the web view and runs the route's script calls.
  static void onLocationLoaded();

  // The script calls that show a route in the page, in the order they run: the start marker
  // and the centre on it, the end marker (each only for a stop passed with a position), and
  // the zoom with the route.
  static std::vector<std::string> routeScriptCalls(const std::string& route,
                                                   const std::optional<records::Stop>& start,
                                                   const std::optional<records::Stop>& end);
  // A stop's info text for its marker, its texts HTML-escaped.
  static std::string stopInfoText(const records::Stop& stop);
  // The map page as loaded: the resource's text with the maps script's address put in.
  static std::string mapPage(std::string_view resource, std::string_view mapsApiBase);

  // The text naming a position: each coordinate as the shortest decimal that reads back to
  // the same double, joined by ",".
  static std::string locationKey(double lat, double lng);
  // The image address: prefix, key, "&size=WxH&scale=" and the lesser of 2 and the
  // content scale as the shortest decimal; the size is the map's (MapImageLayout).
  static std::string staticMapAddress(std::string_view prefix, std::string_view key,
                                      double contentScale, int width, int height);
  // The public maps site's address of a key: siteBase + "/maps?z=18&q=" + key.
  static std::string mapsLink(std::string_view siteBase, std::string_view key);

  // The optional configuration field holding the public maps site's base address, and the
  // address used without it.
  static constexpr std::string_view MAPS_SITE = "MAPS_SITE";
  static constexpr std::string_view kDefaultMapsSite = "https://maps.google.com";
  // The optional configuration fields holding the base addresses of the maps JavaScript API
  // and of the app's own web server (marker images, route files), and the API's address used
  // without one. Without a web server the page has no markers' pictures and no routes.
  static constexpr std::string_view MAPS_API = "MAPS_API";
  static constexpr std::string_view MAPS_SERVER = "MAPS_SERVER";
  static constexpr std::string_view kDefaultMapsApi = "https://maps.googleapis.com";
  // The resource in the install directory.
  static constexpr std::string_view kMapPageResource = "gmaps_html";

  static constexpr std::string_view kModalLayerName = "Maps.modalLayer";
  static constexpr std::string_view kMapViewName = "Maps.mapView";
  static constexpr std::string_view kMapImageName = "Maps.mapImage";
  static constexpr std::string_view kOpenInMapsName = "Maps.openInMaps";
  static constexpr std::string_view kBusyIndicatorName = "Maps.busy";
  static constexpr std::string_view kErrorIndicatorName = "Maps.error";
  static constexpr std::string_view kWebMapCoverName = "Maps.webMapCover";

  // The web map's view once built, else null.
  static platform::WebView* webView() { return mapWebView.get(); }

  // Forgets every cached image, request and display part, as at process start.
  static void resetForTesting();

private:
  // A cache entry: the decoded image, or (without one) a request in flight.
  struct CacheEntry {
    std::uint64_t requestId = 0;
    std::shared_ptr<platform::display::TextureSource> image;
  };

  static void buildIndicators();
  static void buildOverlay();
  static void buildStrip();
  static void resizeWebMap();
  // Shows the overlay and, when the key's image is cached, the image; false when not.
  static bool showCachedImage(const std::string& key);
  // Starts the image request of a key; false when no request can be made.
  static bool requestImage(const std::string& key);
  static void onImageLoaded(const std::string& key,
                            std::shared_ptr<platform::display::TextureSource> image);
  static void onImageFailed(const std::string& key);
  // Error indicator on top, strip raised at once.
  static void showFailure();
  static void slideStrip(double delay, bool easeIn);
  static void showBusy();
  static void hideBusy();
  // Pan and pinch, and the pull-back when a touch ends.
  static void onMapTouch(platform::display::Event& event);
  static void openInMaps();
  static std::string mapsSite();
  static double contentScale();

  // The web map: its parts, the page's first load, and its share of closing.
  static void buildWebMap();
  static void loadMapPage();
  static void onMapPageLoaded();
  static void closeWebMap();
  static void resetWebMap();

  static std::map<std::string, CacheEntry, std::less<>> mapCache;
  static std::string showingMapLocation;
  static std::function<void()> sCloseCallBack;

  static std::shared_ptr<ImageButton> mModaLayer;
  static std::shared_ptr<platform::display::Sprite> mMapView;
  static std::shared_ptr<platform::display::Image> mMapImage;
  static std::shared_ptr<platform::display::Sprite> mOpenInMaps;
  static std::shared_ptr<platform::display::Image> mBusyIndicator;
  static std::shared_ptr<platform::display::Image> mErrorIndicator;

  // The map page's text until it has loaded into the web view (once per run); whether the
  // resource was read, and whether a load of it is in progress.
  static std::optional<std::string> MAPS;
  static bool sMapsRead;
  static bool sMapsLoading;
  static std::shared_ptr<platform::display::Quad> mWebMapCover;
  static std::unique_ptr<platform::WebView> mapWebView;
  // The last web-map request.
  static std::string sRoute;
  static std::optional<records::Stop> sStart;
  static std::optional<records::Stop> sEnd;

  // Running animations (0: none), so a reopening restarts them instead of stacking them.
  static std::uint64_t sFadeTween;
  static std::uint64_t sStripTween;
  static std::uint64_t sSpinTween;
  // Counts resets, so a reply to a request of an earlier run is ignored.
  static std::uint64_t sGeneration;
};
