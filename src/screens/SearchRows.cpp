// The search screen's rows and gestures: landmark, stop, station and service rows drawn into
// the shared row and text layers, and what a tap, a hold, a pull-down and a swipe do.

#include <cmath>
#include <type_traits>
#include <variant>

#include "Application.h"
#include "STYLES.h"
#include "core/Bookmarks.h"
#include "core/Location.h"
#include "core/Maps.h"
#include "net/API.h"
#include "platform/display/juggler.h"
#include "platform/display/sprite.h"
#include "platform/runtime/runtime.h"
#include "screens/BusStopScreen.h"
#include "screens/MRTScreen.h"
#include "screens/NearByListScreen.h"
#include "screens/ScreenParts.h"
#include "screens/ScreenStyles.h"
#include "screens/SearchBusRouteScreen.h"
#include "screens/SearchScreen.h"
#include "screens/TripScreen.h"
#include "utils/Contrast.h"

namespace display = platform::display;
using nlohmann::json;

namespace {

using namespace screen_styles;

// The trip mark of stop and station rows: its right end, its top in the row, its size.
constexpr double kTripMarkRight = 36;
// Measured from the row's top, so together with the size the mark covers rows 30 to 54 of the
// row's height. Drawing and hit testing both read these constants and must keep doing so.
constexpr double kTripMarkTop = 30;
constexpr double kTripMarkSize = 24;

}  // namespace

// The trip button's visibility depends on whether there are rows, so it is brought up to date
// together with them.
void SearchScreen::redraw() {
  updateTripButton();
  renderList();
}

double SearchScreen::drawLine(std::string_view value, const display::Rectangle& box, double size,
                              std::uint32_t color, display::HAlign align, double alpha) {
  // Every name of the list at one size: the rare one too long for its box ends in "…".
  return drawText(value, box,
                  screen_parts::rowLine(size, color, align, display::VAlign::kTop,
                                        screen_parts::Overflow::kEllipsis),
                  alpha);
}

double SearchScreen::drawLabel(std::string_view value, const display::Rectangle& box, double size,
                               std::uint32_t color) {
  // A service number or line code wider than its box shrinks rather than leaving it.
  return drawText(
      value, box,
      screen_parts::rowLine(size, color, display::HAlign::kCenter, display::VAlign::kCenterCaps,
                            screen_parts::Overflow::kShrink));
}

// The visitor is compiled once for each row type, and the two constexpr tests pick the fields that
// type has. The index is not checked here, so the caller must pass an existing row.
json SearchScreen::dumpRow(int index) const {
  return std::visit(
      [](const auto& record) {
        // A category goes out by hand as its CAT alone; the other row types go through their own
        // toRow().
        if constexpr (std::is_same_v<std::decay_t<decltype(record)>, LandmarkCategory>) {
          return json{{"CAT", record.CAT}};
        } else {
          json row = record.toRow();
          // Asked at compile time, so row types without a DISTANCE member still compile.
          if constexpr (requires { record.DISTANCE; }) {
            // Tests for presence, not for zero: a distance of 0 is written too. The cast drops the
            // fraction, so 149.7 becomes 149.
            if (record.DISTANCE) row["DISTANCE"] = static_cast<long long>(*record.DISTANCE);
          }
          return row;
        }
      },
      mListData[static_cast<std::size_t>(index)]);
}

// Chooses the drawing by the type the row holds; a type without a branch here leaves the row
// blank. The index must be in range.
void SearchScreen::renderRow(int index, const display::Rectangle& rect) {
  const Row& item = mListData[static_cast<std::size_t>(index)];
  if (const auto* category = std::get_if<LandmarkCategory>(&item)) {
    drawLandmarkRow(index, category->CAT, rect);
  } else if (const auto* landmark = std::get_if<records::Landmark>(&item)) {
    drawLandmarkRow(index, landmark->PLACE, rect);
  } else if (const auto* stop = std::get_if<records::Stop>(&item)) {
    // drawStopRow paints the row's background itself, so the distance and the trip mark have to
    // follow it.
    drawStopRow(index, *stop, rect);
    drawDistance(item, rect);
    drawTripMark(rect);
  } else if (const auto* station = std::get_if<records::Station>(&item)) {
    // drawStationRow is given no index, so a station's background is painted here, ahead of its
    // contents.
    drawItemBackground(index, rect);
    drawStationRow(*station, rect);
    drawDistance(item, rect);
    drawTripMark(rect);
  } else if (const auto* service = std::get_if<records::StopService>(&item)) {
    drawServiceRow(index, *service, rect);
  }
}

void SearchScreen::drawLandmarkRow(int index, std::string_view name,
                                   const display::Rectangle& rect) {
  drawItemBackground(index, rect);
  const double width = Application::STAGE_WIDTH;
  drawLine(name, {2, rect.y + 26, width - 4, kNormal}, kNormal, STYLES::kMainTextColor);
}

