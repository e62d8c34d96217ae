// The bookmarks screen, in sections:
//   Display parts   the header, the pull-down hint, the empty state, the cover
//   Life cycle      restart, exit
//   Lists           the stops list nearest first, the services list by number
//   Rows            stop rows with distance and service boxes, service rows with their stop
//   Gestures        tap, hold (the map), pull-down (the other list), swipes

#include "screens/BookmarksScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "Application.h"
#include "Root.h"
#include "STYLES.h"
#include "core/Bookmarks.h"
#include "core/Location.h"
#include "core/Maps.h"
#include "display/ImageButton.h"
#include "net/API.h"
#include "platform/device/runtime.h"
#include "platform/display/event.h"
#include "platform/display/image.h"
#include "platform/display/juggler.h"
#include "platform/display/quad.h"
#include "platform/display/sprite.h"
#include "platform/display/text_field.h"
#include "screens/BusRouteScreen.h"
#include "screens/BusStopScreen.h"
#include "screens/MRTScreen.h"
#include "screens/NearByListScreen.h"
#include "screens/SettingsScreen.h"
#include "utils/AssetManager.h"

namespace display = platform::display;
using nlohmann::json;

namespace {

constexpr std::uint32_t kMainColor = STYLES::kMainTextColor;            // 0xEFEFEF
constexpr std::uint32_t kSecondaryColor = STYLES::kSecondaryTextColor;  // 0x999999
constexpr std::uint32_t kCoverColor = 0x191919;
constexpr std::uint32_t kCodeColor = 0xCCCCCC;
constexpr std::uint32_t kRoadColor = 0x909090;
constexpr std::uint32_t kDistanceColor = 0xDDDDDD;

constexpr double kHeaderHeight = STYLES::HEADER_HEIGHT;
constexpr double kItemSize = STYLES::ITEM_SIZE;
constexpr double kTiny = STYLES::FONTSIZE_TINY;
constexpr double kNormal = STYLES::FONTSIZE_NORMAL;
constexpr double kSmall = STYLES::FONTSIZE_SMALL;
constexpr double kNumberBlockWidth = 60;
constexpr double kServiceBoxWidth = 30;
constexpr double kServiceBoxHeight = 18;
constexpr double kServiceBoxStep = 32;

display::Juggler& juggler() {
  return platform::Runtime::juggler();
}

std::shared_ptr<display::Texture> texture(std::string_view name) {
  return Root::assets ? Root::assets->getTexture(name) : nullptr;
}

std::string text(const json& row, const char* key) {
  const auto found = row.find(key);
  return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::optional<double> number(const json& row, const char* key) {
  const auto found = row.find(key);
  if (found == row.end() || !found->is_number()) return std::nullopt;
  return found->get<double>();
}

int direction(const json& row) {
  const auto found = row.find("SVC_DIR");
  if (found == row.end()) return 0;
  if (found->is_number()) return found->get<int>();
  if (found->is_string()) return std::atoi(found->get_ref<const std::string&>().c_str());
  return 0;
}

bool isNumber(double value) {
  return !std::isnan(value);
}

// A text read as a number for sorting: a stop code as a whole ("01012" is 1012), a service
// number by its leading digits ("10e" after "10", before "11"). Texts that are no number
// come after every number, in text order.
struct SortKey {
  bool numeric = false;
  double value = 0;
  std::string text;

  friend bool operator<(const SortKey& a, const SortKey& b) {
    if (a.numeric != b.numeric) return a.numeric;
    if (a.numeric && a.value != b.value) return a.value < b.value;
    return a.text < b.text;
  }
};

SortKey wholeNumberKey(std::string value) {
  SortKey key;
  char* end = nullptr;
  const double parsed = std::strtod(value.c_str(), &end);
  key.numeric = !value.empty() && end && *end == '\0' && std::isfinite(parsed);
  key.value = key.numeric ? parsed : 0;
  key.text = std::move(value);
  return key;
}

SortKey leadingNumberKey(std::string value) {
  SortKey key;
  std::size_t digits = 0;
  while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9' && digits < 15)
    ++digits;
  key.numeric = digits > 0;
  key.value = key.numeric ? std::strtod(value.substr(0, digits).c_str(), nullptr) : 0;
  key.text = std::move(value);
  return key;
}

}  // namespace

const ScreenClass& BookmarksScreen::screenClass() {
  static const ScreenClass kClass = ScreenClass::of<BookmarksScreen>("screens::BookmarksScreen");
  return kClass;
}

BookmarksScreen::BookmarksScreen() = default;
BookmarksScreen::~BookmarksScreen() = default;

// ---------------------------------------------------------------------------------------
// Display parts

void BookmarksScreen::createScreen() {
  AppScreen::createScreen();
  const double width = Application::STAGE_WIDTH;
  const double height = Application::STAGE_HEIGHT;

  // Above row 0, scrolling with the content: the pull-down text and arrow.
  mPullDownMessage = "Pull down to show bus stops...";
  mPullDownReleaseMessage = "Release to show bus stops...";
  mPullDownText = std::make_shared<display::TextField>(
      width, kTiny, mPullDownMessage, std::string(STYLES::FONT_NAME), kTiny, kSecondaryColor);
  mPullDownText->setHAlign(display::HAlign::kCenter);
  mPullDownText->setVAlign(display::VAlign::kTop);
  mPullDownText->setWordWrap(false);
  mPullDownText->setTouchable(false);
  mPullDownText->setY(-(kTiny + 24));
  mBackgroundLayer->addChild(mPullDownText);
  if (auto down = texture("ICON_DOWN"); down && down->width() > 0) {
    auto arrow = std::make_shared<display::Image>(down);
    const double size = 20;
    arrow->setQuadSize(size, size * down->height() / down->width());
    arrow->setPivot(size / 2, arrow->quadHeight() / 2);
    arrow->setColor(kSecondaryColor);
    arrow->setPosition(width / 2, -20);
    arrow->setTouchable(false);
    mPullDownArrow = arrow;
    mBackgroundLayer->addChild(arrow);
  }

  // The header: bookmark mark, title, scroll-to-top over the bar, settings.
  if (auto icon = texture("ICON_BOOKMARK"); icon && icon->width() > 0) {
    mHeaderIcon = std::make_shared<display::Image>(icon);
    const double iconWidth = 28;
    mHeaderIcon->setQuadSize(iconWidth, iconWidth * icon->height() / icon->width());
    mHeaderIcon->setColor(kMainColor);
    mHeaderIcon->setPosition(2, std::trunc((kHeaderHeight - mHeaderIcon->quadHeight()) / 2));
    mHeaderIcon->setTouchable(false);
    mHeader->addChild(mHeaderIcon);
  }
  mHeaderTitleText =
      std::make_shared<display::TextField>(width - 36 - 30, kHeaderHeight, "Bookmarks",
                                           std::string(STYLES::FONT_NAME), kNormal, kMainColor);
  mHeaderTitleText->setHAlign(display::HAlign::kLeft);
  mHeaderTitleText->setVAlign(display::VAlign::kCenter);
  mHeaderTitleText->setWordWrap(false);
  mHeaderTitleText->setTouchable(false);
  mHeaderTitleText->setX(36);
  mHeader->addChild(mHeaderTitleText);

  mHeaderButton = std::make_shared<ImageButton>("", [this] { scrollToTop(); });
  mHeaderButton->setWidth(width);
  mHeaderButton->setHeight(kHeaderHeight);
  mHeaderButton->setAlpha(0);
  mHeader->addChild(mHeaderButton);

  mSettingsButton = std::make_shared<ImageButton>("ICON_GEAR", [] {
    Application::instance().setScreen(SettingsScreen::screenClass(), TRANSIT_SLIDE_FROM_RIGHT,
                                      {{"HISTORY", BookmarksScreen::screenClass()}});
  });
  mSettingsButton->setImageWidth(16);
  mSettingsButton->setWidth(30);
  mSettingsButton->setHeight(kHeaderHeight);
  mSettingsButton->setX(width - 30);
  mSettingsButton->setAlpha(0.5);
  mSettingsButton->setName("settings");
  mHeader->addChild(mSettingsButton);

  // The empty state, in the middle of the list's area; the pull-down still switches lists.
  const double middle = std::trunc((height - kHeaderHeight - STYLES::FOOTER_HEIGHT) / 2);
  mEmptyText =
      std::make_shared<display::TextField>(width - 40, kSmall, std::string(NO_SERVICES),
                                           std::string(STYLES::FONT_NAME), kSmall, kSecondaryColor);
  mEmptyText->setHAlign(display::HAlign::kCenter);
  mEmptyText->setVAlign(display::VAlign::kCenter);
  mEmptyText->setWordWrap(false);
  mEmptyText->setAutoScale(true);
  mEmptyText->setTouchable(false);
  mEmptyText->setPosition(20, middle - kSmall - 8);
  mEmptyText->setVisible(false);
  mBackgroundLayer->addChild(mEmptyText);
  mEmptyHint =
      std::make_shared<display::TextField>(width - 40, 2 * kTiny, std::string(HOW_TO_BOOKMARK),
                                           std::string(STYLES::FONT_NAME), kTiny, kRoadColor);
  mEmptyHint->setHAlign(display::HAlign::kCenter);
  mEmptyHint->setVAlign(display::VAlign::kTop);
  mEmptyHint->setWordWrap(true);
  mEmptyHint->setAutoScale(true);
  mEmptyHint->setTouchable(false);
  mEmptyHint->setPosition(20, middle + 8);
  mEmptyHint->setVisible(false);
  mBackgroundLayer->addChild(mEmptyHint);

  auto cover = std::make_shared<display::Quad>(width, height, kCoverColor);
  cover->setX(width);
  cover->setTouchable(false);
  mCover = cover;
  addChild(cover);

  mScrollY = kHeaderHeight;
}

// ---------------------------------------------------------------------------------------
// Life cycle

void BookmarksScreen::restart() {
  listenForTouches();
  std::weak_ptr<char> alive = mAlive;
  API::instance().addEventListener(API::EVENT_BUS_INFO_UPDATED, this,
                                   [this, alive](display::Event&) {
                                     if (!alive.expired()) mRedrawRequired = true;
                                   });
  updateList();
  juggler().removeTweens(mHeader.get());
  mHeader->setY(0);
  // Shown afresh: the list starts where it belongs, not where an animation would take it.
  if (mScrollTween != display::kNoAnimation) juggler().remove(mScrollTween);
  mScrollTween = display::kNoAnimation;
  if (mListData.empty()) {
    setScrollY(kHeaderHeight);
  } else {
    clampScroll(false);
  }
  setScrollX(0);
  mRedrawRequired = true;
}

void BookmarksScreen::exit() {
  stopListeningForTouches();
  API::instance().removeEventListener(API::EVENT_BUS_INFO_UPDATED, this);
  stopListeningForKeys();
  cancelScheduled();
}

void BookmarksScreen::cancelScheduled() {
  display::Juggler& clock = juggler();
  if (mScrollTween != display::kNoAnimation) clock.remove(mScrollTween);
  mScrollTween = display::kNoAnimation;
  cancelHoldTimer();
  // The spring-back of a drag and the wheel's settle are this screen's; the slide that
  // carries it off is added after it has left.
  clock.removeByTarget(this);
  clock.removeTweens(mHeader.get());
  if (mPullDownArrow) clock.removeTweens(mPullDownArrow.get());
}

// ---------------------------------------------------------------------------------------
// Lists

void BookmarksScreen::updateList() {
  if (mShowingBusStops) {
    updateStopsList();
  } else {
    updateServicesList();
  }
  showEmptyState();
  clampScroll(true);
  mRedrawRequired = true;
}

void BookmarksScreen::updateStopsList() {
  mPullDownMessage = "Pull down to show bus routes...";
  mPullDownReleaseMessage = "Release to show bus routes...";
  const double lat = Location::Latitude();
  const double lng = Location::Longitude();
  const bool positionKnown = isNumber(lat) && isNumber(lng);

  std::vector<json> rows;
  API& api = API::instance();
  std::weak_ptr<char> alive = mAlive;
  for (const json& code : Bookmarks::instance().getBusStops()) {
    if (!code.is_string()) continue;
    const std::string stop = code.get<std::string>();
    json row = {{"BS_CODE", stop}};
    if (!API::GetBusRoutesAtBusStop(stop)) {
      API::queryBusRoutesAtBusStop(stop, [this, alive](const json&) {
        if (!alive.expired()) mRedrawRequired = true;
      });
    }
    // Asked even without a position: the row's name and road come from it.
    const std::optional<json> info = api.getBusStopInfo(stop);
    if (positionKnown && info) {
      const std::optional<double> stopLat = number(*info, "LATITUDE");
      const std::optional<double> stopLng = number(*info, "LONGITUDE");
      const double metres =
          stopLat && stopLng
              ? std::trunc(Location::distanceBetweenCoordinates(lat, lng, *stopLat, *stopLng))
              : std::nan("");
      row["distance"] = metres;
    }
    rows.push_back(std::move(row));
  }

  if (positionKnown) {
    // Rows without a measured distance go last, by code.
    const auto distanceOf = [](const json& row) {
      const std::optional<double> d = number(row, "distance");
      return d && isNumber(*d) ? *d : std::nan("");
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const json& a, const json& b) {
      const double da = distanceOf(a), db = distanceOf(b);
      if (isNumber(da) != isNumber(db)) return isNumber(da);
      if (isNumber(da) && da != db) return da < db;
      return wholeNumberKey(text(a, "BS_CODE")) < wholeNumberKey(text(b, "BS_CODE"));
    });
  } else {
    std::stable_sort(rows.begin(), rows.end(), [](const json& a, const json& b) {
      return wholeNumberKey(text(a, "BS_CODE")) < wholeNumberKey(text(b, "BS_CODE"));
    });
  }
  mListData = std::move(rows);
}

