// The bus stop screen, in sections:
//   Opening and leaving   creation, restart, exit, the header, the busy indicator
//   Rows                  the services list and its order
//   Refresh               replies, errors, the timed update and its pacing, the foreground
//   Headways              the Singapore day's bands and the lookup
//   Drawing               one row: buses, headway, label, number box, destination, bookmark
//   Gestures              taps, pull-down, swipes

#include "screens/BusStopScreen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "Application.h"
#include "Root.h"
#include "STYLES.h"
#include "com/quorvane/googleplay/AppExtension.h"
#include "core/Ads.h"
#include "core/AppSettings.h"
#include "core/ArrivalAlerts.h"
#include "core/Bookmarks.h"
#include "core/SQL.h"
#include "display/ImageButton.h"
#include "net/API.h"
#include "net/ArrivalPacing.h"
#include "net/ArrivalTime.h"
#include "platform/device/calendar.h"
#include "platform/device/clock.h"
#include "platform/display/event.h"
#include "platform/display/image.h"
#include "platform/display/input_events.h"
#include "platform/display/quad_batch.h"
#include "platform/display/sprite.h"
#include "platform/display/stage.h"
#include "platform/display/text_field.h"
#include "platform/display/tween.h"
#include "platform/host/frame_loop.h"
#include "platform/runtime/runtime.h"
#include "screens/BusRouteScreen.h"
#include "screens/RowFields.h"
#include "screens/ScreenParts.h"
#include "screens/ScreenStyles.h"
#include "screens/ScreenTiming.h"
#include "screens/SearchScreen.h"
#include "utils/AssetManager.h"
#include "utils/Contrast.h"
#include "utils/TextCase.h"

namespace display = platform::display;
using nlohmann::json;

namespace {

using namespace screen_styles;
using namespace screen_timing;
using arrival_time::kPassedMinutes;
using screen_parts::kBookmarkNotSaved;

// Serves as both the drawn width of the number box and the tap limit in onGestureTapItem: a tap
// left of it toggles the bookmark, any other tap opens the route. Changing it moves both together.
constexpr double kNumberBoxWidth = 60;
// Left edge of the label, the destination and its road, 4 to the right of the number box. Widening
// the box means moving this as well.
constexpr double kTextX = 64;
// Back in the foreground, data older than this is refreshed.
constexpr double kStaleMs = 90'000;

constexpr std::uint32_t kTowardsColor = 0x959595;  // 4.5:1 on the lighter row
constexpr std::uint32_t kCategoryBoxColor = 0x090909;

// A whole number, from a number or a text read as atoi reads it (its leading digits).
int leadingInt(const json& record, const char* key, int fallback = 0) {
  // A missing key, an empty text or a value of another type gives the fallback. A text with no
  // leading digits gives 0 instead, because atoi reports it that way: "2A" reads as 2, "A2" as 0.
  auto it = record.find(key);
  if (it == record.end()) return fallback;
  if (it->is_number()) return it->get<int>();
  if (it->is_string()) {
    const std::string& text = it->get_ref<const std::string&>();
    return text.empty() ? fallback : std::atoi(text.c_str());
  }
  return fallback;
}

// Minutes to a bus of a stored record; a missing bus or estimate counts as passed.
double minutesOf(const records::ServiceArrival& record,
                 const std::optional<records::ArrivingBus>& bus, double now) {
  if (!bus) return -std::numeric_limits<double>::infinity();
  const double minutes = ArrivalTime::minutesToArrival(record, *bus, now);
  // NaN compares false with everything, so it would slip past the "has passed" tests in renderRow.
  // Minus infinity makes an unknown estimate fail them like a bus that has gone.
  return std::isnan(minutes) ? -std::numeric_limits<double>::infinity() : minutes;
}

}  // namespace

const ScreenClass& BusStopScreen::screenClass() {
  static const ScreenClass kClass = ScreenClass::of<BusStopScreen>("screens::BusStopScreen");
  return kClass;
}

// ---------------------------------------------------------------------------------------
// Opening and leaving

