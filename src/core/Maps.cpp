/*
 * Shows a static map picture over the active pane, cached by position, with a strip that opens the
 * same position in a maps page. showMap puts the overlay up and either shows the cached picture or
 * requests it; the reply ends in onImageLoaded or onImageFailed, which update the cache and show
 * the picture or the failure if that position is still the one showing. All state is static, and
 * the display parts are kept between openings. hideMap takes them off the stage and runs the close
 * callback last.
 */
#include "core/Maps.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "Application.h"
#include "Root.h"
#include "STYLES.h"
#include "core/MapImageLayout.h"
#include "core/ServiceConfig.h"
#include "display/ImageButton.h"
#include "platform/codec/bitmap.h"
#include "platform/device/link_opener.h"
#include "platform/display/event.h"
#include "platform/display/image.h"
#include "platform/display/juggler.h"
#include "platform/display/quad.h"
#include "platform/display/sprite.h"
#include "platform/display/stage.h"
#include "platform/display/text_field.h"
#include "platform/display/texture.h"
#include "platform/display/touch.h"
#include "platform/display/tween.h"
#include "platform/net/http_client.h"
#include "platform/runtime/runtime.h"
#include "utils/AssetManager.h"

namespace display = platform::display;

namespace {

constexpr double kMaxRequestScale = 2;
constexpr std::uint32_t kMapBackgroundColor = 0x272727;
constexpr std::uint32_t kStripColor = 0x050505;
constexpr double kStripAlpha = 0.6;
constexpr double kStripHeight = 140;
constexpr double kStripBand = 40;  // icon, text and button
// Raised, the strip covers its band and the footer band below it.
constexpr double kStripRaise = kStripBand + STYLES::FOOTER_HEIGHT;
constexpr double kMapSpinSeconds = 1.5;
constexpr double kFadeSeconds = 0.5;
constexpr double kStripSeconds = 0.5;
constexpr double kStripDelay = 1;

// Gives the shortest text that reads back to the same double, whatever the locale, so 1.5 becomes
// "1.5" and different coordinates never share a key.
std::string shortestDecimal(double value) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, end) : std::string();
}

// Percent-escapes what a query value cannot hold as it is; the keys are digits, "-", "." and
// ",", which pass unchanged.
std::string queryValue(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // The unsigned value is needed twice: isalnum must not get a negative number, and the shift
    // must give an index from 0 to 15. A space, 0x20, becomes "%20".
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '.' || c == ',' || c == '_' || c == '~') {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 15]);
    }
  }
  return out;
}

double stageWidth() {
  return Application::STAGE_WIDTH;
}

double stageHeight() {
  return Application::STAGE_HEIGHT;
}

// The map covers the pane of the screen it was opened from (a wide window has two).
double paneX() {
  // The stage width is that of one pane: with panes 400 wide, pane 1 starts at x 400.
  return Application::instance().activePane() * stageWidth();
}

void placeInPane(display::DisplayObject* object, double x) {
  if (object) object->setX(x);
}

// The pivot is the icon's centre, so that a rotation turns it in place and setPosition places its
// middle. It takes no touches, which leaves them to what lies under it.
std::shared_ptr<display::Image> makeIndicator(std::string_view textureName, std::string_view name) {
  auto icon = std::make_shared<display::Image>(Root::texture(textureName));
  icon->setColor(STYLES::kSecondaryTextColor);
  icon->setPivot(icon->quadWidth() / 2, icon->quadHeight() / 2);
  icon->setPosition(stageWidth() / 2, stageHeight() / 2);
  icon->setTouchable(false);
  icon->setName(std::string(name));
  return icon;
}

// Clears the caller's id as well, even when there is no juggler to remove it from, so calling it
// twice does no harm.
void cancel(std::uint64_t& animation) {
  if (animation != display::kNoAnimation && platform::Runtime::installed() &&
      platform::Runtime::current().juggler)
    platform::Runtime::juggler().remove(animation);
  animation = display::kNoAnimation;
}

