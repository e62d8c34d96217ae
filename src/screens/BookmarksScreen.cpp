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
#include "core/ArrivalAlerts.h"
#include "core/Bookmarks.h"
#include "core/Location.h"
#include "core/Maps.h"
#include "display/ImageButton.h"
#include "net/API.h"
#include "platform/display/event.h"
#include "platform/display/image.h"
#include "platform/display/juggler.h"
#include "platform/display/quad.h"
#include "platform/display/sprite.h"
#include "platform/display/text_field.h"
#include "platform/runtime/runtime.h"
#include "screens/BusRouteScreen.h"
#include "screens/BusStopScreen.h"
#include "screens/MRTScreen.h"
#include "screens/NearByListScreen.h"
#include "screens/RowFields.h"
#include "screens/ScreenParts.h"
#include "screens/ScreenStyles.h"
#include "screens/ScreenTiming.h"
#include "screens/SettingsScreen.h"
#include "utils/AssetManager.h"
#include "utils/Contrast.h"

namespace display = platform::display;
using nlohmann::json;

namespace {

using namespace row_fields;
using namespace screen_parts;
using namespace screen_styles;
using namespace screen_timing;

// Local short name for the small font size, which also sets the height of the empty-state line in
// createScreen and stageResized.
constexpr double kSmall = STYLES::FONTSIZE_SMALL;
// Width of the coloured block at the left of alert and service rows. Their text starts at 64,
// which leaves a gap of 4; widening the block means moving that text too.
constexpr double kNumberBlockWidth = 60;
// An armed alert's number block and its first line.
constexpr std::uint32_t kAlertBoxColor = 0xB35900;
constexpr std::uint32_t kAlertTextColor = 0xFFB366;
constexpr double kServiceBoxHeight = 18;
// Distance between the left edges of neighbouring service boxes: from x = 1 they start at 1, 33,
// 65 and so on. It has to be no smaller than kServiceBoxWidth, or the boxes would overlap.
constexpr double kServiceBoxStep = 32;

// NaN is how this screen sees a missing coordinate or distance, so this test stands for "known".
// Infinity would pass it.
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

  // Numbers come before other texts, then the smaller value, then text order, so "10" and "10e",
  // both 10, still get a fixed order. Both key builders set a finite value, never NaN, which would
  // break the strict ordering that std::stable_sort needs.
  friend bool operator<(const SortKey& a, const SortKey& b) {
    if (a.numeric != b.numeric) return a.numeric;
    if (a.numeric && a.value != b.value) return a.value < b.value;
    return a.text < b.text;
  }
};

// Numeric only when strtod consumes the whole text and the result is finite, so "", "12A" and
// "inf" fall back to text order with value 0.
SortKey wholeNumberKey(std::string value) {
  SortKey key;
  char* end = nullptr;
  const double parsed = std::strtod(value.c_str(), &end);
  key.numeric = !value.empty() && end && *end == '\0' && std::isfinite(parsed);
  key.value = key.numeric ? parsed : 0;
  // The move comes last because `end` points into the string's own buffer and is read just above.
  key.text = std::move(value);
  return key;
}

// Reads at most 15 leading digits, a length a double still holds exactly. "10e" gives value 10
// with text "10e"; a text that starts with a letter has no digits, is not numeric and sorts after
// the numbers.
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