// Draws from two separate lookups by stop code. Without stop details the row shows the bare code,
// and without services it simply ends after the texts.
void SearchScreen::drawStopRow(int index, const records::Stop& stop,
                               const display::Rectangle& rect) {
  drawItemBackground(index, rect);
  const double width = Application::STAGE_WIDTH;
  const double t = rect.y;
  const std::string& code = stop.BS_CODE;
  if (Bookmarks::instance().hasBusStop(code))
    drawIcon("ICON_BOOKMARK", width - 12, t, 12, STYLES::kMainTextColor);

  // Ends 74 points short of the right edge, exactly where drawDistance begins its box: on a 320
  // point stage both meet at 246, so code and distance cannot overlap.
  const display::Rectangle codeBox{2, t, width - 76, kTiny};
  if (const std::optional<records::Stop> info = API::instance().getBusStopInfo(code)) {
    drawLine(info->BS_CODE, codeBox, kTiny, STYLES::kCodeTextColor);
    // The name and the road end 66 points short of the edge, at 254 of 320, which leaves the trip
    // mark from 284 on clear.
    drawLine(info->BS_NAME.value_or(""), {2, t + 12, width - 68, kNormal}, kNormal,
             STYLES::kMainTextColor);
    drawLine(info->BS_ROAD.value_or(""), {2, t + 39, width - 68, kTiny}, kTiny,
             STYLES::kRoadTextColor);
  } else {
    drawLine(code, codeBox, kTiny, STYLES::kCodeTextColor);
  }

  const std::optional<API::StopServices> services = API::GetBusRoutesAtBusStop(code);
  if (!services) return;
  double x = 1;
  // Only the number before is remembered, so repeats fold when they are neighbours: 12, 12, 14
  // gives two boxes. The box takes the operator colour of the first record of such a run.
  std::string previous;
  // Needed because previous starts out empty: without the flag, a first service with an empty
  // number would pass for a repeat.
  bool first = true;
  for (const records::StopService& service : *services) {
    const std::string& serviceNumber = service.SVC_NUM;
    // One box per service number, however many directions call here.
    if (!first && serviceNumber == previous) continue;
    first = false;
    previous = serviceNumber;
    const std::uint32_t boxColor = STYLES::operatorColor(service.SVC_OP.value_or(""));
    drawRectangle({x, t + 64, 30, 18}, boxColor);
    drawLabel(serviceNumber, {x + 1, t + 64, 28, 18}, kTiny, contrast::textColorOn(boxColor));
    // A box of 30 and a gap of 2. On a 320 point stage the tenth box starts at 289 and ends at
    // 319; x then becomes 321 and the loop stops. The test comes after drawing, so the first box
    // appears at any width.
    x += 32;
    // Only whole boxes: on a stage wider than 320 points the next one could be cut.
    if (x + 30 > width) break;
  }
}

// The number block on the left comes from the record alone; the terminal names need a stop lookup,
// and a terminal that is not found leaves its own lines out.
void SearchScreen::drawServiceRow(int index, const records::StopService& service,
                                  const display::Rectangle& rect) {
  drawItemBackground(index, rect);
  const double width = Application::STAGE_WIDTH;
  const double t = rect.y;
  const std::uint32_t color = STYLES::operatorColor(service.SVC_OP.value_or(""));
  drawRectangle({0, t, 60, STYLES::ITEM_SIZE}, color);
  drawLabel(service.SVC_NUM, {2, t, 56, STYLES::ITEM_SIZE}, kNormal);
  // Absent codes turn into empty strings, so a record with neither code also takes the loop branch
  // below.
  const std::string start = service.SVC_BS_CODE_ST.value_or("");
  const std::string end = service.SVC_BS_CODE_END.value_or("");
  if (start == end) {
    // The mark under the number tells the kinds apart: a loop icon where start and end are the
    // same stop, a short bar for direction 2 on other routes, and nothing otherwise.
    drawIcon("ICON_LOOP", 22, t + 54, 16, STYLES::kMainTextColor);
  } else if (service.SVC_DIR == 2) {
    drawRectangle({22, t + 62, 16, 2}, STYLES::kMainTextColor);
  }
  // A faint strip of the operator's colour, drawn before the "From" line that is written across
  // it.
  drawRectangle({60, t, width - 60, 18}, color, 0.333);
  API& api = API::instance();
  if (const std::optional<records::Stop> last = api.getBusStopInfo(end)) {
    drawLine(last->BS_NAME.value_or(""), {64, t + 36, width - 68, kNormal}, kNormal,
             STYLES::kMainTextColor);
    drawLine("Towards " + last->BS_ROAD.value_or(""), {64, t + 24, width - 68, kTiny}, kTiny,
             STYLES::kSecondaryTextColor);
  }
  if (const std::optional<records::Stop> first = api.getBusStopInfo(start)) {
    drawLine("From " + first->BS_NAME.value_or(""), {64, t, width - 68, kTiny}, kTiny,
             STYLES::kMainTextColor, display::HAlign::kRight, 0.6);
  }
}