// Made anew for each use, so that it follows a resized stage.
MapImageLayout layout() {
  return MapImageLayout(Application::STAGE_WIDTH, Application::STAGE_HEIGHT);
}

}  // namespace

// An entry without an image means its request is under way; one with an image is ready to show. A
// failed load erases its entry, so a missing key may be requested again.
std::map<std::string, Maps::CacheEntry, std::less<>> Maps::mapCache;
// The key of the position on show, empty while the map is closed; replies are compared with it
// before they touch the picture.
std::string Maps::showingMapLocation;
std::function<void()> Maps::sCloseCallBack;
std::shared_ptr<ImageButton> Maps::mModaLayer;
std::shared_ptr<display::Sprite> Maps::mMapView;
std::shared_ptr<display::Image> Maps::mMapImage;
std::shared_ptr<display::Sprite> Maps::mOpenInMaps;
std::shared_ptr<display::Image> Maps::mBusyIndicator;
std::shared_ptr<display::Image> Maps::mErrorIndicator;
std::uint64_t Maps::sFadeTween = display::kNoAnimation;
std::uint64_t Maps::sStripTween = display::kNoAnimation;
std::uint64_t Maps::sSpinTween = display::kNoAnimation;
// Raised by a reset; a reply that carries an older number is dropped before it can fill the
// emptied cache.
std::uint64_t Maps::sGeneration = 0;

// The one text serves as cache key, as the centre in the image request and as the query of the
// maps link.
std::string Maps::locationKey(double lat, double lng) {
  return shortestDecimal(lat) + "," + shortestDecimal(lng);
}

// The prefix has to end where the key's value begins, as nothing is put between them. Key
// "1.3,103.8" at 320 by 480 and content scale 3 adds "1.3,103.8&size=320x480&scale=2", the scale
// being capped at 2.
std::string Maps::staticMapAddress(std::string_view prefix, std::string_view key,
                                   double contentScale, int width, int height) {
  std::string address(prefix);
  address += queryValue(key);
  address += "&size=";
  address += std::to_string(width) + "x" + std::to_string(height);
  address += "&scale=";
  address += shortestDecimal(std::min(kMaxRequestScale, contentScale));
  return address;
}

std::string Maps::mapsLink(std::string_view siteBase, std::string_view key) {
  while (siteBase.ends_with('/')) siteBase.remove_suffix(1);
  // The base has lost all its trailing slashes by now, so the path below starts with exactly one.
  std::string link(siteBase);
  link += "/maps?z=18&q=";
  link += queryValue(key);
  return link;
}

// A coordinate of exactly 0 counts as no position, like NaN or infinity: the callback given here
// runs at once and nothing on the stage or in the shared state changes.
void Maps::showMap(double lat, double lng, std::function<void()> closeCallBack) {
  if (lat == 0 || lng == 0 || !std::isfinite(lat) || !std::isfinite(lng)) {
    if (closeCallBack) closeCallBack();
    return;
  }
  // Back closes the overlay before the screen under it sees the key.
  Application::setOverlayCloser([] { return hideMap(); });
  buildIndicators();
  showingMapLocation = locationKey(lat, lng);
  sCloseCallBack = std::move(closeCallBack);
  // A failure shown for the previous position is no longer true.
  mErrorIndicator->removeFromParent();

  const std::string key = showingMapLocation;
  // Called for its side effect too: it puts the overlay on the stage even when it returns false,
  // so the dark map is there while the picture loads.
  if (showCachedImage(key)) return;

  const auto entry = mapCache.find(key);
  // Reopening a position whose picture is still on its way joins the running request instead of
  // sending a second one.
  const bool inFlight = entry != mapCache.end() && !entry->second.image;
  if (!inFlight && !requestImage(key)) {
    // Without a static-map address there is nothing to wait for; the strip still works.
    showFailure();
    return;
  }
  showBusy();
}

// A layer kept from an earlier opening does not count: it has to be on the stage.
bool Maps::isOpen() {
  return mModaLayer && mModaLayer->stage();
}