// The function-local static is built once, on the first call, and later calls return the same
// object, so other screens can name this one as their target or history without an instance.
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
  // These first texts fit the initial state, where the services list shows and the pull-down leads
  // to the stops. The list updates replace both whenever the list changes.
  mPullDownReleaseMessage = "Release to show bus stops...";
  mPullDownText =
      screen_parts::label(width, kTiny, mPullDownMessage, kTiny, STYLES::kSecondaryTextColor,
                          display::HAlign::kCenter, display::VAlign::kTop);
  // Negative y puts the text above the content's top edge, so it comes into view only when the
  // list is pulled down past its first row.
  mPullDownText->setY(-(kTiny + 24));
  mBackgroundLayer->addChild(mPullDownText);
  mPullDownArrow = screen_parts::pullDownArrow();
  mPullDownArrow->setPosition(width / 2, -20);
  mBackgroundLayer->addChild(mPullDownArrow);

  // The header: bookmark mark, title, scroll-to-top over the bar, settings.
  mHeaderIcon = screen_parts::headerIcon("ICON_BOOKMARK", STYLES::kMainTextColor);
  mHeader->addChild(mHeaderIcon);
  // The title's box leaves 36 on the left for the bookmark mark and 30 on the right for the
  // settings button; at a width of 320 it is 254 wide.
  mHeaderTitleText = screen_parts::label(width - 36 - 30, kHeaderHeight, "Bookmarks", kNormal,
                                         STYLES::kMainTextColor, display::HAlign::kLeft);
  mHeaderTitleText->setX(36);
  mHeader->addChild(mHeaderTitleText);
  // Which of the two lists shows: the pull-down switches between them.
  mHeaderSubtitleText = screen_parts::headerSubtitle(width);
  mHeader->addChild(mHeaderSubtitleText);

  // This button spans the full bar, so the settings button is added after it to lie on top.
  mHeaderButton = screen_parts::headerBarButton(width, [this] { scrollToTop(); });
  mHeader->addChild(mHeaderButton);
  mSettingsButton = screen_parts::settingsButton(
      width, screen_parts::openSettings(BookmarksScreen::screenClass()));
  mHeader->addChild(mSettingsButton);

  // The empty state, in the middle of the list's area; the pull-down still switches lists.
  const double middle = std::trunc((height - kHeaderHeight - STYLES::FOOTER_HEIGHT) / 2);
  mEmptyText = std::make_shared<display::TextField>(width - 40, kSmall, std::string(NO_SERVICES),
                                                    std::string(STYLES::FONT_NAME), kSmall,
                                                    STYLES::kSecondaryTextColor);
  mEmptyText->setHAlign(display::HAlign::kCenter);
  mEmptyText->setVAlign(display::VAlign::kCenter);
  mEmptyText->setWordWrap(false);
  mEmptyText->setAutoScale(true);
  mEmptyText->setTouchable(false);
  mEmptyText->setPosition(20, middle - kSmall - 8);
  // Both empty-state texts start hidden; showEmptyState() decides on them after each rebuild of
  // the list.
  mEmptyText->setVisible(false);
  mBackgroundLayer->addChild(mEmptyText);
  mEmptyHint = std::make_shared<display::TextField>(
      width - 40, 2 * kTiny, std::string(HOW_TO_BOOKMARK), std::string(STYLES::FONT_NAME), kTiny,
      STYLES::kRoadTextColor);
  mEmptyHint->setHAlign(display::HAlign::kCenter);
  mEmptyHint->setVAlign(display::VAlign::kTop);
  mEmptyHint->setWordWrap(true);
  mEmptyHint->setAutoScale(true);
  mEmptyHint->setTouchable(false);
  mEmptyHint->setPosition(20, middle + 8);
  mEmptyHint->setVisible(false);
  mBackgroundLayer->addChild(mEmptyHint);

  mCover = screen_parts::cover(width, height);
  addChild(mCover);

  // The resting scroll position: the content's top sits just below the header. restart() returns
  // to the same value when the list is empty.
  mScrollY = kHeaderHeight;
}

// Sets only what depends on the stage's size. Font sizes, fixed x positions and the pull-down
// offsets stay as createScreen made them.
void BookmarksScreen::stageResized() {
  const double width = Application::STAGE_WIDTH;
  const double height = Application::STAGE_HEIGHT;
  mPullDownText->setBoxSize(width, kTiny);
  mPullDownArrow->setX(width / 2);
  mHeaderTitleText->setBoxSize(width - 36 - 30, mHeaderTitleText->boxHeight());
  // Its box as made: the width less the mark's 36 and the gear's 30.
  mHeaderSubtitleText->setBoxSize(width - 36 - 30, mHeaderSubtitleText->boxHeight());
  mHeaderButton->setWidth(width);
  mSettingsButton->setX(screen_parts::settingsButtonX(width));
  const double middle = std::trunc((height - kHeaderHeight - STYLES::FOOTER_HEIGHT) / 2);
  mEmptyText->setBoxSize(width - 40, kSmall);
  mEmptyText->setY(middle - kSmall - 8);
  mEmptyHint->setBoxSize(width - 40, 2 * kTiny);
  mEmptyHint->setY(middle + 8);
  // The cover is resized only if it is a Quad; for another type, or none, the cast gives null and
  // the step is skipped.
  if (auto cover = std::dynamic_pointer_cast<display::Quad>(mCover)) {
    cover->setQuadSize(width, height);
  }
  AppScreen::stageResized();
}