// Takes the row's own DISTANCE during an address search, and otherwise measures a stop from the
// device. A station without a usable DISTANCE of its own shows nothing, as there is no device
// fallback for it.
void SearchScreen::drawDistance(const Row& item, const display::Rectangle& rect) {
  std::string shown;
  const auto* stop = std::get_if<records::Stop>(&item);
  const auto* station = std::get_if<records::Station>(&item);
  const std::optional<double> distance = stop      ? stop->DISTANCE
                                         : station ? station->DISTANCE
                                                   : std::nullopt;
  // A stop whose distance is absent or 0 falls through to the device measurement, even during an
  // address search.
  if (_searchAddress && distance && *distance != 0) {
    shown = NearByListScreen::distanceText(*distance);
  } else if (stop) {
    const double deviceLat = Location::Latitude(), deviceLng = Location::Longitude();
    const std::optional<records::Stop> info = API::instance().getBusStopInfo(stop->BS_CODE);
    // Without a finite device position no distance is worked out, and the row stays without one.
    if (info && std::isfinite(deviceLat) && std::isfinite(deviceLng)) {
      // Adding a half and cutting off the fraction rounds to whole metres: 149.4 gives 149, 149.5
      // gives 150.
      const double metres = std::trunc(
          Location::distanceBetweenCoordinates(deviceLat, deviceLng, info->LATITUDE.value_or(NAN),
                                               info->LONGITUDE.value_or(NAN)) +
          0.5);
      shown = NearByListScreen::distanceText(metres);
    }
  }
  if (shown.empty()) return;
  const double width = Application::STAGE_WIDTH;
  // The box ends 14 points before the right edge, which leaves the last 12 points to the bookmark
  // icon of a stop row.
  drawLine(shown, {width - 74, rect.y, 60, kTiny}, kTiny, STYLES::kDistanceTextColor,
           display::HAlign::kRight);
}

void SearchScreen::drawTripMark(const display::Rectangle& rect) {
  const double width = Application::STAGE_WIDTH;
  drawIcon("ICON_TRIP", width - kTripMarkRight, rect.y + kTripMarkTop, kTripMarkSize,
           STYLES::kMainTextColor);
}

// Takes the tap's x on the stage but its y from the row's own top. On a 320 point stage it accepts
// x from 272 and y from 18 to 66.
bool SearchScreen::onTripMark(double tapX, double rowY) {
  // A finger's width round the mark: from 12 points left of it to the row's end, and 12
  // above and below it.
  const double width = Application::STAGE_WIDTH;
  return tapX >= width - kTripMarkRight - 12 && rowY >= kTripMarkTop - 12 &&
         rowY <= kTripMarkTop + kTripMarkSize + 12;
}

// The given place becomes the TO end of the trip, and HISTORY names this screen as the one to
// return to.
void SearchScreen::tripFromHere(const records::TripEnd& place) {
  Application::instance().setScreen(
      TripScreen::screenClass(), TRANSIT_SLIDE_FROM_RIGHT,
      ScreenParams{.DATA = records::Trip{.TO = place}, .HISTORY = SearchScreen::screenClass()});
}

// The trip's name is the subtitle as it stands in the header, so whatever changes the subtitle
// changes the name handed over. Without a searched address or without rows nothing happens.
void SearchScreen::tripToSearchedPlace() {
  if (!_searchAddress || mListData.empty()) return;
  tripFromHere({.CODE = *_searchAddress,
                .NAME = subtitle(),
                .LATITUDE = _searchLatitude,
                .LONGITUDE = _searchLongitude});
}

// ---------------------------------------------------------------------------------------
// Gestures