void BusStopScreen::createScreen() {
  // The base class and the shared arrival parts come first, because the texts and the button below
  // are added to mHeader, which must exist by then.
  AppScreen::createScreen();
  const double width = Application::STAGE_WIDTH;
  createArrivalParts("ICON_STOP");
  mHeaderTitleText = std::make_shared<display::TextField>(
      width - 60, 30, "", std::string(STYLES::FONT_NAME), STYLES::FONTSIZE_NORMAL, kWhite);
  mHeaderTitleText->setHAlign(display::HAlign::kLeft);
  mHeaderTitleText->setVAlign(display::VAlign::kCenter);
  mHeaderTitleText->setWordWrap(false);
  // A long stop name ends in "…" rather than running off the stage.
  mHeaderTitleText->setEllipsis(true);
  mHeaderTitleText->setPosition(36, 2);
  // Both header texts ignore touches, so that a tap on them is left to the scroll-to-top button,
  // which spans the same bar.
  mHeaderTitleText->setTouchable(false);
  mHeader->addChild(mHeaderTitleText);
  mHeaderSubtitleText = std::make_shared<display::TextField>(width - 60, STYLES::FONTSIZE_TINY, "",
                                                             std::string(STYLES::FONT_NAME),
                                                             STYLES::FONTSIZE_TINY, kSubtitleColor);
  mHeaderSubtitleText->setHAlign(display::HAlign::kLeft);
  mHeaderSubtitleText->setVAlign(display::VAlign::kTop);
  mHeaderSubtitleText->setWordWrap(false);
  mHeaderSubtitleText->setAutoScale(true);
  mHeaderSubtitleText->setPosition(36, 30);
  mHeaderSubtitleText->setTouchable(false);
  mHeader->addChild(mHeaderSubtitleText);

  mToTopButton = screen_parts::headerBarButton(
      width, [this] { scrollToTop(); }, screen_parts::BarButton::kWithoutPicture);
  mHeader->addChild(mToTopButton);

  mBusyIndicator = screen_parts::headerSpinner(width);
  addChild(mBusyIndicator);

  mScrollY = kHeaderHeight;
}

// Repeats the widths and the spinner position that createScreen chose, so a change to one must be
// made in the other. The texts and the button are used unchecked: createScreen must have run
// before the first resize.
void BusStopScreen::stageResized() {
  const double width = Application::STAGE_WIDTH;
  mPullDownText->setBoxSize(width - 80, 40);
  mHeaderTitleText->setBoxSize(width - 60, 30);
  mHeaderSubtitleText->setBoxSize(width - 60, STYLES::FONTSIZE_TINY);
  mToTopButton->setWidth(width);
  if (mBusyIndicator) {
    mBusyIndicator->setX(screen_parts::headerSpinnerX(width, *mBusyIndicator));
  }
  AppScreen::stageResized();
}

void BusStopScreen::restart() {
  // Has to come before anything below is scheduled or queried: the guards and delayed calls belong
  // to this visit, and exit ends them together.
  mVisit.begin();
  listenForTouches();
  listenForArrivalEvents(
      mVisit, [this] { onSQLResult(); }, [this] { resumeFromSleep(); });

  fillHeader();

  const std::string code = stopCode();
  // Services already cached can be sorted and shown at once. Otherwise the list is emptied, so
  // that no rows of an earlier stop remain, and onSQLResult fills it when the query answers. With
  // an empty stop code nothing is asked and the list stays empty.
  if (API::GetBusRoutesAtBusStop(code)) {
    sortList();
  } else {
    mListData.clear();
    if (!code.empty()) {
      API::queryBusRoutesAtBusStop(
          code, mVisit.guard([this](const API::StopServices&) { onSQLResult(); }));
    }
  }
  // After the services, so that the rows come first; until the hours come the rows show the
  // headway.
  API::instance().queryServiceHours(code, mVisit.guard([this] { mRedrawRequired = true; }));

  showHeaderWithWholeRows();
  setScrollX(0);
  clampScroll(true);

  // The minutes are worked out from the clock on each draw, so the rows must be redrawn regularly
  // even when no new reply has come.
  mRedrawPending = mVisit.delayCall([this] { mRedrawRequired = true; }, kRedrawSeconds, 0);
  // The first arrival request also goes through resumeFromSleep, so reopening a stop whose data is
  // still fresh does not ask again from here.
  mVisit.delayCall([this] { resumeFromSleep(); }, kResumeSeconds);
  mRedrawRequired = true;
}