void BookmarksScreen::updateServicesList() {
  mPullDownMessage = "Pull down to show bus stops...";
  mPullDownReleaseMessage = "Release to show bus stops...";
  std::shared_ptr<json> services = Bookmarks::instance().getBusServices();
  // Sorted in the store's own list, so the order holds until the bookmarks change.
  std::stable_sort(services->begin(), services->end(), [](const json& a, const json& b) {
    const SortKey na = leadingNumberKey(text(a, "SVC_NUM"));
    const SortKey nb = leadingNumberKey(text(b, "SVC_NUM"));
    if (na < nb) return true;
    if (nb < na) return false;
    return wholeNumberKey(text(a, "BS_CODE")) < wholeNumberKey(text(b, "BS_CODE"));
  });
  mListData.assign(services->begin(), services->end());
}

void BookmarksScreen::showEmptyState() {
  const bool empty = mListData.empty();
  mEmptyText->setText(std::string(mShowingBusStops ? NO_STOPS : NO_SERVICES));
  mEmptyText->setVisible(empty);
  mEmptyHint->setVisible(empty);
}

// ---------------------------------------------------------------------------------------
// Rows

std::string BookmarksScreen::distanceText(double metres) {
  if (!(metres >= 0 && metres <= 99000)) return "Far";
  char buffer[32];
  if (metres > 999) {
    std::snprintf(buffer, sizeof buffer, "%.2fkm", metres / 1000);
  } else {
    std::snprintf(buffer, sizeof buffer, "%dm", static_cast<int>(metres));
  }
  return buffer;
}