bool SearchScreen::onGestureTapItem(int itemIndex, double tapX, double tapY) {
  if (!rowExists(itemIndex)) return false;
  // A copy: a search started below replaces the rows.
  const Row row = mListData[static_cast<std::size_t>(itemIndex)];
  Application& app = Application::instance();
  // Turns the stage position into one inside the row by taking off the row's top. With rows 100
  // high and the list at -150, a tap at 80 on row 2 gives 80 - (-150 + 200) = 30.
  const double rowY = tapY - (mScrollY + STYLES::ITEM_SIZE * itemIndex);
  const auto* station = std::get_if<records::Station>(&row);
  const auto* stop = std::get_if<records::Stop>(&row);
  // Tested before the row types below, because a tap on the mark would otherwise open the stop or
  // station itself.
  if (!_showingLandmarks && (station || stop) && onTripMark(tapX, rowY)) {
    records::TripEnd place;
    if (station) {
      place = {.CODE = station->STN_CODE, .NAME = station->STN_NAME.value_or("")};
      // Copied only as a pair, so a station with one coordinate missing does not hand over half a
      // position.
      if (station->LATITUDE && station->LONGITUDE) {
        place.LATITUDE = station->LATITUDE;
        place.LONGITUDE = station->LONGITUDE;
      }
    } else {
      place = {.CODE = stop->BS_CODE, .NAME = ""};
      // The name and position come from the stop lookup; a stop it does not find still goes to the
      // trip screen with its code.
      if (const std::optional<records::Stop> info = API::instance().getBusStopInfo(stop->BS_CODE)) {
        place.NAME = info->BS_NAME.value_or("");
        place.LATITUDE = info->LATITUDE.value_or(NAN);
        place.LONGITUDE = info->LONGITUDE.value_or(NAN);
      }
    }
    tripFromHere(place);
    return true;
  }
  if (station) {
    // Only the code goes along in a fresh record, so this row's distance and other fields are not
    // passed on. Stops are handled the same way, while a service goes whole.
    app.setScreen(MRTScreen::screenClass(), TRANSIT_NONE,
                  {.DATA = records::Station{.STN_CODE = station->STN_CODE},
                   .HISTORY = SearchScreen::screenClass()});
  } else if (stop) {
    app.setScreen(
        BusStopScreen::screenClass(), TRANSIT_SLIDE_FROM_RIGHT,
        {.DATA = records::Stop{.BS_CODE = stop->BS_CODE}, .HISTORY = SearchScreen::screenClass()});
  } else if (const auto* service = std::get_if<records::StopService>(&row)) {
    app.setScreen(SearchBusRouteScreen::screenClass(), TRANSIT_SLIDE_FROM_RIGHT,
                  {.DATA = *service, .HISTORY = SearchScreen::screenClass()});
  } else if (const auto* category = std::get_if<LandmarkCategory>(&row)) {
    // A header tween still running would move the header again after setY, so it is removed first.
    platform::Runtime::juggler().removeTweens(mHeader.get());
    mHeader->setY(0);
    scrollToIndex(0, false);
    showLandmarks(category->CAT);
  } else if (const auto* landmark = std::get_if<records::Landmark>(&row)) {
    platform::Runtime::juggler().removeTweens(mHeader.get());
    mHeader->setY(0);
    scrollToIndex(0, false);
    // Cleared because what follows are search results, and the trip mark, the trip button and the
    // hold gesture are all off while landmarks show.
    _showingLandmarks = false;
    searchByPostalCode(landmark->POSTCODE.value_or(""), landmark->PLACE);
    emptyList();
  } else {
    return false;
  }
  return true;
}

// Opens the map for a stop row whose coordinates are both known. Every other case returns false
// before anything on the screen has changed.
bool SearchScreen::onGestureTapAndHold(int itemIndex) {
  if (!rowExists(itemIndex)) return false;
  const auto* row = std::get_if<records::Stop>(&mListData[static_cast<std::size_t>(itemIndex)]);
  if (_showingLandmarks || !row) return false;
  const std::optional<records::Stop> stop = API::instance().getBusStopInfo(row->BS_CODE);
  if (!stop) return false;
  const std::optional<double> lat = stop->LATITUDE;
  const std::optional<double> lng = stop->LONGITUDE;
  if (!lat || !lng) return false;
  platform::Runtime::juggler().removeTweens(mHeader.get());
  // Moves the header up by its full height, then brings the held row into place before the map
  // opens.
  mHeader->setY(-kHeaderHeight);
  scrollToIndex(itemIndex, false);
  stopListeningForTouches();
  // Touches stay off until the map calls back, which turns them on again and brings the list back
  // within its limits. The guard ties the callback to this visit, so it does nothing once the
  // screen has been left.
  Maps::showMap(*lat, *lng, mVisit.guard([this] {
    listenForTouches();
    clampScroll(rowsScrollLimit(), true);
  }));
  return true;
}

bool SearchScreen::onGesturePullDownAndRelease() {
  setHint(SEARCH_HINT_TEXT);
  // Cleared before the panel opens, because showSearchPanel takes the header title from the
  // digits.
  setSearchText("");
  showSearchPanel(true);
  return true;
}

bool SearchScreen::onGestureSwipeRight() {
  Application::instance().setScreen(NearByListScreen::screenClass(), TRANSIT_SLIDE_FROM_LEFT);
  return true;
}

bool SearchScreen::onGestureSwipeLeft() {
  Application::instance().setScreen(MRTScreen::screenClass(), TRANSIT_SLIDE_FROM_RIGHT);
  return true;
}