void BusStopScreen::exit() {
  // Timers, the delayed first query, error holds and replies still in flight: none of them
  // may re-arm anything once the rider has left.
  mVisit.end();
  // These ids name timers that ended with the visit. Clearing them keeps the next visit from
  // taking them for timers still waiting.
  mRedrawPending = display::kNoAnimation;
  mUpdatePending = display::kNoAnimation;
  hideBusy();
  API::instance().cancelPendingQueryBusArrivalInfo(stopCode());
  // API, ArrivalAlerts and the frame loop are shared and outlive the visit. A listener left on
  // them would go on calling into a screen that is no longer shown.
  API::instance().removeEventListener(API::EVENT_BUS_INFO_UPDATED, this);
  ArrivalAlerts::instance().removeEventListener(ArrivalAlerts::EVENT_CHANGED, this);
  platform::Runtime::frameLoop().removeEventListener(display::event_type::kActivate, this);
  stopListeningForKeys();
  stopListeningForTouches();
  Ads::instance().showBanner();
}

std::string BusStopScreen::stopCode() const {
  // DATA may be a stop or one service at a stop. Anything else, or a service without a stop code,
  // gives an empty text, which restart and onGestureTapAndHold treat as "no stop".
  if (const auto* stop = params.data<records::Stop>()) return stop->BS_CODE;
  if (const auto* service = params.data<records::StopService>())
    return service->BS_CODE.value_or("");
  return std::string();
}

records::StopArrivals& BusStopScreen::arrivalEntry() {
  // Creates an empty entry when the stop has none, which lets an error be recorded before any
  // reply has come. Code that only reads, such as resumeFromSleep and renderRow, uses find
  // instead, so that looking does not add entries.
  return API::instance().BUS_ARRIVAL_INFO[stopCode()];
}

void BusStopScreen::fillHeader() {
  // Until the stop record is known the title is the bare code; onSQLResult calls this again so the
  // name and road can appear later.
  const std::string code = stopCode();
  std::optional<records::Stop> stop = API::instance().getBusStopInfo(code);
  if (stop) {
    mHeaderTitleText->setText(code + "  " + stop->BS_NAME.value_or(""));
    mHeaderSubtitleText->setText(stop->BS_ROAD.value_or(""));
  } else {
    mHeaderTitleText->setText(code);
    mHeaderSubtitleText->setText("");
  }
}

// ---------------------------------------------------------------------------------------
// Rows

void BusStopScreen::onSQLResult() {
  fillHeader();
  // sortList keeps the rows it has when no services are cached, so they are dropped here first.
  if (!API::GetBusRoutesAtBusStop(stopCode())) mListData.clear();
  sortList();
  // The services may come after the arrivals: the rows must be drawn then too.
  mRedrawRequired = true;
}

bool BusStopScreen::isBookmarked(const records::StopService& row) const {
  // The defaults for a missing direction (0) and stop code (empty) must match those passed to
  // removeBusService in onGestureTapItem, or a row could show as bookmarked and not be found for
  // removal.
  return Bookmarks::instance().hasBusService(row.SVC_NUM, row.SVC_DIR.value_or(0),
                                             row.BS_CODE.value_or(""));
}

void BusStopScreen::sortList() {
  // Always from the services query's order: partitioning the list already shown would keep
  // a service that lost its bookmark on top.
  if (std::optional<API::StopServices> services = API::GetBusRoutesAtBusStop(stopCode())) {
    mListData = *services;
  }
  const records::ArrivalInfo& arrivals = API::instance().BUS_ARRIVAL_INFO;
  auto entry = arrivals.find(stopCode());
  // Only a service whose own record says it is not in operation is hidden. One without a record
  // stays, since nothing is known about it yet. The comparison ignores case.
  if (setting("HIDE_OFF_SERVICE") && entry != arrivals.end()) {
    std::erase_if(mListData, [&](const records::StopService& row) {
      const records::ServiceArrival* record = entry->second.service(row.SVC_NUM);
      return record && lowerCase(record->Status.value_or("")) == "not in operation";
    });
  }
  // Stable, so both groups keep the query's order: A, B, C, D with B and D bookmarked become B, D,
  // A, C.
  std::stable_partition(mListData.begin(), mListData.end(),
                        [this](const records::StopService& row) { return isBookmarked(row); });
}

// ---------------------------------------------------------------------------------------
// Refresh

void BusStopScreen::requestArrivals(bool pulled) {
  // A timed refresh passes an empty text, while a pull passes the service of DATA or, for a plain
  // stop, no value at all. An empty text and no value are different arguments to queryArrivals;
  // keep them apart.
  if (!pulled) {
    queryArrivals(std::string());
    return;
  }
  std::optional<std::string> service;
  if (const auto* record = params.data<records::StopService>()) service = record->SVC_NUM;
  queryArrivals(service);
}