// ---------------------------------------------------------------------------------------
// Life cycle

void BookmarksScreen::restart() {
  // The visit begins before any callback is made, since the guards below tie each handler to it.
  mVisit.begin();
  listenForTouches();
  API::instance().addEventListener(
      API::EVENT_BUS_INFO_UPDATED, this,
      mVisit.guard([this](display::Event&) { mRedrawRequired = true; }));
  ArrivalAlerts::instance().addEventListener(
      ArrivalAlerts::EVENT_CHANGED, this, mVisit.guard([this](display::Event&) { updateList(); }));
  updateList();
  // Runs after updateList(), so the header is placed against the rows of this visit, not those of
  // the last one.
  showHeaderWithWholeRows();
  // Shown afresh: the list starts where it belongs, not where an animation would take it.
  if (mScrollTween != display::kNoAnimation) juggler().remove(mScrollTween);
  // The id is cleared along with the removal, so that a later cancel does not act on an animation
  // that is already gone. updateList() can have started this one through clampScroll(true).
  mScrollTween = display::kNoAnimation;
  if (mListData.empty()) {
    setScrollY(kHeaderHeight);
  } else {
    clampScroll(false);
  }
  setScrollX(0);
  mRedrawRequired = true;
}

// Undoes what restart() registered. The key listener is dropped too, because a hold may have
// opened the map and turned it on during the visit. The visit ends last, after the listeners and
// animations are gone.
void BookmarksScreen::exit() {
  stopListeningForTouches();
  API::instance().removeEventListener(API::EVENT_BUS_INFO_UPDATED, this);
  ArrivalAlerts::instance().removeEventListener(ArrivalAlerts::EVENT_CHANGED, this);
  stopListeningForKeys();
  cancelScheduled();
  mVisit.end();
}

