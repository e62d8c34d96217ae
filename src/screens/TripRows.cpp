// The trip screen's rows and gestures: an option row (its minutes, when to leave, its legs as
// small boxes, its transfers, arrival and fare) and a leg row (its mode box, where it goes
// from and to, its stops and minutes), and what a tap does on each.

#include <cstdio>

#include "Application.h"
#include "STYLES.h"
#include "com/quorvane/googleplay/AppExtension.h"
#include "core/Bookmarks.h"
#include "net/API.h"
#include "platform/device/calendar.h"
#include "screens/BusRouteScreen.h"
#include "screens/MRTScreen.h"
#include "screens/RowFields.h"
#include "screens/ScreenParts.h"
#include "screens/ScreenStyles.h"
#include "screens/TripRecords.h"
#include "screens/TripScreen.h"
#include "utils/Contrast.h"

namespace display = platform::display;
using nlohmann::json;

namespace {

using namespace screen_styles;
using row_fields::text;
using screen_parts::kBookmarkNotSaved;

constexpr double kModeBoxWidth = TripScreen::MODE_BOX_WIDTH;
constexpr std::uint32_t kWalkColor = 0x4A4A4A;
constexpr double kWalkIcon = 32;
constexpr std::uint32_t kOptionBoxColor = 0x393939;

// A minute count of 485 gives 08:05. The buffer holds these five characters and the terminator
// with room to spare.
std::string clockText(double ms) {
  const int minute = platform::singaporeMinuteOfDay(ms);
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", minute / 60 % 24, minute % 60);
  return text;
}

}  // namespace

// The index must name a row of mListData, as nothing checks it here.
json TripScreen::dumpRow(int index) const {
  return std::visit([](const auto& record) { return record.toRow(); },
                    mListData[static_cast<std::size_t>(index)]);
}

// The kind is read from the row itself and not from mShownOption, so drawing depends only on what
// showOptions or showLegs last put in the list.
void TripScreen::renderRow(int index, const display::Rectangle& rect) {
  const Row& item = mListData[static_cast<std::size_t>(index)];
  if (const auto* option = std::get_if<trip_records::Option>(&item)) {
    drawOptionRow(index, *option, rect);
  } else if (const auto* leg = std::get_if<trip_records::Leg>(&item)) {
    drawLegRow(index, *leg, rect);
  }
}

double TripScreen::drawLine(std::string_view value, const display::Rectangle& box, double size,
                            std::uint32_t color, display::HAlign align) {
  return drawText(value, box,
                  screen_parts::rowLine(size, color, align, display::VAlign::kTop,
                                        screen_parts::Overflow::kEllipsis));
}

// Finds the bus service behind a leg among the services of its boarding stop. The answer is none
// for a walk or rail leg, while the stop's services are not in yet (loadLegServices asks for
// them), and where no row matches, so callers must treat none as a normal case.
std::optional<records::StopService> TripScreen::serviceOf(const trip_records::Leg& leg) const {
  if (leg.MODE != "BUS") return std::nullopt;
  const auto services = API::GetBusRoutesAtBusStop(leg.FROM);
  if (!services) return std::nullopt;
  const std::string& service = leg.SERVICE;
  const int direction = leg.DIRECTION;
  for (const records::StopService& row : *services) {
    // The number alone is not enough, since a service can call at one stop in both directions.
    // SVC_DIR is tested before it is read because a row may lack it.
    if (row.SVC_NUM == service && row.SVC_DIR && *row.SVC_DIR == direction) return row;
  }
  return std::nullopt;
}

// Serves both kinds of row: an option row passes boxes 18 high, a leg row one of kItemSize, and
// the height alone tells the two walking layouts apart.
void TripScreen::drawModeBox(const trip_records::Leg& leg, double x, double y, double width,
                             double height, double size) {
  const std::string& mode = leg.MODE;
  std::uint32_t color = kWalkColor;
  std::string label = "Walk";
  if (mode == "BUS") {
    // The leg carries no operator, so the colour has to come from the stop's services; the redraw
    // after they arrive picks it up.
    const std::optional<records::StopService> service = serviceOf(leg);
    color = STYLES::operatorColor(service ? service->SVC_OP.value_or("") : std::string());
    label = leg.SERVICE;
  } else if (mode == "RAIL") {
    label = leg.SERVICE;
    color = STYLES::lineColor(label);
  }
  drawRectangle({x, y, width, height}, color);
  if (mode == "WALK") {
    // A walking figure stands for the walk: alone in an option row's small box, over the
    // word in a leg row's.
    const std::uint32_t ink = contrast::textColorOn(color);
    // A box 20 wide and 18 high gets a figure of 16 at x + 2, y + 1, which leaves no room for the
    // word.
    if (height < kItemSize) {
      const double side = height - 2;
      drawIcon("ICON_WALK", x + (width - side) / 2, y + 1, side, ink);
      return;
    }
    drawIcon("ICON_WALK", x + (width - kWalkIcon) / 2, y + 16, kWalkIcon, ink);
    drawText(label, {x + 1, y + 54, width - 2, size},
             screen_parts::rowLine(size, ink, display::HAlign::kCenter, display::VAlign::kTop,
                                   screen_parts::Overflow::kShrink));
    return;
  }
  drawText(label, {x + 1, y, width - 2, height},
           screen_parts::rowLine(size, contrast::textColorOn(color), display::HAlign::kCenter,
                                 display::VAlign::kCenterCaps, screen_parts::Overflow::kShrink));
}