void BusStopScreen::queryArrivals(const std::optional<std::string>& service) {
  const std::string code = stopCode();
  // A reply that lands after the rider left still fills the cache, and does nothing else.
  API::instance().queryBusArrivalInfo(
      code, service,
      [this, visit = mVisit.token()](const std::string& body,
                                     const platform::HttpHeaders& headers) {
        // Asked when the reply lands, not when the request is sent: the token tells whether the
        // visit that sent it is still going on, even if the screen has been opened again since.
        if (visit.alive()) {
          onQueryBusArrival(body, headers);
        } else {
          takeIntoCache(body, headers);
        }
      },
      [this, code, visit = mVisit.token()](const std::string& error) {
        if (visit.alive()) {
          onQueryBusArrivalError(error);
        } else if (error != API::RATE_LIMITED) {
          // Uses the code captured with the request, because stopCode() may name another stop by
          // now. A rate-limited request leaves the cached entry as it was.
          API::instance().BUS_ARRIVAL_INFO[code].status = std::string(API::BUS_ARRIVAL_ERROR);
        }
      });
}

ArrivalReply::Intake BusStopScreen::takeIntoCache(const std::string& data,
                                                  const platform::HttpHeaders& responseHeaders) {
  API& api = API::instance();
  ArrivalReply::Intake intake = api.takeArrivalReply(data, responseHeaders);
  // The receipt time is stored under the stop named in the reply, which need not be the one on
  // screen. resumeFromSleep later measures the age of the data from this stamp, so a reply that
  // was empty, unreadable or without services must not renew it.
  if (intake.hadBody && intake.parsed && intake.hasServices && intake.busStopId)
    api.BUS_ARRIVAL_INFO[*intake.busStopId].timestamp = intake.receiptTime;
  return intake;
}

void BusStopScreen::onQueryBusArrival(const std::string& data,
                                      const platform::HttpHeaders& responseHeaders) {
  mRedrawRequired = true;
  // Comes before the reply is examined, so the busy indicator also ends for a reply with no body
  // or an unreadable one.
  hideBusy();
  const ArrivalReply::Intake intake = takeIntoCache(data, responseHeaders);
  if (!intake.hadBody) return;

  if (intake.parsed && intake.hasServices && intake.busStopId) {
    // A reply for another stop has already gone into the cache, but it must not set the pace or
    // the row order of this one.
    if (*intake.busStopId == stopCode()) {
      mRedrawRequired = true;
      if (std::optional<double> next = ArrivalPacing::replyRefreshSeconds(intake, 180, 120, 300))
        flagForUpdate(*next);
      // The new statuses can hide or bring back rows under HIDE_OFF_SERVICE, so the list is built
      // again.
      sortList();
    }
  }

  mVisit.delayCall([] { Ads::instance().showBanner(); }, kBannerSeconds);
}

void BusStopScreen::onQueryBusArrivalError(const std::string& error) {
  // A negative value marks a pull-down. It becomes NaN before the delayed second call, and since
  // NaN < 0 is false, that call runs on to the end instead of being held again. The hold belongs
  // to the visit, so leaving drops it.
  if (mRefreshAsked < 0) {
    // A refused pull-down keeps its spinner a moment, so the pull is seen to have been taken.
    mRefreshAsked = std::numeric_limits<double>::quiet_NaN();
    mVisit.delayCall([this, error] { onQueryBusArrivalError(error); }, kErrorHoldSeconds);
    return;
  }
  hideBusy();
  arrivalEntry().status = std::string(API::BUS_ARRIVAL_ERROR);
}

void BusStopScreen::resumeFromSleep() {
  // Needed even when the data is fresh enough: the clock has moved on, and so have the minutes in
  // the rows.
  mRedrawRequired = true;
  const records::ArrivalInfo& arrivals = API::instance().BUS_ARRIVAL_INFO;
  auto entry = arrivals.find(stopCode());
  // With no entry, or after an error, there is nothing worth waiting for, so the update is flagged
  // with no delay.
  if (entry == arrivals.end() || entry->second.status == API::BUS_ARRIVAL_ERROR) {
    flagForUpdate(0);
    return;
  }
  const std::optional<double>& stamp = entry->second.timestamp;
  // An entry without a stamp gets a NaN age, tested explicitly below because NaN > kStaleMs would
  // be false and the refresh would be skipped. An age of 95,000 ms flags an update; 60,000 ms
  // leaves the data alone.
  const double age = stamp ? nowMs() - *stamp : std::numeric_limits<double>::quiet_NaN();
  if (std::isnan(age) || age > kStaleMs) flagForUpdate(1);
}