void BookmarksScreen::redraw() {
  renderList();
}

void BookmarksScreen::drawFitted(std::string_view value, const display::Rectangle& box, double size,
                                 std::uint32_t color, display::HAlign align) {
  display::TextFormat format;
  format.size = size;
  format.color = color;
  format.hAlign = align;
  format.vAlign = display::VAlign::kTop;
  format.wordWrap = false;
  // A long name shrinks rather than running into the distance or off the row.
  format.autoScale = true;
  drawText(value, box, format);
}

void BookmarksScreen::renderListItem(int index, const json& item, const display::Rectangle& rect) {
  drawItemBackground(index, rect);
  if (mShowingBusStops) {
    drawStopRow(item, rect);
  } else {
    drawServiceRow(item, rect);
  }
}

void BookmarksScreen::drawStopRow(const json& item, const display::Rectangle& rect) {
  const double width = Application::STAGE_WIDTH;
  const double textWidth = width - 68;
  const double t = rect.y;
  const std::string code = text(item, "BS_CODE");

  drawFitted(code, {2, t, textWidth, kTiny}, kTiny, kCodeColor, display::HAlign::kLeft);
  if (const std::optional<json> stop = API::instance().getBusStopInfo(code)) {
    drawFitted(text(*stop, "BS_NAME"), {2, t + 13, textWidth, kNormal}, kNormal, kMainColor,
               display::HAlign::kLeft);
    drawFitted(text(*stop, "BS_ROAD"), {2, t + kNormal + 4, textWidth, kTiny}, kTiny, kRoadColor,
               display::HAlign::kLeft);
    const bool positionKnown = isNumber(Location::Latitude()) || isNumber(Location::Longitude());
    const auto distance = item.find("distance");
    if (positionKnown && distance != item.end() && distance->is_number()) {
      drawFitted(distanceText(distance->get<double>()), {width - 64, t, 60, kTiny}, kTiny,
                 kDistanceColor, display::HAlign::kRight);
    }
  }

  const std::optional<json> services = API::GetBusRoutesAtBusStop(code);
  if (!services || !services->is_array()) return;
  const double boxTop = rect.bottom() - (kServiceBoxHeight + 6);
  double x = 1;
  const json* previous = nullptr;
  for (const json& service : *services) {
    const std::string serviceNumber = text(service, "SVC_NUM");
    // One box per service, not per direction.
    if (previous && text(*previous, "SVC_NUM") == serviceNumber) continue;
    previous = &service;
    // Only whole boxes: the last one ends before the row's right edge.
    if (x + kServiceBoxWidth > width) break;
    const display::Rectangle box{x, boxTop, kServiceBoxWidth, kServiceBoxHeight};
    drawRectangle(box, STYLES::operatorColor(text(service, "SVC_OP")));
    display::TextFormat format;
    format.size = kTiny;
    format.color = kMainColor;
    format.hAlign = display::HAlign::kCenter;
    format.vAlign = display::VAlign::kCenter;
    format.wordWrap = false;
    format.autoScale = true;
    drawText(serviceNumber, box, format);
    x += kServiceBoxStep;
    if (x + 4 > width) break;
  }
}

