/*
 * Gives the arrival screens their shared refresh cycle, listeners and row drawing. A refresh
 * enters through flagForUpdate: a pull asks at once, while a timed one goes through ArrivalPacing
 * to timedUpdate, which either waits again or stamps the stop's entry and asks. The spinner
 * doubles as the sign that a query is under way, so hiding it is part of finishing one. New
 * records are announced by an API event, which runs the callback given to listenForArrivalEvents.
 * createArrivalParts has to run before buses are drawn, because it sets the size of their minute
 * counts.
 */
#include "screens/ArrivalScreen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Application.h"
#include "Root.h"
#include "STYLES.h"
#include "core/AppSettings.h"
#include "core/ArrivalAlerts.h"
#include "net/API.h"
#include "net/ArrivalPacing.h"
#include "platform/display/bitmap_font.h"
#include "platform/display/event.h"
#include "platform/display/image.h"
#include "platform/display/input_events.h"
#include "platform/display/sprite.h"
#include "platform/display/stage.h"
#include "platform/display/text_field.h"
#include "platform/display/text_format.h"
#include "platform/host/frame_loop.h"
#include "platform/runtime/runtime.h"
#include "screens/ScreenParts.h"
#include "screens/ScreenStyles.h"
#include "screens/ScreenTiming.h"
#include "screens/ScreenVisit.h"
#include "utils/AssetManager.h"
#include "utils/Contrast.h"

namespace display = platform::display;

namespace {

using namespace screen_styles;

constexpr std::uint32_t kMinutesColor = 0xFEFEFE;
constexpr std::uint32_t kHeadwayRowColor = 0x191919;
constexpr std::uint32_t kTimerColor = 0x696969;

}  // namespace

// The background layer and the header must exist by now, since the parts are added to them. The
// font should be loaded too: the minute size is measured once here and kept.
void ArrivalScreen::createArrivalParts(std::string_view headerIcon) {
  mMinutesFontSize = minutesFontSize();

  mPullDownText = screen_parts::arrivalPullDownText(Application::STAGE_WIDTH, mPullDownMessage);
  mBackgroundLayer->addChild(mPullDownText);
  mPullDownArrow = screen_parts::arrivalPullDownArrow();
  mBackgroundLayer->addChild(mPullDownArrow);

  mHeaderIcon = screen_parts::headerIcon(headerIcon, kWhite, 4);
  mHeader->addChild(mHeaderIcon);
}

void ArrivalScreen::showHeader() {
  // A tween still running would move the header away again after it is set to 0.
  screen_timing::juggler().removeTweens(mHeader.get());
  mHeader->setY(0);
}

// ---------------------------------------------------------------------------------------
// Refresh

bool ArrivalScreen::onGesturePullDownAndRelease() {
  // A negative delay takes the immediate branch of flagForUpdate, which neither NO_REFRESH nor the
  // pacing holds back.
  flagForUpdate(-1);
  return true;
}

// The delay is in seconds. Negative means now, on the rider's behalf; zero or more goes through
// the pacing; NaN is noted in mRefreshAsked and asks for nothing.
void ArrivalScreen::flagForUpdate(double delay) {
  mRefreshAsked = delay;
  // NaN has to be caught by name: it is not below 0 and does differ from 0, so it would otherwise
  // pass on to the pacing as a delay.
  if (std::isnan(delay) || !refreshesArrivals()) return;

  if (delay < 0) {
    // While a query is under way a further pull is dropped, and a waiting timed update stays as it
    // is.
    if (busyShown()) return;
    // The pull replaces the waiting timed update, which would otherwise send a second query soon
    // after this one.
    if (mUpdatePending != display::kNoAnimation) screen_timing::juggler().remove(mUpdatePending);
    mUpdatePending = display::kNoAnimation;
    arrivalEntry();
    showBusy();
    requestArrivals(true);
    return;
  }

  // With NO_REFRESH set, a zero delay still gets through, so a screen can load its times once
  // without repeating.
  if (delay != 0 && setting("NO_REFRESH")) return;
  if (arrivalStopCode().empty()) return;

  ArrivalPacing::pullUpdate(
      mUpdatePending, delay, [this] { timedUpdate(); },
      [this](std::function<void()> call, double seconds) {
        return mVisit.delayCall(std::move(call), seconds);
      });
}