// ---------------------------------------------------------------------------------------
// Headways

int BusStopScreen::singaporeTimeOfDay(double epochMs) {
  const int minute = platform::singaporeMinuteOfDay(epochMs);
  // Packs hours and minutes into one number that reads like a clock: minute 1115 gives 18 * 100 +
  // 35 = 1835. The values jump from 859 to 900, so they can be compared but not subtracted.
  return minute / 60 * 100 + minute % 60;
}

const char* BusStopScreen::frequencyColumn(int time) {
  // The order matters: the 1700 test relies on later times having left here. The limits belong to
  // the peaks, so 1900 is still evening peak and 830 still morning peak, while 831 to 1659 and 0
  // to 629 both end in the last return.
  if (time > 1900) return "SI_FREQ_PM_OF";
  if (time >= 1700) return "SI_FREQ_PM_PK";
  if (time >= 630 && time <= 830) return "SI_FREQ_AM_PK";
  return "SI_FREQ_AM_OF";
}

void BusStopScreen::getBusFrequency(const std::string& service, int direction) {
  const std::string key = service + "-" + std::to_string(direction);
  // drawFrequency calls this on each draw while the headway is unknown. The set lets one lookup
  // per service and direction run at a time, under a key such as "14-1".
  if (!mFrequencyLookups.insert(key).second) return;
  // The column name comes from the fixed list above, never from outside.
  const std::string statement = std::string("SELECT SI_SVC_NUM, SI_SVC_DIR, ") +
                                frequencyColumn(singaporeTimeOfDay(nowMs())) +
                                " AS SVC_FREQ FROM BUS_SERVICES WHERE SI_SVC_NUM = ?1 AND "
                                "SI_SVC_DIR = ?2";
  SQL::instance().run(statement, json::array({service, direction}),
                      mVisit.guardScreen([this, key](const json& result) {
                        // Released ahead of the early returns below, so that a failed or empty
                        // answer does not block the service: the headway stays unknown and a later
                        // draw may ask again.
                        mFrequencyLookups.erase(key);
                        const json* rows = nullptr;
                        if (auto r = result.find("result"); r != result.end() && r->is_object()) {
                          if (auto d = r->find("data"); d != r->end() && d->is_array()) rows = &*d;
                        }
                        if (!rows || rows->empty() || !(*rows)[0].is_object()) return;
                        const json& row = (*rows)[0];
                        const std::string frequency = row_fields::text(row, "SVC_FREQ");
                        if (frequency.empty()) return;
                        // This key must come out the same as the one drawFrequency looks up.
                        // leadingInt accepts the direction as a number or a text, so 1 and "1"
                        // both end in "-1".
                        bus_freq[row_fields::text(row, "SI_SVC_NUM") + "-" +
                                 std::to_string(leadingInt(row, "SI_SVC_DIR"))] = frequency;
                        mRedrawRequired = true;
                      }));
}

// ---------------------------------------------------------------------------------------
// Drawing

void BusStopScreen::redraw() {
  renderList();
}

void BusStopScreen::drawBus(const records::ArrivingBus& bus, double minutes, double slotX,
                            const display::Rectangle& rect, bool stale) {
  // The coloured area is the slot alone, 1 short of the row at top and bottom, so buses in
  // neighbouring rows do not run together.
  ArrivalScreen::drawBus(bus, minutes, slotX, rect, {slotX, rect.y + 1, kSlotWidth, kRowHeight - 2},
                         stale);
}

bool BusStopScreen::drawFrequency(const records::StopService& item,
                                  const display::Rectangle& rect) {
  const std::string& service = item.SVC_NUM;
  const int direction = item.SVC_DIR.value_or(1);
  auto found = bus_freq.find(service + "-" + std::to_string(direction));
  // While the headway is unknown the answer is false, so renderRow does not dim the row merely
  // because a lookup is running. Once it is known, true means that drawHeadway returned false, and
  // the row is dimmed.
  if (found == bus_freq.end()) {
    getBusFrequency(service, direction);
    return false;
  }
  const std::string& text = found->second;
  return !drawHeadway(text, rect);
}

json BusStopScreen::dumpRow(int index) const {
  // The index is not checked here or in renderRow; the caller must pass one below the row count.
  return mListData[static_cast<std::size_t>(index)].toRow();
}