void BookmarksScreen::drawServiceRow(const json& item, const display::Rectangle& rect) {
  const double width = Application::STAGE_WIDTH;
  const double t = rect.y;
  const double middle = t + kItemSize / 2;

  drawRectangle({0, t, kNumberBlockWidth, kItemSize},
                STYLES::operatorBoxColor(text(item, "SVC_OP")));
  display::TextFormat number;
  number.size = kNormal;
  number.color = kMainColor;
  number.hAlign = display::HAlign::kCenter;
  number.vAlign = display::VAlign::kCenter;
  number.wordWrap = false;
  number.autoScale = true;
  drawText(text(item, "SVC_NUM"), {0, middle - kNormal / 2, kNumberBlockWidth, kNormal}, number);

  const std::string end = text(item, "SVC_BS_CODE_END");
  if (!end.empty() && end == text(item, "SVC_BS_CODE_ST")) {
    drawIcon("ICON_LOOP", 22, middle + kNormal / 2 - 8, 16, kMainColor);
  } else if (direction(item) == 2) {
    drawRectangle({22, middle + kNormal / 2, 16, 2}, kMainColor);
  }

  if (const std::optional<json> stop = API::instance().getBusStopInfo(text(item, "BS_CODE"))) {
    const double textWidth = width - 68;
    drawFitted(text(*stop, "BS_CODE"), {64, t + 14, textWidth, kTiny}, kTiny, kCodeColor,
               display::HAlign::kLeft);
    drawFitted(text(*stop, "BS_NAME"), {64, t + 26, textWidth, kNormal}, kNormal, kMainColor,
               display::HAlign::kLeft);
    drawFitted(text(*stop, "BS_ROAD"), {64, t + 54, textWidth, kTiny}, kTiny, kRoadColor,
               display::HAlign::kLeft);
  }
}