void ArrivalScreen::timedUpdate() {
  // The delayed call has just run, so its id is spent. It is cleared before flagForUpdate below
  // may schedule another, or the old id would pass for a call still waiting.
  mUpdatePending = display::kNoAnimation;
  records::StopArrivals& entry = arrivalEntry();
  const double now = screen_timing::nowMs();
  // Both arrival screens' replies and timed queries stamp the same entry of a stop.
  if (std::optional<double> wait = ArrivalPacing::secondsUntilAllowed(entry, now)) {
    flagForUpdate(*wait);
    return;
  }
  // Stamped as the query leaves rather than when its reply comes, so the entry carries the time
  // even if the reply is late or fails.
  ArrivalPacing::stampTimedQuery(entry, now);
  showBusy();
  requestArrivals(false);
}

void ArrivalScreen::showBusy() {
  screen_parts::showSpinner(mBusyIndicator.get(), mBusySpin);
}

// Must be reached however a request ends: as long as the spinner is visible, flagForUpdate ignores
// the rider's pulls.
void ArrivalScreen::hideBusy() {
  screen_parts::hideSpinner(mBusyIndicator.get(), mBusySpin);
}

bool ArrivalScreen::busyShown() const {
  return mBusyIndicator && mBusyIndicator->visible();
}

// ---------------------------------------------------------------------------------------
// Listeners

void ArrivalScreen::listenForArrivalEvents(ScreenVisit& visit, std::function<void()> onBusInfo,
                                           std::function<void()> onActivate) {
  // The callbacks receive no event, so a screen has to look up in the records what has changed.
  API::instance().addEventListener(
      API::EVENT_BUS_INFO_UPDATED, this,
      visit.guard([onBusInfo = std::move(onBusInfo)](display::Event&) { onBusInfo(); }));
  platform::Runtime::frameLoop().addEventListener(
      display::event_type::kActivate, this,
      visit.guard([onActivate = std::move(onActivate)](display::Event&) { onActivate(); }));
  // An alert armed, changed or ended shows in its row's note at once.
  ArrivalAlerts::instance().addEventListener(
      ArrivalAlerts::EVENT_CHANGED, this,
      visit.guard([this](display::Event&) { mRedrawRequired = true; }));
  // Back does what a swipe right does, so it leads somewhere even without HISTORY.
  platform::Runtime::stage().addEventListener(
      display::event_type::kKeyDown, this,
      visit.guard([this](display::Event& event) { onBackKey(event); }));
}

void ArrivalScreen::onBackKey(display::Event& event) {
  const auto* key = dynamic_cast<const display::KeyboardEvent*>(&event);
  if (!key || key->keyCode() != display::key_code::kBack) return;
  // The key is consumed before either outcome below, so neither the platform's own back action nor
  // a later listener on the stage acts on the same press.
  event.preventDefault();
  event.stopImmediatePropagation();
  // An open overlay takes the first press; the next one leaves the screen.
  if (Application::closeOverlay()) return;
  onGestureSwipeRight();
}

// ---------------------------------------------------------------------------------------
// Records and settings