void BusStopScreen::renderRow(int index, const display::Rectangle& rect) {
  const records::StopService& item = mListData[static_cast<std::size_t>(index)];
  drawItemBackground(index, rect);
  const double width = Application::STAGE_WIDTH;
  // slotA is the rightmost slot and slotB the one to its left. A single bus goes into slotA; with
  // two, the earlier moves to slotB, so the times read from left to right.
  const double slotA = rect.right() - kSlotWidth;
  const double slotB = slotA - kSlotWidth;
  const std::string service = item.SVC_NUM;

  const double middle = rect.y + kRowHeight / 2;

  // The arrival part.
  records::ArrivalInfo& arrivals = API::instance().BUS_ARRIVAL_INFO;
  auto entry = arrivals.find(stopCode());
  records::StopArrivals* stopEntry = entry != arrivals.end() ? &entry->second : nullptr;
  const records::ServiceArrival* record = stopEntry ? stopEntry->service(service) : nullptr;
  // Two separate states: lacksPrediction means there is no estimate to show, which asks for a
  // refresh and brings in the hours or headway; dimmed means the row is drawn faded. A row can
  // have either, both or neither.
  bool lacksPrediction = record == nullptr;
  const bool noLive = noLiveTimes(stopEntry, service);
  bool dimmed = false;
  const json* hours = API::instance().serviceHoursOf(item);
  const ServiceDay day = API::instance().serviceDayNow();
  // The note at the right of the label line: "No live times", or the last bus when near.
  std::optional<std::string> note;
  if (record) {
    const bool inOperation = record->Status == "In Operation";
    // At the first stop of its route a running service is treated as having no estimate. The
    // record itself is kept, so the "No live times" note further down, which needs a null record,
    // does not appear.
    if (inOperation && item.SVC_SEQ.value_or(0) == 1) {
      lacksPrediction = true;
    } else if (!inOperation) {
      dimmed = true;
    }
  }
  if (record && !lacksPrediction && !dimmed) {
    const double now = frameNow();
    const std::optional<records::ArrivingBus>* first = &record->NextBus;
    double minutes = minutesOf(*record, record->NextBus, now);
    // Once the next bus has passed, the subsequent one takes its place as the first to show, and
    // no second bus is looked for.
    if (minutes <= kPassedMinutes) {
      first = &record->SubsequentBus;
      minutes = minutesOf(*record, record->SubsequentBus, now);
    }
    double last = minutes;
    const bool old = stale(*record, now);
    if (hours) note = day.lastBusSoon(*hours);
    // A missing bus counts as minus infinity in minutesOf, so passing this test also means that
    // *first holds a bus; the double dereference below depends on it.
    if (minutes >= kPassedMinutes) {
      const records::ArrivingBus* second = nullptr;
      // With HIDE_SUBSEQUENT on, the second bus still appears when the first is under a minute
      // away: at 0.5 minutes both are drawn, at 4 only the first.
      if (first == &record->NextBus && (!setting("HIDE_SUBSEQUENT") || minutes < 1)) {
        const std::optional<records::ArrivingBus>& bus = record->SubsequentBus;
        if (bus && !ArrivalTime::isBeforeDeviceClock(ArrivalTime::estimateValue(*bus), now))
          second = &*bus;
      }
      drawBus(**first, minutes, second ? slotB : slotA, rect, old);
      if (second) {
        last = minutesOf(*record, record->SubsequentBus, now);
        if (last >= kPassedMinutes) drawBus(*second, last, slotA, rect, old);
      }
    }
    if (last < kPassedMinutes) {
      // Both buses have gone by: the record says nothing any more.
      record = nullptr;
      // record pointed into this map, which is why it is set to null before the erase. Later draws
      // find no record either and go on to the hours or headway until a new reply brings one.
      stopEntry->services.erase(service);
      lacksPrediction = true;
      note.reset();
    }
  }

  // Without an estimate the hours say why, where they know: before the first bus, after the
  // last, or no service on this day type. Otherwise the headway shows as before.
  const std::optional<std::string> hoursText =
      (lacksPrediction || dimmed) && hours ? day.withoutEstimate(*hours) : std::nullopt;
  if (lacksPrediction) flagForUpdate();
  // The hours text wins over the headway. When there is one, drawFrequency is not called, so no
  // headway lookup starts for that row.
  if (hoursText) {
    drawHours(*hoursText, rect);
    dimmed = true;
  } else if (lacksPrediction && drawFrequency(item, rect)) {
    dimmed = true;
  }
  // Replaces a last-bus note when both apply. The alert comes after it, because withNote builds on
  // whichever note has been chosen by then.
  if (noLive && record == nullptr) note = "No live times";
  if (const ArrivalAlerts::Alert* alert = ArrivalAlerts::instance().find(stopCode(), service))
    note = ArrivalAlerts::withNote(note, *alert);
  if (note) {
    // On the label line, left of the slots, so that the minutes keep their room.
    const double left = rect.x + kTextX + 96;
    // The label box ends at kTextX + 92, so starting at + 96 leaves a gap of 4, and the width
    // stops 4 short of slotB, even when that slot is empty.
    drawRowNote(*note, {left, middle - 36, slotB - 4 - left, 16});
  }

  const double textAlpha = dimmed ? 0.333 : 1.0;
  const double boxAlpha = dimmed ? 0.8 : 1.0;
  // A dimmed row says the service is not running now, yet its texts and marks still read:
  // each is drawn at the least alpha, from the dimmed one up, that reaches its ratio on what
  // lies under it (the lighter of the rows' colours, where it lies on the row).
  const auto readable = [&](std::uint32_t color, std::uint32_t under, double needed) {
    return dimmed ? contrast::readableAlpha(color, under, textAlpha, needed) : 1.0;
  };
  constexpr std::uint32_t kRow = STYLES::ITEM_BACKGROUND_COLOR_ALT;

  // The label line.
  const std::string category = item.SVC_CAT.value_or("");
  if (!category.empty() && category != "TRUNK") {
    const display::Rectangle box{rect.x + kTextX, middle - 36, 92, 16};
    drawRectangle(box, kCategoryBoxColor, textAlpha);
    // The box is itself translucent on a dimmed row, so the contrast is measured against its
    // colour blended with the row, not against kCategoryBoxColor.
    drawFitted(category, box, STYLES::FONTSIZE_TINY, kSubtitleColor, display::HAlign::kCenter,
               readable(kSubtitleColor, contrast::blend(kCategoryBoxColor, kRow, textAlpha),
                        contrast::kTextRatio));
  } else {
    drawText("Towards", {rect.x + kTextX, middle - 36, 92, 16}, STYLES::FONTSIZE_TINY,
             kTowardsColor, display::HAlign::kLeft, display::VAlign::kCenterCaps,
             readable(kTowardsColor, kRow, contrast::kTextRatio));
  }

  // The number box.
  const std::uint32_t boxColor = STYLES::operatorBoxColor(item.SVC_OP.value_or(""));
  // The box colour as it appears over the row. The number and the mark are measured against this,
  // since a faded box can need a different text alpha than a solid one.
  const std::uint32_t boxShown = contrast::blend(boxColor, kRow, boxAlpha);
  drawRectangle({rect.x, rect.y, kNumberBoxWidth, kRowHeight}, boxColor, boxAlpha);
  drawFitted(service, {rect.x + 2, rect.y + 10, kNumberBoxWidth - 4, 48}, STYLES::FONTSIZE_NORMAL,
             kWhite, display::HAlign::kCenter,
             readable(kWhite, boxShown, contrast::kLargeTextRatio));
  const std::string end = item.SVC_BS_CODE_END.value_or("");
  const double markX = rect.x + (kNumberBoxWidth - 16) / 2;
  const double markAlpha = readable(kWhite, boxShown, contrast::kLargeTextRatio);
  // A service that starts and ends at the same stop gets the loop icon, whatever its direction.
  // Otherwise direction 2 gets a bar and other directions get no mark. The check for an empty code
  // keeps two missing codes from counting as a loop.
  if (!end.empty() && end == item.SVC_BS_CODE_ST.value_or("")) {
    drawIcon("ICON_LOOP", markX, rect.y + 60, 16, kWhite, markAlpha);
  } else if (item.SVC_DIR == 2) {
    drawRectangle({markX, rect.y + 66, 16, 2}, kWhite, markAlpha);
  }

  // The destination.
  if (std::optional<records::Stop> stop = API::instance().getBusStopInfo(end)) {
    drawLine(stop->BS_NAME.value_or(""), {rect.x + kTextX, middle - 18, width - 128, 36},
             STYLES::FONTSIZE_NORMAL, kWhite, readable(kWhite, kRow, contrast::kLargeTextRatio));
    const std::string road = stop->BS_ROAD.value_or("");
    // The destination name and road need the stop's record; without it this part of the row stays
    // blank until a later draw finds one.
    if (!road.empty()) {
      drawLine(road, {rect.x + kTextX, rect.bottom() - 26, width - 128, 20}, STYLES::FONTSIZE_TINY,
               STYLES::kRoadTextColor,
               readable(STYLES::kRoadTextColor, kRow, contrast::kTextRatio));
    }
  }

  // The bookmark mark.
  drawIcon("ICON_BOOKMARK", rect.x, rect.y, 12, kWhite, isBookmarked(item) ? 1.0 : 0.25);
}