void TripScreen::drawOptionRow(int index, const trip_records::Option& item,
                               const display::Rectangle& rect) {
  drawItemBackground(index, rect);
  const double width = Application::STAGE_WIDTH;
  const double t = rect.y;
  // The total minutes, large, in a box of their own.
  drawRectangle({0, t, kModeBoxWidth, kItemSize}, kOptionBoxColor);
  const double minutes = static_cast<double>(item.MINUTES);
  drawText(std::to_string(static_cast<long>(minutes)), {2, t + 14, kModeBoxWidth - 4, kNormal},
           screen_parts::rowLine(kNormal, STYLES::kMainTextColor, display::HAlign::kCenter,
                                 display::VAlign::kTop, screen_parts::Overflow::kShrink));
  // The secondary grey made light enough to read on the option's box (4.9:1 on 0x393939).
  drawLine("min", {2, t + 54, kModeBoxWidth - 4, kTiny}, kTiny, 0xA8A8A8, display::HAlign::kCenter);

  const double left = kModeBoxWidth + 4;
  // A fare that is not known gives an empty text, and the leave line then takes the 64 units the
  // fare would have had.
  const std::string fare = trip_records::fareText(item.FARE ? json(*item.FARE) : json(nullptr));
  const double fareWidth = fare.empty() ? 0 : 64;
  drawLine(trip_records::leaveText(static_cast<double>(item.LEAVE_IN)),
           {left, t + 4, width - left - fareWidth - 8, kTiny}, kTiny, STYLES::kMainTextColor);
  if (!fare.empty()) {
    drawLine(fare, {width - fareWidth - 6, t + 4, fareWidth, kTiny}, kTiny,
             STYLES::kDistanceTextColor, display::HAlign::kRight);
  }

  // The legs in order, as small boxes, while whole ones fit.
  double x = left;
  // Boxes stand 4 apart: a walk, a bus and a train start at left, left + 24 and left + 58. The
  // loop ends at the first box that does not fit; skipping it to squeeze in a narrower walk after
  // it would show a journey with a leg missing from its middle.
  for (const trip_records::Leg& leg : item.LEGS) {
    const double boxWidth = leg.MODE == "WALK" ? 20 : 30;
    if (x + boxWidth > width - 4) break;
    drawModeBox(leg, x, t + 32, boxWidth, 18, kTiny);
    x += boxWidth + 4;
  }

  std::string summary = trip_records::transferText(item.TRANSFERS);
  if (item.ARRIVE > 0) summary += ", arrive " + clockText(item.ARRIVE);
  drawLine(summary, {left, t + 60, width - left - 8, kTiny}, kTiny, STYLES::kSecondaryTextColor);
}

void TripScreen::drawLegRow(int index, const trip_records::Leg& item,
                            const display::Rectangle& rect) {
  drawItemBackground(index, rect);
  const double width = Application::STAGE_WIDTH;
  const double t = rect.y;
  drawModeBox(item, 0, t, kModeBoxWidth, kItemSize, item.MODE == "WALK" ? kTiny : kNormal);
  const double left = kModeBoxWidth + 4;
  // The 16 held back on the right keep the text clear of the bookmark icon, which is 12 wide.
  const double textWidth = width - left - 16;
  const std::string& fromCode = item.FROM;
  std::string from = endName(fromCode, item.FROM_NAME);
  // A stop's code follows its name in brackets, as in "(08057)", except where the name is already
  // the code or the stop is one of the trip's own ends.
  const bool tripEnd = (mTo && fromCode == mTo->code) || (mFrom && fromCode == mFrom->code);
  if (!fromCode.empty() && from != fromCode && !tripEnd) from += " (" + fromCode + ")";
  drawLine("From " + from, {left, t + 4, textWidth, kTiny}, kTiny, STYLES::kSecondaryTextColor);
  drawLine(endName(item.TO, item.TO_NAME), {left, t + 26, textWidth, kNormal}, kNormal,
           STYLES::kMainTextColor);
  drawLine(trip_records::legDetailText(item), {left, t + 62, textWidth, kTiny}, kTiny,
           STYLES::kRoadTextColor);
  // Other legs cannot be bookmarked and so show no icon; a faint one marks a bus leg that could
  // be.
  if (item.MODE == "BUS") {
    drawIcon("ICON_BOOKMARK", width - 12, t, 12, STYLES::kMainTextColor,
             isBookmarked(item) ? 1.0 : 0.25);
  }
}