// False tells the caller that nothing was open to close.
bool Maps::hideMap() {
  if (!isOpen()) return false;
  // The request is not cancelled here: with this key empty, a picture that arrives later is cached
  // but not shown.
  showingMapLocation.clear();
  mModaLayer->removeFromParent();

  std::function<void()> callBack;
  if (mMapView) {
    mMapView->removeEventListener(display::event_type::kTouch, &mMapView);
    mMapView->removeFromParent();
    cancel(sFadeTween);
    cancel(sStripTween);
    if (mMapImage) mMapImage->removeFromParent();
    // The strip goes too, so that the next opening shows only the dark map while it loads.
    if (mOpenInMaps) mOpenInMaps->removeFromParent();
    // Taken out of the shared slot before it is called, so that it runs once and a map opened from
    // inside it can store its own callback.
    callBack = std::exchange(sCloseCallBack, nullptr);
  }
  hideBusy();
  if (mErrorIndicator) mErrorIndicator->removeFromParent();
  closeWebMap();

  // Last, so that a callback opening a map again finds the overlay closed.
  if (callBack) callBack();
  return true;
}

void Maps::resetForTesting() {
  if (platform::Runtime::installed() && platform::Runtime::current().http) {
    for (const auto& [key, entry] : mapCache) {
      // An id of 0 means that send has not given one yet, so there is nothing to cancel.
      if (!entry.image && entry.requestId) platform::Runtime::http().cancel(entry.requestId);
    }
  }
  cancel(sFadeTween);
  cancel(sStripTween);
  cancel(sSpinTween);
  display::DisplayObject* parts[] = {mModaLayer.get(), mMapView.get(), mBusyIndicator.get(),
                                     mErrorIndicator.get()};
  for (display::DisplayObject* part : parts) {
    if (part) part->removeFromParent();
  }
  mapCache.clear();
  showingMapLocation.clear();
  sCloseCallBack = nullptr;
  mModaLayer.reset();
  mMapView.reset();
  mMapImage.reset();
  mOpenInMaps.reset();
  mBusyIndicator.reset();
  mErrorIndicator.reset();
  resetWebMap();
  Application::setOverlayCloser(nullptr);
  // Replies still to come captured the old number, so their handlers return without touching the
  // cache or the emptied pointers.
  ++sGeneration;
}

void Maps::buildIndicators() {
  if (!mBusyIndicator) mBusyIndicator = makeIndicator("ICON_SPIN", kBusyIndicatorName);
  if (!mErrorIndicator) mErrorIndicator = makeIndicator("ICON_ALERT", kErrorIndicatorName);
}

// Creates only what is missing, so it can be called before each use. The background has to stay
// the map view's first child, because stageResized finds it at index 0.
void Maps::buildOverlay() {
  if (!mMapView) {
    mMapView = std::make_shared<display::Sprite>();
    mMapView->setName(std::string(kMapViewName));
    mMapView->setClipRect(layout().clip());
    auto background =
        std::make_shared<display::Quad>(stageWidth(), stageHeight(), kMapBackgroundColor);
    mMapView->addChild(background);
  }
  if (!mOpenInMaps) buildStrip();
  if (!mModaLayer) {
    mModaLayer = std::make_shared<ImageButton>("QUAD", [] { hideMap(); });
    mModaLayer->setName(std::string(kModalLayerName));
    mModaLayer->setWidth(stageWidth());
    mModaLayer->setHeight(stageHeight());
    // Invisible, but there to be tapped: a tap that reaches this layer closes the map.
    mModaLayer->setAlpha(0);
  }
}