// ---------------------------------------------------------------------------------------
// Gestures

bool BusStopScreen::onGestureTapItem(int itemIndex, double tapX, double tapY) {
  (void)tapY;
  if (!rowExists(itemIndex)) return true;
  // A copy, because the row is still needed after the bookmark writes and is handed to the next
  // screen as its DATA.
  const records::StopService row = mListData[static_cast<std::size_t>(itemIndex)];
  if (tapX < kNumberBoxWidth) {
    Bookmarks& bookmarks = Bookmarks::instance();
    // The toast tells what was written. A change that could not be saved is taken back, so
    // the marks show what is stored.
    const std::string number = row.SVC_NUM;
    const int direction = row.SVC_DIR.value_or(0);
    const std::string code = stopCode();
    // Read before anything is written, so that undoing a failed change restores the stop's own
    // bookmark to what it was and does not add or remove one the rider had set.
    const bool hadStop = bookmarks.hasBusStop(code);
    bool saved;
    if (isBookmarked(row)) {
      saved = bookmarks.removeBusService(number, direction, row.BS_CODE.value_or(""));
      // Counted after the removal, so the tapped row no longer counts if it succeeded. The stop
      // keeps its bookmark while another listed service has one.
      const bool anyLeft =
          std::any_of(mListData.begin(), mListData.end(),
                      [this](const records::StopService& r) { return isBookmarked(r); });
      if (saved && !anyLeft) saved = bookmarks.removeBusStop(code);
      if (!saved) {
        bookmarks.addBusService(row);
        if (hadStop) bookmarks.addBusStop(code);
      }
      AppExtension::getInstance().toast(saved ? "Bookmark removed" : kBookmarkNotSaved);
    } else {
      saved = bookmarks.addBusService(row);
      // The stop is bookmarked along with its service, but only once the service has been saved;
      // if either write fails, both are taken back below.
      if (saved) saved = bookmarks.addBusStop(code);
      if (!saved) {
        bookmarks.removeBusService(number, direction, row.BS_CODE.value_or(""));
        if (!hadStop) bookmarks.removeBusStop(code);
      }
      AppExtension::getInstance().toast(saved ? "Bookmark added" : kBookmarkNotSaved);
    }
    // Only the marks are redrawn. The list is not sorted here, so the row stays under the rider's
    // finger and moves to its group at the next sortList.
    mRedrawRequired = true;
    return true;
  }
  Application::instance().setScreen(BusRouteScreen::screenClass(), TRANSIT_SLIDE_FROM_RIGHT,
                                    {.DATA = row, .HISTORY = BusStopScreen::screenClass()});
  return true;
}

bool BusStopScreen::onGestureTapAndHold(int itemIndex) {
  // The arrival alert of the row's service: 3 minutes, then 5, then 1, then off.
  if (!rowExists(itemIndex)) return false;
  const std::string number = mListData[static_cast<std::size_t>(itemIndex)].SVC_NUM;
  // An alert is kept per stop and service, so without both there is nothing to attach it to and
  // the hold is reported as not handled.
  if (number.empty() || stopCode().empty()) return false;
  mHoldEndsTouch = true;
  ArrivalAlerts::instance().cycle(stopCode(), number);
  mRedrawRequired = true;
  return true;
}

bool BusStopScreen::onGestureSwipeRight() {
  // The header and the scroll position are put back before the screen changes, so that the list is
  // not left scrolled.
  showHeader();
  setScrollY(kHeaderHeight);
  const ScreenClass* history = params.history();
  // History may be absent or hold an empty class; both lead to the search screen, so Back has
  // somewhere to go.
  const ScreenClass target = history && *history ? *history : SearchScreen::screenClass();
  Application::instance().setScreen(target, TRANSIT_SLIDE_FROM_LEFT);
  return true;
}

bool BusStopScreen::onGestureSwipeLeft() {
  return false;
}