// ---------------------------------------------------------------------------------------
// Gestures

bool BookmarksScreen::onGestureTapItem(int itemIndex, double tapX, double tapY) {
  (void)tapX;
  (void)tapY;
  if (!rowExists(itemIndex)) return true;
  const json row = mListData[static_cast<std::size_t>(itemIndex)];
  Application& app = Application::instance();
  if (mShowingBusStops) {
    app.setScreen(
        BusStopScreen::screenClass(), TRANSIT_SLIDE_FROM_RIGHT,
        {{"DATA", json{{"BS_CODE", row["BS_CODE"]}}}, {"HISTORY", BookmarksScreen::screenClass()}});
  } else if (API::instance().getBusStopInfo(text(row, "BS_CODE"))) {
    app.setScreen(BusRouteScreen::screenClass(), TRANSIT_SLIDE_FROM_RIGHT,
                  {{"DATA", row}, {"HISTORY", BookmarksScreen::screenClass()}});
  }
  return true;
}

bool BookmarksScreen::onGestureTapAndHold(int itemIndex) {
  if (!rowExists(itemIndex)) return true;
  const json& row = mListData[static_cast<std::size_t>(itemIndex)];
  const std::optional<json> stop = API::instance().getBusStopInfo(text(row, "BS_CODE"));
  if (!stop) return true;
  const double lat = number(*stop, "LATITUDE").value_or(std::nan(""));
  const double lng = number(*stop, "LONGITUDE").value_or(std::nan(""));

  juggler().removeTweens(mHeader.get());
  mHeader->setY(-kHeaderHeight);
  scrollToIndex(itemIndex, false);
  stopListeningForTouches();
  // Listening before the map opens: an overlay that closes at once must find it in place.
  listenForKeys();
  std::weak_ptr<char> alive = mAlive;
  Maps::showMap(lat, lng, [this, alive] {
    if (alive.expired()) return;
    stopListeningForKeys();
    // A screen that was left meanwhile listens again when it is shown.
    if (Application::instance().getScreen() != this) return;
    listenForTouches();
    clampScroll(true);
  });
  return true;
}

bool BookmarksScreen::onGesturePullDownAndRelease() {
  mShowingBusStops = !mShowingBusStops;
  updateList();
  return true;
}

bool BookmarksScreen::onGestureSwipeRight() {
  Application::instance().setScreen(MRTScreen::screenClass(), TRANSIT_SLIDE_FROM_LEFT);
  return true;
}

bool BookmarksScreen::onGestureSwipeLeft() {
  Application::instance().setScreen(NearByListScreen::screenClass(), TRANSIT_SLIDE_FROM_RIGHT);
  return true;
}
