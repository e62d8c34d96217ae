#pragma once
// The map overlay above the active screen: the static map of one position (and, later, the
// web map of a route). All its state is class-level; at most one overlay is open at a time,
// and it counts as open exactly while its modal layer is on the stage.
//
// The static map is an image fetched from the static-map service (the configuration's
// `GMAPS` prefix, then the location key, size and scale), cached per location key for the
// whole run. It leaves the top row of the stage uncovered, so the held row stays in view; a
// tap there (or anywhere outside the map) closes the overlay, and so does Back. The image can
// be panned and pinched, and a strip at the bottom hands the position to the public maps site.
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

#include <nlohmann/json.hpp>

class ImageButton;

namespace platform::display {
class Event;
class Image;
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

  // Opens the web map of one direction of a bus service: `route` is its key (service number,
  // "-", direction), `start` and `end` the records of the stops to mark (either may be none);
  // `closeCallBack` (may be empty) is called once when the map closes.
  static void showRoute(const std::string& route, const std::optional<nlohmann::json>& start,
                        const std::optional<nlohmann::json>& end,
                        std::function<void()> closeCallBack = {});

  // The text naming a position: each coordinate as the shortest decimal that reads back to
  // the same double, joined by ",".
  static std::string locationKey(double lat, double lng);
  // The image address: prefix, key, "&size=640x640&scale=" and the lesser of 2 and the
  // content scale as the shortest decimal.
  static std::string staticMapAddress(std::string_view prefix, std::string_view key,
                                      double contentScale);
  // The public maps site's address of a key: siteBase + "/maps?z=18&q=" + key.
  static std::string mapsLink(std::string_view siteBase, std::string_view key);

  // The optional configuration field holding the public maps site's base address, and the
  // address used without it.
  static constexpr std::string_view MAPS_SITE = "MAPS_SITE";
  static constexpr std::string_view kDefaultMapsSite = "https://maps.google.com";

  static constexpr std::string_view kModalLayerName = "Maps.modalLayer";
  static constexpr std::string_view kMapViewName = "Maps.mapView";
  static constexpr std::string_view kMapImageName = "Maps.mapImage";
  static constexpr std::string_view kOpenInMapsName = "Maps.openInMaps";
  static constexpr std::string_view kBusyIndicatorName = "Maps.busy";
  static constexpr std::string_view kErrorIndicatorName = "Maps.error";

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

  static std::map<std::string, CacheEntry, std::less<>> mapCache;
  static std::string showingMapLocation;
  static std::function<void()> sCloseCallBack;

  static std::shared_ptr<ImageButton> mModaLayer;
  static std::shared_ptr<platform::display::Sprite> mMapView;
  static std::shared_ptr<platform::display::Image> mMapImage;
  static std::shared_ptr<platform::display::Sprite> mOpenInMaps;
  static std::shared_ptr<platform::display::Image> mBusyIndicator;
  static std::shared_ptr<platform::display::Image> mErrorIndicator;

  // Running animations (0: none), so a reopening restarts them instead of stacking them.
  static std::uint64_t sFadeTween;
  static std::uint64_t sStripTween;
  static std::uint64_t sSpinTween;
  // Counts resets, so a reply to a request of an earlier run is ignored.
  static std::uint64_t sGeneration;
};