// Takes the first name at hand: the leg's own, then the one the trip was asked with, then the
// stop's record, and last the bare code.
std::string TripScreen::endName(const std::string& code, const std::string& name) const {
  if (!name.empty()) return name;
  // The trip's own ends by the names it was asked with; the device's position as such.
  if (code.empty()) return placeName(mFrom, mFromDevice);
  if (mTo && code == mTo->code) return placeName(mTo, false);
  if (mFrom && !mFromDevice && code == mFrom->code) return placeName(mFrom, false);
  // A stop by its record, asked for when missing (the row is drawn again when it comes).
  if (code.size() == 5 && code.find_first_not_of("0123456789") == std::string::npos) {
    if (const std::optional<records::Stop> info = API::instance().getBusStopInfo(code)) {
      std::string stop = info->BS_NAME.value_or("");
      if (!stop.empty()) return stop;
    }
  }
  return code;
}

// ---------------------------------------------------------------------------------------
// Gestures

bool TripScreen::isBookmarked(const trip_records::Leg& leg) const {
  if (leg.MODE != "BUS") return false;
  return Bookmarks::instance().hasBusService(leg.SERVICE, leg.DIRECTION, leg.FROM);
}

// A service's bookmark and its stop's go together: adding the service adds the stop if it was
// missing, and removing the stop's last service removes the stop. That can take two writes, so
// when one fails both are undone, with hadStop, read before any write, telling what to restore.
void TripScreen::toggleBookmark(const trip_records::Leg& leg) {
  const std::optional<records::StopService> service = serviceOf(leg);
  // The stored record is the service as seen from the boarding stop; until the stop's
  // services are in, there is none to store.
  if (!service) return;
  Bookmarks& bookmarks = Bookmarks::instance();
  const std::string number = leg.SERVICE;
  const int direction = leg.DIRECTION;
  const std::string stop = leg.FROM;
  const bool hadStop = bookmarks.hasBusStop(stop);
  bool saved;
  if (isBookmarked(leg)) {
    saved = bookmarks.removeBusService(number, direction, stop);
    // The stop stays bookmarked while another of its services is.
    bool othersLeft = false;
    // Read after the removal, so that the service just taken out does not count as one of the
    // others.
    if (const std::shared_ptr<json> services = bookmarks.getBusServices()) {
      for (const json& record : *services) {
        if (text(record, "BS_CODE") == stop) othersLeft = true;
      }
    }
    if (saved && !othersLeft && hadStop) saved = bookmarks.removeBusStop(stop);
    if (!saved) {
      bookmarks.addBusService(*service);
      if (hadStop) bookmarks.addBusStop(stop);
    }
    AppExtension::getInstance().toast(saved ? "Bookmark removed" : kBookmarkNotSaved);
  } else {
    saved = bookmarks.addBusService(*service);
    if (saved && !hadStop) saved = bookmarks.addBusStop(stop);
    // The first write may have gone through before the second failed. The stop is taken out only
    // if it was not bookmarked before the tap.
    if (!saved) {
      bookmarks.removeBusService(number, direction, stop);
      if (!hadStop) bookmarks.removeBusStop(stop);
    }
    AppExtension::getInstance().toast(saved ? "Bookmark added" : kBookmarkNotSaved);
  }
  mRedrawRequired = true;
}

// Nothing opens for a walk, nor for a bus leg whose service is not found yet. The screens opened
// get this one as HISTORY, and coming back without a new DATA makes restart keep the trip and the
// legs that were showing.
void TripScreen::openLeg(const trip_records::Leg& leg) {
  Application& app = Application::instance();
  const std::string& mode = leg.MODE;
  if (mode == "BUS") {
    const std::optional<records::StopService> service = serviceOf(leg);
    if (!service) return;
    app.setScreen(BusRouteScreen::screenClass(), TRANSIT_SLIDE_FROM_RIGHT,
                  ScreenParams{.DATA = *service, .HISTORY = TripScreen::screenClass()});
  } else if (mode == "RAIL") {
    app.setScreen(MRTScreen::screenClass(), TRANSIT_NONE,
                  ScreenParams{.DATA = records::Station{.STN_CODE = leg.FROM},
                               .HISTORY = TripScreen::screenClass()});
  }
}

bool TripScreen::onGestureTapItem(int itemIndex, double tapX, double tapY) {
  (void)tapY;
  if (!rowExists(itemIndex)) return false;
  // With no option open the list holds mOptions in the same order, so the row's index is also the
  // option's.
  if (!mShownOption) {
    showLegs(static_cast<std::size_t>(itemIndex));
    return true;
  }
  const auto* row = std::get_if<trip_records::Leg>(&mListData[static_cast<std::size_t>(itemIndex)]);
  if (!row) return false;
  // A copy: the bookmark's toast and the screen change may outlast the row.
  const trip_records::Leg leg = *row;
  // On a bus leg the mode box at the left is the bookmark's target and the rest of the row opens
  // the route. On other legs the whole row goes to openLeg.
  if (leg.MODE == "BUS" && tapX < kModeBoxWidth) {
    toggleBookmark(leg);
    return true;
  }
  openLeg(leg);
  return true;
}