void Maps::stageResized() {
  const double width = stageWidth();
  const double height = stageHeight();
  for (const auto& indicator : {mBusyIndicator, mErrorIndicator}) {
    if (indicator) indicator->setPosition(paneX() + width / 2, height / 2);
  }
  if (mModaLayer) {
    mModaLayer->setWidth(width);
    mModaLayer->setHeight(height);
  }
  if (mMapView) {
    mMapView->setClipRect(layout().clip());
    if (auto* background = dynamic_cast<display::Quad*>(mMapView->childAt(0)))
      background->setQuadSize(width, height);
  }
  // An image on show is fitted again, which drops the user's panning and zoom. A detached one is
  // fitted when it is next shown.
  if (mMapImage && mMapImage->parent()) layout().fit(*mMapImage);
  if (mOpenInMaps) {
    // Built afresh at the new width; one on its way in lands where it was going.
    const bool shown = mOpenInMaps->parent() != nullptr;
    mOpenInMaps->removeFromParent();
    cancel(sStripTween);
    buildStrip();
    if (shown && mMapView) {
      mMapView->addChild(mOpenInMaps);
      mOpenInMaps->setY(height - kStripRaise);
    }
  }
  resizeWebMap();
}

void Maps::buildStrip() {
  mOpenInMaps = std::make_shared<display::Sprite>();
  mOpenInMaps->setName(std::string(kOpenInMapsName));
  mOpenInMaps->setAlpha(kStripAlpha);
  mOpenInMaps->addChild(std::make_shared<display::Quad>(stageWidth(), kStripHeight, kStripColor));

  auto icon = std::make_shared<display::Image>(Root::texture("ICON_MAP"));
  // Scales the icon to 20 points wide, so a 40-point texture gets 0.5; the check avoids a division
  // by zero.
  if (icon->quadWidth() > 0) icon->setScale(20 / icon->quadWidth());
  icon->setColor(STYLES::kMainTextColor);
  icon->setPosition(4, 10);
  icon->setTouchable(false);
  mOpenInMaps->addChild(icon);

  auto text = std::make_shared<display::TextField>(
      stageWidth() - 32, kStripBand, "Open Google Maps", std::string(STYLES::FONT_NAME),
      STYLES::FONTSIZE_SMALL, STYLES::kMainTextColor);
  text->setHAlign(display::HAlign::kLeft);
  text->setVAlign(display::VAlign::kCenter);
  text->setX(32);
  text->setTouchable(false);
  mOpenInMaps->addChild(text);

  // Added last, so that the transparent button lies over the icon and the text and takes taps
  // across the whole 40-point band.
  auto button = std::make_shared<ImageButton>("", [] { openInMaps(); });
  button->setWidth(stageWidth());
  button->setHeight(kStripBand);
  button->setAlpha(0);
  mOpenInMaps->addChild(button);
}

// Returns whether a picture was shown. It runs twice for a position that had to be loaded: once
// from showMap and again from onImageLoaded when the picture is in the cache.
bool Maps::showCachedImage(const std::string& key) {
  buildOverlay();
  display::Stage& stage = platform::Runtime::stage();
  // The layer goes on first and the map view after it, so that the map lies on top and gets the
  // gestures made on it.
  stage.addChild(mModaLayer);
  stage.addChild(mMapView);
  mModaLayer->setWidth(stageWidth());
  placeInPane(mModaLayer.get(), paneX());
  placeInPane(mMapView.get(), paneX());
  // The owner address has to be the one hideMap passes when it removes the listener.
  mMapView->addEventListener(display::event_type::kTouch, &mMapView,
                             [](display::Event& event) { onMapTouch(event); });

  const auto entry = mapCache.find(key);
  if (entry == mapCache.end() || !entry->second.image) return false;

  const auto& source = entry->second.image;
  auto texture = std::make_shared<display::Texture>(
      source,
      display::Rectangle{0, 0, static_cast<double>(source->pixelWidth()),
                         static_cast<double>(source->pixelHeight())},
      std::nullopt, contentScale());
  if (!mMapImage) {
    mMapImage = std::make_shared<display::Image>(texture);
    mMapImage->setName(std::string(kMapImageName));
  } else {
    mMapImage->setTexture(texture);
    // The new picture may differ in size from the last one, and fit works from the quad's size, so
    // the quad is measured again first.
    mMapImage->readjustSize();
  }
  layout().fit(*mMapImage);

  // A fade still running from an earlier picture would go on changing the alpha that is set to 0
  // here.
  cancel(sFadeTween);
  mMapImage->setAlpha(0);
  display::Tween fade(*mMapImage, kFadeSeconds, display::Transition::kEaseIn);
  fade.animate(display::DisplayProperty::kAlpha, 1).onComplete([] {
    sFadeTween = display::kNoAnimation;
  });
  sFadeTween = platform::Runtime::juggler().add(std::move(fade));

  // The image is added before the strip, which slideStrip then puts above it. The strip's
  // one-second delay lets the half-second fade finish first.
  mMapView->addChild(mMapImage);
  slideStrip(kStripDelay, false);
  return true;
}