void BookmarksScreen::cancelScheduled() {
  display::Juggler& clock = juggler();
  if (mScrollTween != display::kNoAnimation) clock.remove(mScrollTween);
  mScrollTween = display::kNoAnimation;
  cancelHoldTimer();
  // The spring-back of a drag and the wheel's settle are this screen's; the slide that
  // carries it off is added after it has left.
  clock.removeByTarget(this);
  // The header and the arrow are animated as targets of their own, so removing the animations
  // aimed at the screen does not reach them.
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
  // The armed alerts head either list, so they can be cancelled from here.
  std::vector<Row> alerts;
  for (const ArrivalAlerts::Alert& alert : ArrivalAlerts::instance().armed())
    alerts.emplace_back(
        AlertRow{.ALERT = alert.leadMinutes, .SVC_NUM = alert.service, .BS_CODE = alert.stop});
  mListData.insert(mListData.begin(), alerts.begin(), alerts.end());
  // Skipped while the header texts do not exist, so the rows can be built without them.
  if (mHeaderTitleText && mHeaderSubtitleText) {
    screen_parts::setHeaderSubtitle(*mHeaderTitleText, *mHeaderSubtitleText,
                                    mShowingBusStops ? STOPS_LIST_NAME : SERVICES_LIST_NAME);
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
  // Both coordinates are required. Without them no row gets a distance and the list is sorted by
  // stop code alone.
  const bool positionKnown = isNumber(lat) && isNumber(lng);

  std::vector<StopRow> rows;
  API& api = API::instance();
  for (const json& code : Bookmarks::instance().getBusStops()) {
    // A stored entry that is not a string is passed over, since get<std::string>() would throw on
    // it.
    if (!code.is_string()) continue;
    const std::string stop = code.get<std::string>();
    StopRow row{.BS_CODE = stop};
    // Services not yet held are asked for here and not waited for. The reply only requests a
    // redraw, in which drawStopRow() finds them.
    if (!API::GetBusRoutesAtBusStop(stop)) {
      API::queryBusRoutesAtBusStop(
          stop, mVisit.guard([this](const API::StopServices&) { mRedrawRequired = true; }));
    }
    // Asked even without a position: the row's name and road come from it.
    const std::optional<records::Stop> info = api.getBusStopInfo(stop);
    if (positionKnown && info) {
      const std::optional<double> stopLat = info->LATITUDE;
      const std::optional<double> stopLng = info->LONGITUDE;
      // Two kinds of unknown: the distance stays unset when the device's position or the stop's
      // record is missing, and is NaN when the record has no coordinates. Both sort last. Metres
      // are cut to whole numbers, so stops 250.2 m and 250.9 m away tie at 250 and are ordered by
      // code.
      const double metres =
          stopLat && stopLng
              ? std::trunc(Location::distanceBetweenCoordinates(lat, lng, *stopLat, *stopLng))
              : std::nan("");
      row.distance = metres;
    }
    rows.push_back(std::move(row));
  }

  if (positionKnown) {
    // Rows without a measured distance go last, by code.
    const auto distanceOf = [](const StopRow& row) { return row.distance.value_or(std::nan("")); };
    std::stable_sort(rows.begin(), rows.end(), [&](const StopRow& a, const StopRow& b) {
      // The checks run in this order so that NaN never reaches the `<` between distances: a
      // measured row beats an unmeasured one, then the nearer wins, then the lower code. Two
      // unmeasured rows go straight to the codes.
      const double da = distanceOf(a), db = distanceOf(b);
      if (isNumber(da) != isNumber(db)) return isNumber(da);
      if (isNumber(da) && da != db) return da < db;
      return wholeNumberKey(a.BS_CODE) < wholeNumberKey(b.BS_CODE);
    });
  } else {
    std::stable_sort(rows.begin(), rows.end(), [](const StopRow& a, const StopRow& b) {
      return wholeNumberKey(a.BS_CODE) < wholeNumberKey(b.BS_CODE);
    });
  }
  // Replaces all old rows, alert rows included; updateList() puts the alerts back afterwards.
  mListData.assign(rows.begin(), rows.end());
}

void BookmarksScreen::updateServicesList() {
  mPullDownMessage = "Pull down to show bus stops...";
  mPullDownReleaseMessage = "Release to show bus stops...";
  // A shared pointer to the stored array, so the sort below rearranges the bookmarks themselves
  // and not a copy.
  std::shared_ptr<json> services = Bookmarks::instance().getBusServices();
  // Sorted in the store's own list, so the order holds until the bookmarks change.
  std::stable_sort(services->begin(), services->end(), [](const json& a, const json& b) {
    const SortKey na = leadingNumberKey(text(a, "SVC_NUM"));
    const SortKey nb = leadingNumberKey(text(b, "SVC_NUM"));
    // SortKey offers only `<`, so equality shows as neither side being smaller. The same service
    // bookmarked at two stops then goes by stop code: service 10 at 01012 comes before service 10
    // at 02001.
    if (na < nb) return true;
    if (nb < na) return false;
    return wholeNumberKey(text(a, "BS_CODE")) < wholeNumberKey(text(b, "BS_CODE"));
  });
  mListData.clear();
  for (const json& service : *services)
    mListData.emplace_back(records::StopService::fromRow(service));
}

// Counts alert rows as well: with one alert armed and no bookmarks, the list is not empty and the
// message stays hidden.
void BookmarksScreen::showEmptyState() {
  const bool empty = mListData.empty();
  mEmptyText->setText(std::string(mShowingBusStops ? NO_STOPS : NO_SERVICES));
  mEmptyText->setVisible(empty);
  mEmptyHint->setVisible(empty);
}

// ---------------------------------------------------------------------------------------
// Rows

std::string BookmarksScreen::distanceText(double metres) {
  // Written as a negated range so that NaN, which fails every comparison, also gives "Far".
  if (!(metres >= 0 && metres <= 99000)) return "Far";
  char buffer[32];
  // Whole metres up to 999, kilometres above: 999 gives "999m", 1000 gives "1.00km", 1250 gives
  // "1.25km" and 99000 gives "99.00km".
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
  // A long name shrinks rather than running into the distance or off the row.
  drawText(value, box,
           screen_parts::rowLine(size, color, align, display::VAlign::kTop,
                                 screen_parts::Overflow::kShrink));
}

// The index is not checked and must lie from 0 to rowCount() - 1. With alerts and stops handled
// first, the final std::get can only meet a service, so it does not throw.
json BookmarksScreen::dumpRow(int index) const {
  const Row& row = mListData[static_cast<std::size_t>(index)];
  if (const auto* alert = std::get_if<AlertRow>(&row))
    return {{"ALERT", alert->ALERT}, {"SVC_NUM", alert->SVC_NUM}, {"BS_CODE", alert->BS_CODE}};
  if (const auto* stop = std::get_if<StopRow>(&row)) {
    json dumped = {{"BS_CODE", stop->BS_CODE}};
    // NaN, a stop without a position, is written as null.
    if (stop->distance) dumped["distance"] = *stop->distance;
    return dumped;
  }
  return std::get<records::StopService>(row).toRow();
}

void BookmarksScreen::renderRow(int index, const display::Rectangle& rect) {
  const Row& item = mListData[static_cast<std::size_t>(index)];
  // The background goes first because the row's own content is drawn over it.
  drawItemBackground(index, rect);
  if (const auto* alert = std::get_if<AlertRow>(&item)) {
    drawAlertRow(*alert, rect);
  } else if (const auto* stop = std::get_if<StopRow>(&item)) {
    drawStopRow(*stop, rect);
  } else if (const auto* service = std::get_if<records::StopService>(&item)) {
    drawServiceRow(*service, rect);
  }
}

void BookmarksScreen::drawStopRow(const StopRow& item, const display::Rectangle& rect) {
  const double width = Application::STAGE_WIDTH;
  // Keeps the text clear of the distance on the right. At a width of 320 the text runs from 2 to
  // 254 and the distance box from 256 to 316.
  const double textWidth = width - 68;
  const double t = rect.y;
  const std::string& code = item.BS_CODE;

  drawFitted(code, {2, t, textWidth, kTiny}, kTiny, STYLES::kCodeTextColor, display::HAlign::kLeft);
  // Until the stop's record is there, the row shows only its code; name, road and distance appear
  // in a redraw once it has arrived.
  if (const std::optional<records::Stop> stop = API::instance().getBusStopInfo(code)) {
    drawFitted(stop->BS_NAME.value_or(""), {2, t + 13, textWidth, kNormal}, kNormal,
               STYLES::kMainTextColor, display::HAlign::kLeft);
    drawFitted(stop->BS_ROAD.value_or(""), {2, t + kNormal + 4, textWidth, kTiny}, kTiny,
               STYLES::kRoadTextColor, display::HAlign::kLeft);
    const bool positionKnown = isNumber(Location::Latitude()) || isNumber(Location::Longitude());
    if (positionKnown && item.distance) {
      drawFitted(distanceText(*item.distance), {width - 64, t, 60, kTiny}, kTiny,
                 STYLES::kDistanceTextColor, display::HAlign::kRight);
    }
  }

  const std::optional<API::StopServices> services = API::GetBusRoutesAtBusStop(code);
  // No services held yet: the row stays without boxes until the query sent by updateStopsList() is
  // answered.
  if (!services) return;
  const double boxTop = rect.bottom() - (kServiceBoxHeight + 6);
  double x = 1;
  // Points into `services`, which outlives the loop. Only neighbours are compared, so the two
  // directions of a service share a box when they stand next to each other in the list.
  const records::StopService* previous = nullptr;
  for (const records::StopService& service : *services) {
    const std::string& serviceNumber = service.SVC_NUM;
    // One box per service, not per direction.
    if (previous && previous->SVC_NUM == serviceNumber) continue;
    previous = &service;
    // Only whole boxes: the last one ends before the row's right edge.
    if (x + kServiceBoxWidth > width) break;
    const display::Rectangle box{x, boxTop, kServiceBoxWidth, kServiceBoxHeight};
    // The text colour is chosen from this same colour, so a number stays readable on whichever
    // operator's box it lands.
    const std::uint32_t boxColor = STYLES::operatorColor(service.SVC_OP.value_or(""));
    drawRectangle(box, boxColor);
    drawText(serviceNumber, box,
             screen_parts::rowLine(kTiny, contrast::textColorOn(boxColor), display::HAlign::kCenter,
                                   display::VAlign::kCenter, screen_parts::Overflow::kShrink));
    x += kServiceBoxStep;
    if (x + 4 > width) break;
  }
}

void BookmarksScreen::drawAlertRow(const AlertRow& item, const display::Rectangle& rect) {
  const double width = Application::STAGE_WIDTH;
  const double t = rect.y;
  const double middle = t + kItemSize / 2;
  drawRectangle({0, t, kNumberBlockWidth, kItemSize}, kAlertBoxColor);
  display::TextFormat number;
  number.size = kNormal;
  number.color = STYLES::kMainTextColor;
  number.hAlign = display::HAlign::kCenter;
  number.vAlign = display::VAlign::kCenter;
  number.wordWrap = false;
  number.autoScale = true;
  // The text box is one font size high and centred on the row's middle line; a number too wide for
  // the block is scaled down.
  drawText(item.SVC_NUM, {0, middle - kNormal / 2, kNumberBlockWidth, kNormal}, number);

  const double textWidth = width - 68;
  const int lead = item.ALERT;
  drawFitted("Alert when " + std::to_string(lead) + " min away", {64, t + 14, textWidth, kTiny},
             kTiny, kAlertTextColor, display::HAlign::kLeft);
  const std::string& code = item.BS_CODE;
  const std::optional<records::Stop> stop = API::instance().getBusStopInfo(code);
  // With no stop record the code stands in for the name, so the row still tells which stop the
  // alert is for.
  drawFitted(stop ? stop->BS_NAME.value_or("") : code, {64, t + 26, textWidth, kNormal}, kNormal,
             STYLES::kMainTextColor, display::HAlign::kLeft);
  drawFitted(std::string(ALERT_CANCEL_HINT), {64, t + 54, textWidth, kTiny}, kTiny,
             STYLES::kRoadTextColor, display::HAlign::kLeft);
}

void BookmarksScreen::drawServiceRow(const records::StopService& item,
                                     const display::Rectangle& rect) {
  const double width = Application::STAGE_WIDTH;
  const double t = rect.y;
  const double middle = t + kItemSize / 2;

  drawRectangle({0, t, kNumberBlockWidth, kItemSize},
                STYLES::operatorBoxColor(item.SVC_OP.value_or("")));
  display::TextFormat number;
  number.size = kNormal;
  number.color = STYLES::kMainTextColor;
  number.hAlign = display::HAlign::kCenter;
  number.vAlign = display::VAlign::kCenter;
  number.wordWrap = false;
  number.autoScale = true;
  drawText(item.SVC_NUM, {0, middle - kNormal / 2, kNumberBlockWidth, kNormal}, number);

  const std::string end = item.SVC_BS_CODE_END.value_or("");
  // A service that ends at the stop it started from gets the loop mark, whatever its direction.
  // The empty test keeps two missing codes from counting as equal.
  if (!end.empty() && end == item.SVC_BS_CODE_ST.value_or("")) {
    // 22 on each side of a 16 wide mark fills the block of 60, so the mark sits centred under the
    // number; the bar below uses the same numbers.
    drawIcon("ICON_LOOP", 22, middle + kNormal / 2 - 8, 16, STYLES::kMainTextColor);
  } else if (item.SVC_DIR == 2) {
    // A short bar under the number tells direction 2 from direction 1, which has no mark.
    drawRectangle({22, middle + kNormal / 2, 16, 2}, STYLES::kMainTextColor);
  }

  // The number block is drawn in any case, but the stop's lines wait for its record.
  if (const std::optional<records::Stop> stop =
          API::instance().getBusStopInfo(item.BS_CODE.value_or(""))) {
    const double textWidth = width - 68;
    drawFitted(stop->BS_CODE, {64, t + 14, textWidth, kTiny}, kTiny, STYLES::kCodeTextColor,
               display::HAlign::kLeft);
    drawFitted(stop->BS_NAME.value_or(""), {64, t + 26, textWidth, kNormal}, kNormal,
               STYLES::kMainTextColor, display::HAlign::kLeft);
    drawFitted(stop->BS_ROAD.value_or(""), {64, t + 54, textWidth, kTiny}, kTiny,
               STYLES::kRoadTextColor, display::HAlign::kLeft);
  }
}

// ---------------------------------------------------------------------------------------
// Gestures

bool BookmarksScreen::onGestureTapItem(int itemIndex, double tapX, double tapY) {
  (void)tapX;
  (void)tapY;
  // The tap counts as handled even where there is no row, as below the end of a short list.
  if (!rowExists(itemIndex)) return true;
  // A copy: cancelling an alert rebuilds the rows.
  const Row row = mListData[static_cast<std::size_t>(itemIndex)];
  Application& app = Application::instance();
  if (const auto* alert = std::get_if<AlertRow>(&row)) {
    ArrivalAlerts::instance().cancel(alert->BS_CODE, alert->SVC_NUM);
  } else if (const auto* stop = std::get_if<StopRow>(&row)) {
    // Only the code is passed on as the stop's record; the name, road and position known here are
    // not sent along.
    app.setScreen(BusStopScreen::screenClass(), TRANSIT_SLIDE_FROM_RIGHT,
                  {.DATA = records::Stop{.BS_CODE = stop->BS_CODE},
                   .HISTORY = BookmarksScreen::screenClass()});
  } else if (const auto* service = std::get_if<records::StopService>(&row);
             service && API::instance().getBusStopInfo(service->BS_CODE.value_or(""))) {
    // Reached only when the service's stop record is known; otherwise the tap is taken and nothing
    // opens.
    app.setScreen(BusRouteScreen::screenClass(), TRANSIT_SLIDE_FROM_RIGHT,
                  {.DATA = *service, .HISTORY = BookmarksScreen::screenClass()});
  }
  return true;
}

bool BookmarksScreen::onGestureTapAndHold(int itemIndex) {
  if (!rowExists(itemIndex)) return true;
  const Row& row = mListData[static_cast<std::size_t>(itemIndex)];
  // A row is exactly one of the three types, so just one of the tests below fills the code.
  std::string code;
  if (const auto* alert = std::get_if<AlertRow>(&row)) code = alert->BS_CODE;
  if (const auto* stop = std::get_if<StopRow>(&row)) code = stop->BS_CODE;
  if (const auto* service = std::get_if<records::StopService>(&row))
    code = service->BS_CODE.value_or("");
  const std::optional<records::Stop> stop = API::instance().getBusStopInfo(code);
  // Without a record there is no place to show, so the hold ends before the header, the scroll or
  // the listeners have been touched.
  if (!stop) return true;
  // A missing coordinate goes to the map as NaN, the same mark for "unknown" used elsewhere in
  // this screen.
  const double lat = stop->LATITUDE.value_or(std::nan(""));
  const double lng = stop->LONGITUDE.value_or(std::nan(""));

  // Running header animations are removed first, or they would go on moving the header after it
  // has been put out of sight.
  juggler().removeTweens(mHeader.get());
  mHeader->setY(-kHeaderHeight);
  scrollToIndex(itemIndex, false);
  // The list takes no touches while the map is open. The callback below turns them on again, so
  // each way out of the map has to reach it.
  stopListeningForTouches();
  // Listening before the map opens: an overlay that closes at once must find it in place.
  listenForKeys();
  Maps::showMap(lat, lng, mVisit.guardScreen([this] {
    stopListeningForKeys();
    // A screen that was left meanwhile listens again when it is shown.
    if (Application::instance().getScreen() != this) return;
    // Reached only if this screen is still the current one, so touches are not turned on behind
    // another screen. clampScroll() then brings the list back within its limits after the held row
    // was scrolled into place.
    listenForTouches();
    clampScroll(true);
  }));
  return true;
}

bool BookmarksScreen::onGesturePullDownAndRelease() {
  // Flipped before the rebuild, because updateList() reads the flag to choose the list, the
  // subtitle and the pull-down texts.
  mShowingBusStops = !mShowingBusStops;
  updateList();
  return true;
}

bool BookmarksScreen::onGestureSwipeRight() {
  // The new screen slides in from the left, so it moves the same way as the finger; the swipe left
  // mirrors this.
  Application::instance().setScreen(MRTScreen::screenClass(), TRANSIT_SLIDE_FROM_LEFT);
  return true;
}

bool BookmarksScreen::onGestureSwipeLeft() {
  Application::instance().setScreen(NearByListScreen::screenClass(), TRANSIT_SLIDE_FROM_RIGHT);
  return true;
}