int ArrivalScreen::leadingInteger(const std::string& text) {
  int value = 0;
  for (char c : text) {
    // The cast matters for bytes outside ASCII: isdigit is undefined for a negative char.
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    value = value * 10 + (c - '0');
    // Stops long digit runs before they overflow: "1234567" ends at 123456. The value cannot
    // exceed 1,000,009, reached from 100,000 and one more digit.
    if (value > 100'000) break;
  }
  return value;
}

std::uint32_t ArrivalScreen::loadColor(const records::ArrivingBus& bus) {
  const std::string load = bus.Load.value_or("");
  if (load == "Limited Standing") return 0x961C00;
  if (load == "Standing Available") return 0xB87B00;
  // Also the colour for a bus with no load or one not matched above.
  return 0x608B32;
}

double ArrivalScreen::minutesFontSize() {
  const double largest = STYLES::FONTSIZE_NORMAL;
  const auto& font = Application::font;
  if (!font) return largest;
  platform::display::TextFormat format;
  format.size = largest;
  format.wordWrap = false;
  double widest = 0;
  // Digits may differ in width, so each is measured doubled, "00" to "99", on one unwrapped line.
  // The widest pair sets the size for every count.
  for (char digit = '0'; digit <= '9'; ++digit) {
    const std::string two(2, digit);
    widest = std::max(
        widest,
        font->layout(two, std::numeric_limits<double>::infinity(), largest, format).textWidth);
  }
  const double room = kSlotWidth - 2 * kMinutesMargin;
  // Width grows in proportion to size. With 26 of room, a pair 32 wide at size 28 gives 22.75,
  // floored to 22 so that it stays inside.
  return widest <= room ? largest : std::floor(largest * room / widest);
}

bool ArrivalScreen::setting(std::string_view name) {
  return AppSettings::flag(Application::appData, name);
}

// ---------------------------------------------------------------------------------------
// Drawing

double ArrivalScreen::drawFitted(std::string_view text, const display::Rectangle& box,
                                 double fontSize, std::uint32_t color, display::HAlign hAlign,
                                 double alpha) {
  // A label in a box: shrunk to the box's width rather than leaving it, centred on its
  // capitals.
  return drawText(text, box,
                  screen_parts::rowLine(fontSize, color, hAlign, display::VAlign::kCenterCaps,
                                        screen_parts::Overflow::kShrink),
                  alpha);
}

double ArrivalScreen::drawLine(std::string_view text, const display::Rectangle& box,
                               double fontSize, std::uint32_t color, double alpha) {
  // A name keeps the size of its kind; one too long for its box ends in "…".
  return drawText(text, box,
                  screen_parts::rowLine(fontSize, color, display::HAlign::kLeft,
                                        display::VAlign::kTop, screen_parts::Overflow::kEllipsis),
                  alpha);
}

// The load colour is painted first, as the marks lie on it and their contrast is reckoned against
// it. At 0 minutes or less the bus icon is dimmed, between 0 and 1 it is at full strength, and
// from 1 on a number takes its place.
void ArrivalScreen::drawBus(const records::ArrivingBus& bus, double minutes, double slotX,
                            const display::Rectangle& rect, const display::Rectangle& background,
                            bool stale) {
  const std::uint32_t load = loadColor(bus);
  drawRectangle(background, load);
  // The marks keep their dimming where they still stand out at 3:1 from the load's colour.
  const double alpha =
      minutes <= 0 ? contrast::readableAlpha(kWhite, load, 0.5, contrast::kLargeTextRatio) : 1.0;
  if (minutes < 1) {
    const double iconWidth = 18;
    drawIcon("ICON_BUS", slotX + (kSlotWidth - iconWidth) / 2, rect.y + 8, iconWidth, kWhite,
             alpha);
  } else {
    // Stale minutes are set apart from fresh ones and still read on the load's colour: dimmed
    // as far as they still reach their ratio, or, where that would barely dim them (on the
    // lighter load colours), written in the stage's dark instead.
    const double needed = mMinutesFontSize >= 24 ? contrast::kLargeTextRatio : contrast::kTextRatio;
    std::uint32_t color = kMinutesColor;
    double minutesAlpha = 1.0;
    if (stale) {
      minutesAlpha = contrast::readableAlpha(kMinutesColor, load, 0.4, needed);
      // The dark must reach the ratio itself, or the light colour stays. If it does, a computed
      // alpha of 0.8 switches to dark at full strength, while 0.6 keeps the dimmed light colour.
      if (minutesAlpha > 0.75 && contrast::ratio(STYLES::kStageColor, load) >= needed) {
        color = STYLES::kStageColor;
        minutesAlpha = 1.0;
      }
    } else if (contrast::ratio(kMinutesColor, load) < needed) {
      color = contrast::textColorOn(load);
    }
    // The cast drops the fraction, so 4.9 minutes reads 4.
    drawFitted(std::to_string(static_cast<long long>(minutes)),
               {slotX + kMinutesMargin, rect.y + 1, kSlotWidth - 2 * kMinutesMargin, 40},
               mMinutesFontSize, color, display::HAlign::kCenter, minutesAlpha);
  }
  if (bus.Feature == "WAB") {
    std::shared_ptr<display::Texture> texture =
        Root::assets ? Root::assets->getTexture("ICON_ACCESSIBLE") : nullptr;
    // The width is a divisor below, so a texture without one is skipped.
    if (texture && texture->width() > 0) {
      // Shrinks a large texture but does not enlarge a small one: 40 by 30 becomes 20 by 15. Its
      // centre stays 26 above the row's bottom whatever its height.
      const double width = std::min(20.0, texture->width());
      const double height = width * texture->height() / texture->width();
      drawIcon(texture, slotX + (kSlotWidth - width) / 2, rect.bottom() - 26 - height / 2, width,
               kWhite, alpha);
    }
  }
}

// Shows the longer wait above the timer and the shorter below: "08-12" gives 12 over 8, while "10"
// and "10-10" give a single 10 above.
bool ArrivalScreen::drawHeadway(const std::string& text, const display::Rectangle& rect) {
  const std::size_t dash = text.find('-');
  const std::string first = text.substr(0, dash);
  // Returns before anything is drawn, so on false the row is untouched and the caller can draw
  // something else.
  if (leadingInteger(first) == 0) return false;

  std::string upper, lower;
  if (dash != std::string::npos) {
    const std::string second = text.substr(dash + 1);
    upper = std::to_string(leadingInteger(second));
    if (first != second) lower = std::to_string(leadingInteger(first));
  } else {
    upper = std::to_string(leadingInteger(first));
  }

  drawRectangle(rect, kHeadwayRowColor);
  const double slotX = rect.right() - kSlotWidth;
  const double iconWidth = 16;
  std::shared_ptr<display::Texture> timer =
      Root::assets ? Root::assets->getTexture("ICON_TIMER") : nullptr;
  // Without a usable texture a square is assumed, which keeps the numbers in their places.
  const double iconHeight =
      timer && timer->width() > 0 ? iconWidth * timer->height() / timer->width() : iconWidth;
  const double iconTop = rect.y + (kRowHeight - iconHeight) / 2;
  if (timer) drawIcon(timer, slotX + (kSlotWidth - iconWidth) / 2, iconTop, iconWidth, kTimerColor);
  // The icon is centred, so the same band is left above and below it: a 16 high icon in a row of
  // 70 would leave 27 each.
  const double band = (kRowHeight - iconHeight) / 2;
  drawFitted(upper, {slotX, rect.y, kSlotWidth, band}, STYLES::FONTSIZE_SMALL, kSubtitleColor,
             display::HAlign::kCenter);
  drawFitted(lower, {slotX, iconTop + iconHeight, kSlotWidth, band}, STYLES::FONTSIZE_SMALL,
             kTimerColor, display::HAlign::kCenter);
  return true;
}

void ArrivalScreen::drawHours(const std::string& text, const display::Rectangle& rect) {
  drawRectangle(rect, kHeadwayRowColor);
  // Splits at the last space, so "Last bus 23:45" becomes "Last bus" over "23:45". Text without a
  // space goes whole to the upper line.
  const std::size_t space = text.rfind(' ');
  const std::string words = space == std::string::npos ? text : text.substr(0, space);
  const std::string last = space == std::string::npos ? std::string() : text.substr(space + 1);
  const double width = 2 * kSlotWidth;
  const double x = rect.right() - width;
  drawFitted(words, {x + kMinutesMargin, rect.y + 18, width - 2 * kMinutesMargin, 20},
             STYLES::FONTSIZE_TINY, kSubtitleColor, display::HAlign::kCenter);
  drawFitted(last, {x + kMinutesMargin, rect.y + 42, width - 2 * kMinutesMargin, 26},
             STYLES::FONTSIZE_SMALL, kWhite, display::HAlign::kCenter);
}

void ArrivalScreen::drawRowNote(std::string_view text, const display::Rectangle& box) {
  drawFitted(text, box, STYLES::FONTSIZE_TINY, kSubtitleColor, display::HAlign::kRight);
}

// Both times are in milliseconds. A record without a time stamp does not count as stale, nor does
// one exactly STALE_MS old.
bool ArrivalScreen::stale(const records::ServiceArrival& record, double deviceNowMs) {
  return record.TimeStamp && deviceNowMs - *record.TimeStamp > STALE_MS;
}

// True after a failed query, or after a successful one whose entry lacks the service. With no
// entry, or any other status, the answer is still open and this returns false.
bool ArrivalScreen::noLiveTimes(const records::StopArrivals* entry, const std::string& service) {
  if (!entry) return false;
  const std::string status = entry->status.value_or("");
  if (status == API::BUS_ARRIVAL_ERROR) return true;
  if (status != API::BUS_ARRIVAL_SUCCESS) return false;
  return entry->service(service) == nullptr;
}