// False means that no request was made and no mark was left in the cache, so a later opening tries
// again.
bool Maps::requestImage(const std::string& key) {
  const std::optional<std::string> prefix =
      Application::VELOMBAR ? ServiceConfig::staticMapPrefix(*Application::VELOMBAR) : std::nullopt;
  if (!prefix || !platform::Runtime::current().http) return false;

  const std::uint64_t generation = sGeneration;
  platform::HttpHandlers handlers;
  handlers.onComplete = [key, generation](const platform::HttpReply& reply) {
    if (generation != sGeneration) return;
    std::optional<platform::Bitmap> bitmap = platform::decodeImage(reply.body.span());
    // A picture refused (larger than a map may be, or of another format than PNG) is a
    // failed load; bytes that are no picture at all leave the map empty as before.
    if (!bitmap && platform::isRefusedPicture(reply.body.span(), {})) {
      onImageFailed(key);
      return;
    }
    // A bitmap that is missing or empty is passed on as null, which onImageLoaded takes as no
    // picture to cache.
    onImageLoaded(key, bitmap && !bitmap->empty()
                           ? std::make_shared<display::TextureSource>(std::move(*bitmap))
                           : nullptr);
  };
  handlers.onFailure = [key, generation](const platform::HttpFailure&) {
    if (generation != sGeneration) return;
    onImageFailed(key);
  };
  // Marked before sending, so that the mark is there whenever the reply comes.
  mapCache[key] = CacheEntry{};
  const MapImageLayout::RequestSize size = layout().requestSize();
  const platform::HttpRequestId id =
      platform::Runtime::http().send(platform::HttpRequest(staticMapAddress(
                                         *prefix, key, contentScale(), size.width, size.height)),
                                     std::move(handlers));
  // If the reply came while send was still running, the entry is gone or already has its image,
  // and the id must not be written to it.
  if (const auto entry = mapCache.find(key); entry != mapCache.end() && !entry->second.image)
    entry->second.requestId = id;
  return true;
}

void Maps::onImageLoaded(const std::string& key, std::shared_ptr<display::TextureSource> image) {
  // Only the mark of a running request is erased; an entry that already holds a picture stays.
  if (const auto entry = mapCache.find(key); entry != mapCache.end() && !entry->second.image)
    mapCache.erase(entry);
  if (image) {
    mapCache[key] = CacheEntry{0, std::move(image)};
    // A picture for a position that is no longer showing is kept for its next opening and not
    // displayed.
    if (key == showingMapLocation) showCachedImage(key);
  }
  // A reply that is no picture leaves the dark map empty; a later opening asks again.
  hideBusy();
}

void Maps::onImageFailed(const std::string& key) {
  // Without this, the mark would stay and a later opening would wait for a reply that has already
  // failed.
  if (const auto entry = mapCache.find(key); entry != mapCache.end() && !entry->second.image)
    mapCache.erase(entry);
  hideBusy();
  if (key == showingMapLocation) showFailure();
}

// The strip comes up at once here, with no delay, because there is no picture fading in to wait
// for.
void Maps::showFailure() {
  buildOverlay();
  platform::Runtime::stage().addChild(mErrorIndicator);
  placeInPane(mErrorIndicator.get(), paneX() + stageWidth() / 2);
  slideStrip(0, true);
}

// Starts at the stage's bottom edge and rises by the 40-point band plus the 50-point footer: on a
// stage 568 high, y goes from 568 to 478. The strip is 140 high, so its lower 50 points stay below
// the edge.
void Maps::slideStrip(double delay, bool easeIn) {
  mMapView->addChild(mOpenInMaps);
  // An unfinished slide is stopped first, as two tweens would otherwise both set y.
  cancel(sStripTween);
  mOpenInMaps->setY(stageHeight());
  display::Tween slide(*mOpenInMaps, kStripSeconds,
                       easeIn ? display::Transition::kEaseIn : display::Transition::kLinear);
  slide.animate(display::DisplayProperty::kY, stageHeight() - kStripRaise)
      .setDelay(delay)
      .onComplete([] { sStripTween = display::kNoAnimation; });
  sStripTween = platform::Runtime::juggler().add(std::move(slide));
}

void Maps::showBusy() {
  platform::Runtime::stage().addChild(mBusyIndicator);
  placeInPane(mBusyIndicator.get(), paneX() + stageWidth() / 2);
  // A spin already running is left alone, so the icon does not jump back to its starting angle.
  if (sSpinTween != display::kNoAnimation) return;
  // Turns only while shown: one full turn every 1.5 s, endlessly.
  mBusyIndicator->setRotation(0);
  display::Tween spin(*mBusyIndicator, kMapSpinSeconds, display::Transition::kLinear);
  spin.animate(display::DisplayProperty::kRotation, 2 * std::numbers::pi).setRepeat(0);
  sSpinTween = platform::Runtime::juggler().add(std::move(spin));
}

void Maps::hideBusy() {
  if (!mBusyIndicator) return;
  mBusyIndicator->removeFromParent();
  // The spin repeats without end, so it has to be removed here; it never completes and clears its
  // id by itself.
  cancel(sSpinTween);
}

void Maps::onMapTouch(display::Event& event) {
  const auto* touchEvent = dynamic_cast<const display::TouchEvent*>(&event);
  // Touches are ignored until a picture is attached to the map view, as there is nothing to move.
  if (!touchEvent || !mMapImage || mMapImage->parent() != mMapView.get()) return;
  const std::vector<const display::Touch*> touches = touchEvent->getTouches(mMapView.get());
  const auto moved = [](const display::Touch* touch) {
    return touch->phase() == display::TouchPhase::kMoved;
  };

  // One moving finger pans. Two pinch only when both moved in the same event, and three or more
  // change nothing.
  if (touches.size() == 1 && moved(touches[0])) {
    const display::Point movement = touches[0]->movement(mMapView.get());
    mMapImage->setPosition(mMapImage->x() + movement.x, mMapImage->y() + movement.y);
  } else if (touches.size() == 2 && moved(touches[0]) && moved(touches[1])) {
    layout().pinch(*mMapImage, *touches[0], *touches[1]);
  }

  const bool ended = std::any_of(touches.begin(), touches.end(), [](const display::Touch* touch) {
    return touch->phase() == display::TouchPhase::kEnded;
  });
  // The edges are pulled back only when a finger lifts, so a gap may show while the gesture lasts.
  if (ended) layout().coverClip(*mMapImage);
}

void Maps::openInMaps() {
  // The key is empty once the map is closed, and a link without a position would lead nowhere
  // useful.
  if (showingMapLocation.empty()) return;
  platform::Runtime::links().open(mapsLink(mapsSite(), showingMapLocation));
}

// A configured site is used only if it is a non-empty string; anything else falls back to the
// default.
std::string Maps::mapsSite() {
  if (Application::VELOMBAR && Application::VELOMBAR->is_object()) {
    const auto site = Application::VELOMBAR->find(MAPS_SITE);
    if (site != Application::VELOMBAR->end() && site->is_string() &&
        !site->get_ref<const std::string&>().empty())
      return site->get<std::string>();
  }
  return std::string(kDefaultMapsSite);
}

double Maps::contentScale() {
  const double scale = platform::Runtime::stage().contentScaleFactor();
  // A factor of zero or less cannot size a texture or a request, so it counts as 1.
  return scale > 0 ? scale : 1;
}
