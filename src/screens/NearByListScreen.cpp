// The Nearby screen, in sections:
//   Display parts   the header, the background decorations, the cover, the swipe hint
//   Life cycle      restart, exit, the check throttle, the auto-swipe timer
//   Looking         the location check, the stations-then-stops search, the list update,
//                   the street address
//   Indicators      spinner, error mark, status text
//   Rows            stop rows with their service boxes, station rows with their code boxes
//   Gestures        tap, hold (the map), pull-down, swipes

#include "screens/NearByListScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>

#include "Application.h"
#include "Root.h"
#include "STYLES.h"
#include "com/quorvane/googleplay/AppExtension.h"
#include "core/Bookmarks.h"
#include "core/Location.h"
#include "core/Maps.h"
#include "core/SQL.h"
#include "display/ImageButton.h"
#include "net/API.h"
#include "platform/device/clock.h"
#include "platform/display/event.h"
#include "platform/display/image.h"
#include "platform/display/quad.h"
#include "platform/display/sprite.h"
#include "platform/display/text_field.h"
#include "platform/display/tween.h"
#include "platform/host/frame_loop.h"
#include "platform/runtime/runtime.h"
#include "screens/BookmarksScreen.h"
#include "screens/BusStopScreen.h"
#include "screens/MRTScreen.h"
#include "screens/RowFields.h"
#include "screens/ScreenParts.h"
#include "screens/ScreenStyles.h"
#include "screens/ScreenTiming.h"
#include "screens/SearchScreen.h"
#include "screens/SearchStatements.h"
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

// Finds the stations and bus stops around the rider and lists them nearest first, with marked
// stops on top. A check runs as a chain of callbacks: checkLocation(), onLocation(), getNearBy(),
// onStations(), onStops(), then updateList(), which filters and sorts mListData. The chain goes on
// if the rider leaves, so its results wait for the next visit, whereas timers and tweens end with
// the visit. Spinner, error mark and status text show how far the chain got, and the status text
// is also read back to see whether the last check failed.
constexpr double kAutoSwipeSeconds = 3;
// A position that has not moved this far keeps the address already shown.
constexpr double kAddressMoveMetres = 5;
// The throttle: after a failed check, and after any check.
constexpr double kRetryAfterErrorMs = 120000;
// In milliseconds: twenty minutes between ordinary checks, against the two minutes above after a
// failed one.
constexpr double kRecheckMs = 1200000;

constexpr double kSwipeHintHeight = 80;

using screens::statements::kStationsInBox;
using screens::statements::kStopsInBox;

constexpr std::string_view kLocationAddressFound = "LOCATION_ADDRESS_FOUND";

}  // namespace

const ScreenClass& NearByListScreen::screenClass() {
  static const ScreenClass kClass = ScreenClass::of<NearByListScreen>("screens::NearByListScreen");
  return kClass;
}

NearByListScreen::NearByListScreen() = default;

NearByListScreen::~NearByListScreen() {
  // The runtime may already be gone when the screen is destroyed. While it exists, the frame
  // loop's listeners under this pointer and the spinner's tween must go, since both would reach
  // into the dead screen.
  if (!platform::Runtime::installed()) return;
  const platform::Services& services = platform::Runtime::current();
  if (services.frameLoop) services.frameLoop->removeEventListeners(this);
  if (services.juggler && mBusyIcon) services.juggler->removeTweens(mBusyIcon.get());
}

// ---------------------------------------------------------------------------------------
// Display parts

void NearByListScreen::createScreen() {
  // Comes first, because the header and the background layer used below are not created in this
  // method.
  AppScreen::createScreen();
  const double width = Application::STAGE_WIDTH;
  const double height = Application::STAGE_HEIGHT;

  // The header: location mark, title, address, scroll-to-top over the bar, settings.
  mHeaderIcon = screen_parts::headerIcon("ICON_LOCATION", STYLES::kMainTextColor);
  mHeader->addChild(mHeaderIcon);
  mHeaderTitleText = label(width - 36 - 30, kHeaderHeight, "Near By", STYLES::FONTSIZE_NORMAL,
                           STYLES::kMainTextColor, display::HAlign::kLeft);
  mHeaderTitleText->setX(36);
  mHeader->addChild(mHeaderTitleText);
  mHeaderSubtitleText =
      label(width - 36 - 30, STYLES::FONTSIZE_TINY, "", STYLES::FONTSIZE_TINY,
            STYLES::kSecondaryTextColor, display::HAlign::kLeft, display::VAlign::kTop);
  mHeaderSubtitleText->setPosition(36, 30);
  mHeaderSubtitleText->setName("subtitle");
  // A street address can be longer than the header is wide; it then ends in an ellipsis instead of
  // running under the settings button.
  mHeaderSubtitleText->setEllipsis(true);
  mHeader->addChild(mHeaderSubtitleText);

  mHeaderButton = screen_parts::headerBarButton(width, [this] { scrollToTop(); });
  mHeader->addChild(mHeaderButton);
  mSettingsButton = screen_parts::settingsButton(
      width, screen_parts::openSettings(NearByListScreen::screenClass()));
  mHeader->addChild(mSettingsButton);

  // Above row 0, scrolling with the content: the pull-down text and arrow.
  mPullDownText = label(width, 24, mPullDownMessage, STYLES::FONTSIZE_TINY,
                        STYLES::kSecondaryTextColor, display::HAlign::kCenter);
  mPullDownText->setY(-44);
  mBackgroundLayer->addChild(mPullDownText);
  auto arrow = screen_parts::pullDownArrow();
  arrow->setPosition(width / 2, -20);
  mPullDownArrow = arrow;
  mBackgroundLayer->addChild(arrow);

  // The status text; the spinner and the error mark join it only while they show.
  mBusyStatusText = label(width, 36, std::string(CHECKING_LOCATION), STYLES::FONTSIZE_SMALL,
                          STYLES::kSecondaryTextColor, display::HAlign::kCenter);
  // The box, 36 high, is centred and then raised by its own height, which leaves room for the mark
  // below. On a stage 480 high it starts at 186 and ends at 222, above the icons' position at 240.
  // std::trunc keeps it on a whole point.
  mBusyStatusText->setY(std::trunc((height - 36) / 2 - 36));
  mBusyStatusText->setVisible(false);
  // The longer messages are wider than a narrow stage at this size.
  mBusyStatusText->setAutoScale(true);
  mBackgroundLayer->addChild(mBusyStatusText);
  mBusyIcon = screen_parts::centredPicture("ICON_SPIN", 32, STYLES::kSecondaryTextColor);
  // Spinner and error mark share one spot, so code that shows one has to hide the other.
  mBusyIcon->setPosition(width / 2, height / 2);
  mBusyIcon->setName("busy");
  mErrorIcon = screen_parts::centredPicture("ICON_ALERT", 32, STYLES::kSecondaryTextColor);
  mErrorIcon->setPosition(width / 2, height / 2);
  mErrorIcon->setName("error");

  mCover = screen_parts::cover(width, height);
  addChild(mCover);

  // Shown until the rider first leaves the screen.
  mSwipeHint = makeSwipeHint();
  addChild(mSwipeHint);
}

std::shared_ptr<display::Sprite> NearByListScreen::makeSwipeHint() const {
  const double width = Application::STAGE_WIDTH;
  auto hint = std::make_shared<display::Sprite>();
  hint->setY(Application::STAGE_HEIGHT - kSwipeHintHeight);
  // The hint lies over the lower part of the list, so it lets touches through to the rows beneath.
  hint->setTouchable(false);
  hint->setName("swipe hint");
  auto band = std::make_shared<display::Quad>(width, kSwipeHintHeight, 0x000000);
  band->setAlpha(0.5);
  hint->addChild(band);
  // Stays 0 when the picture is missing, and the text then gets the whole band. With a picture 32
  // high, the text starts at 32 and has the remaining 48 of the 80 points.
  double pictureHeight = 0;
  if (auto swipe = texture("ICON_SWIPE")) {
    auto picture = std::make_shared<display::Image>(swipe);
    picture->setColor(STYLES::kMainTextColor);
    picture->setX(std::trunc((width - picture->quadWidth()) / 2));
    pictureHeight = picture->quadHeight();
    hint->addChild(picture);
  }
  auto hintText =
      label(width, kSwipeHintHeight - pictureHeight, "swipe to navigate", STYLES::FONTSIZE_TINY,
            STYLES::kMainTextColor, display::HAlign::kCenter, display::VAlign::kTop);
  hintText->setY(pictureHeight);
  hint->addChild(hintText);
  return hint;
}

void NearByListScreen::stageResized() {
  const double width = Application::STAGE_WIDTH;
  const double height = Application::STAGE_HEIGHT;
  mHeaderTitleText->setBoxSize(width - 36 - 30, kHeaderHeight);
  mHeaderSubtitleText->setBoxSize(width - 36 - 30, STYLES::FONTSIZE_TINY);
  mHeaderButton->setWidth(width);
  mSettingsButton->setX(screen_parts::settingsButtonX(width));
  mPullDownText->setBoxSize(width, 24);
  mPullDownArrow->setX(width / 2);
  mBusyStatusText->setBoxSize(width, 36);
  // The same sum as in createScreen(); a change to one has to be made in both.
  mBusyStatusText->setY(std::trunc((height - 36) / 2 - 36));
  mBusyIcon->setPosition(width / 2, height / 2);
  mErrorIcon->setPosition(width / 2, height / 2);
  if (auto cover = std::dynamic_pointer_cast<display::Quad>(mCover)) {
    cover->setQuadSize(width, height);
  }
  // The hint's parts are not kept as fields, so it is built again at the new size rather than
  // adjusted. Once exit() has removed it the pointer is null, and a resize does not bring it back.
  if (mSwipeHint) {
    mSwipeHint->removeFromParent();
    mSwipeHint = makeSwipeHint();
    addChild(mSwipeHint);
  }
  AppScreen::stageResized();
}

// ---------------------------------------------------------------------------------------
// Life cycle

void NearByListScreen::restart() {
  // Must precede the guarded listeners and the timers below, which belong to this visit.
  mVisit.begin();
  // Leaving stopped the spinner; a check still on its way shows it turning again.
  if (busyShown()) spinBusy();
  // Changes only the wording. Whether the text is visible stays as the last check left it.
  if (!SQL::instance().error().is_null()) mBusyStatusText->setText(std::string(DATABASE_ERROR));
  resumeFromSleep();

  showHeaderWithWholeRows();
  listenForTouches();
  API::instance().addEventListener(API::EVENT_BUS_INFO_UPDATED, this,
                                   mVisit.guard([this](display::Event&) { onSQLResult(); }));

  // A search that ended while the rider was away may have replaced the rows, so the old scroll
  // position can lie past the end of the new list.
  clampScroll(rowsScrollLimit(), false);
  setScrollX(0);
  mRedrawRequired = true;

  // Has to follow resumeFromSleep(): a check started there calls cancelAutoSwipe() and would stop
  // a timer set earlier. After three seconds the screen moves on only if it is still searching or
  // showing a status.
  startAutoSwipe(true, TRANSIT_SLIDE_FROM_RIGHT);

  if (platform::Runtime::current().frameLoop) {
    // Coming back to the foreground is treated like a new visit as far as the age of the position
    // goes; the throttle decides whether a check really runs.
    platform::Runtime::frameLoop().addEventListener(
        display::event_type::kActivate, this,
        mVisit.guard([this](display::Event&) { resumeFromSleep(); }));
  }
}

void NearByListScreen::exit() {
  // exit() is the one place that drops the hint for good, so it is seen during the first visit
  // only.
  removeSwipeHint();
  cancelAutoSwipe();
  stopListeningForTouches();
  API::instance().removeEventListener(API::EVENT_BUS_INFO_UPDATED, this);
  if (platform::Runtime::current().frameLoop) {
    platform::Runtime::frameLoop().removeEventListener(display::event_type::kActivate, this);
  }
  // Key listening is on only while the map opened by a hold is up, and the screen can be left in
  // that state.
  stopListeningForKeys();
  // The auto-swipe, the spinner and the scroll clamp stop here; a check or search still on
  // its way fills the rows for the next visit and schedules nothing (see guardScreen below).
  mVisit.end();
  mDelayAutoSwipe = display::kNoAnimation;
}

display::AnimationId NearByListScreen::startScrollTween(display::Tween tween) {
  // Scroll tweens are handed to the visit, so that leaving the screen stops them along with its
  // timers.
  return mVisit.add(std::move(tween));
}

void NearByListScreen::removeSwipeHint() {
  if (!mSwipeHint) return;
  mSwipeHint->removeFromParent();
  mSwipeHint.reset();
}

void NearByListScreen::resumeFromSleep() {
  const double now = nowMs();
  // The status text serves as the memory of the last outcome. It keeps its words while hidden, so
  // setStatus() calls also affect how soon the next check may run.
  const bool failedLastTime = mBusyStatusText->text() == LOCATION_ERROR;
  // Three minutes (180000 ms) after a failed check a new one starts, because that is over 120000.
  // After a check that worked, the same three minutes are too short and the wait goes on to
  // 1200000.
  if ((failedLastTime && now - lastLocationCheck > kRetryAfterErrorMs) ||
      now - lastLocationCheck > kRecheckMs) {
    // Stamped when the check starts, not when it ends, so a second activation during a slow check
    // does not ask again.
    lastLocationCheck = now;
    // Existing rows stay visible during the refresh. Only an empty list gets the spinner and the
    // status text.
    checkLocation(mListData.empty());
  }
}

void NearByListScreen::startAutoSwipe(bool onlyWhenBusy, int searchTransition) {
  // Stops the earlier timer first, so that at most one is pending and the latest arguments count.
  cancelAutoSwipe();
  mDelayAutoSwipe = mVisit.delayCall(
      [this, onlyWhenBusy, searchTransition] {
        // The call has fired, so its id no longer stands for anything that cancelAutoSwipe() could
        // remove.
        mDelayAutoSwipe = display::kNoAnimation;
        // Only the shown screen moves on by itself: a search that found nothing after the
        // rider left must not carry them off from wherever they went.
        if (Application::instance().getScreen() != this) return;
        // Asked when the timer fires, not when it was set: rows that arrived within the three
        // seconds have hidden spinner and status, and the rider stays here.
        if (onlyWhenBusy && !busyShown() && !mBusyStatusText->visible()) return;
        // searchTransition applies only to the search screen; the way to Bookmarks has a fixed
        // direction.
        if (!Bookmarks::instance().getBusStops().empty()) {
          Application::instance().setScreen(BookmarksScreen::screenClass(),
                                            TRANSIT_SLIDE_FROM_LEFT);
        } else {
          Application::instance().setScreen(SearchScreen::screenClass(), searchTransition);
        }
      },
      kAutoSwipeSeconds);
}

void NearByListScreen::cancelAutoSwipe() {
  if (mDelayAutoSwipe == display::kNoAnimation) return;
  juggler().remove(mDelayAutoSwipe);
  mDelayAutoSwipe = display::kNoAnimation;
}

// ---------------------------------------------------------------------------------------
// Looking

void NearByListScreen::checkLocation(bool reset) {
  // Only one check runs at a time. The flag is cleared by the next report in onLocation(), or by a
  // pull-down, which starts over on purpose.
  if (checkingLocation) return;
  checkingLocation = true;
  // A timer left from an earlier empty result must not take the rider away while a new check is
  // running.
  cancelAutoSwipe();
  // With reset the old rows go and the indicators start afresh. Without it the check is silent,
  // and the list stays until new rows replace it.
  if (reset) {
    mListData.clear();
    mRedrawRequired = true;
    showBusy(true);
    showError(false);
    setStatus(CHECKING_LOCATION);
    showStatus(true);
  }
  // The check, and the search it leads to, run to their end even when the rider leaves.
  Location::GetLocation(mVisit.guardScreen([this](const json& result) { onLocation(result); }),
                        reset);
}

void NearByListScreen::onLocation(const json& result) {
  // Cleared before the report is examined, so that even a malformed one does not block later
  // checks.
  checkingLocation = false;
  if (!result.is_object()) return;
  if (const auto error = result.find("error"); error != result.end()) {
    // An empty error is an unreadable report: the next one may do.
    if (error->is_string() && !error->get<std::string>().empty()) {
      showBusy(false);
      // This exact text is what resumeFromSleep() looks for to allow the shorter retry.
      setStatus(LOCATION_ERROR);
      showStatus(true);
      showError(true);
    }
    return;
  }
  // The report only signals that a position is there; the coordinates themselves are read from
  // Location in the steps that follow.
  if (result.contains("result")) getNearBy();
}

// First half of the search. Stations are read before stops, and onStations() issues the second
// query, so onStops() can join both sets in one list.
void NearByListScreen::getNearBy() {
  cancelAutoSwipe();
  const double lat = Location::Latitude();
  const double lng = Location::Longitude();
  // The four values bind by position: lowest and highest latitude, then lowest and highest
  // longitude. The box is only a rough cut; updateList() later measures each row and applies
  // MAX_DISTANCE.
  json box = json::array({lat - SEARCH_BOX, lat + SEARCH_BOX, lng - SEARCH_BOX, lng + SEARCH_BOX});
  SQL::instance().run(kStationsInBox, std::move(box),
                      mVisit.guardScreen([this](const json& result) { onStations(result); }));
}

void NearByListScreen::onStations(const json& result) {
  if (failed(result)) {
    // A database that could not be opened (nor put in place again) answers every statement
    // with its error: say so rather than spin for good.
    if (!SQL::instance().error().is_null()) {
      // onStops() sees the same failed result and shows the database error, so the error display
      // is written in one place.
      onStops(result);
      return;
    }
    // Otherwise the search ends here; the spinner stays until the next check.
    return;
  }
  // Emptied before filling, or a second search would add its stations to those of the first. The
  // field carries them over to onStops().
  mMRTStations.clear();
  for (const json& row : rowsOf(result)) mMRTStations.push_back(records::Station::fromRow(row));
  // Read again rather than passed along, since a newer fix may have come in while the stations
  // were being read.
  const double lat = Location::Latitude();
  const double lng = Location::Longitude();
  json box = json::array({lat - SEARCH_BOX, lat + SEARCH_BOX, lng - SEARCH_BOX, lng + SEARCH_BOX});
  // Issued from inside the callback, so it runs next.
  SQL::instance().run(kStopsInBox, std::move(box),
                      mVisit.guardScreen([this](const json& result) { onStops(result); }));
}

void NearByListScreen::onStops(const json& result) {
  showBusy(false);
  if (failed(result)) {
    setStatus(DATABASE_ERROR);
    showStatus(true);
    showError(true);
  } else {
    // Stations go in before stops. As the later sort is stable, a station stays ahead of an
    // unmarked stop at the same distance.
    std::vector<Row> rows(mMRTStations.begin(), mMRTStations.end());
    for (const json& stop : rowsOf(result)) rows.emplace_back(records::Stop::fromRow(stop));
    mListData = std::move(rows);
    if (mListData.empty()) {
      setStatus(NOTHING_FOUND);
      showStatus(true);
      showError(true);
      // Here the timer is unconditional: nothing was found around the rider, so the screen moves
      // on after three seconds even though the search is over.
      startAutoSwipe(false, TRANSIT_SLIDE_FROM_LEFT);
    } else {
      // The address is requested only when there are rows to show, and only after a move of at
      // least kAddressMoveMetres since the last request.
      if (addressIsDue()) requestAddress();
    }
  }
  updateList();
}

// Measured from where the address was last asked for, not from the previous fix: fixes that
// come while the stops are being read would otherwise each look like no move at all.
bool NearByListScreen::addressIsDue() const {
  // Until an address has been asked for there is nothing to measure from, so the first one is due
  // at once.
  if (!mAddressAskedAt) return true;
  return Location::distanceBetweenCoordinates(mAddressAskedAt->first, mAddressAskedAt->second,
                                              Location::Latitude(),
                                              Location::Longitude()) >= kAddressMoveMetres;
}

void NearByListScreen::requestAddress() {
  // Recorded when asking, not when the answer comes, so that further fixes at the same spot do not
  // repeat the request.
  mAddressAskedAt.emplace(Location::Latitude(), Location::Longitude());
  // The old address belongs to the place the rider has left, so the line stays blank until the new
  // one arrives.
  mHeaderSubtitleText->setText("");
  AppExtension& extension = AppExtension::getInstance();
  // The header keeps the address for the next visit when it comes after the rider left.
  extension.addEventListener(
      kLocationAddressFound, this, mVisit.guardScreen([this](display::Event& event) {
        // Each request listens for a single answer and then takes its listener off.
        AppExtension::getInstance().removeEventListener(kLocationAddressFound, this);
        const std::string* address = event.dataAs<std::string>();
        mHeaderSubtitleText->setText(address ? *address : std::string());
      }));
  // Called after the listener is in place, so that an answer given at once is not lost.
  extension.getAddressFromLocation(Location::Latitude(), Location::Longitude());
}

// Rebuilds mListData from its own rows for the current position: rows out of range are dropped,
// the rest get a fresh DISTANCE, and marked stops move to the front. It ends by asking for the bus
// services of each stop that is left.
void NearByListScreen::updateList() {
  if (!mListData.empty()) {
    showBusy(false);
    showError(false);
    showStatus(false);
  }
  const double lat = Location::Latitude();
  const double lng = Location::Longitude();
  std::vector<Row> bookmarked;
  std::vector<Row> others;
  Bookmarks& bookmarks = Bookmarks::instance();
  for (Row& row : mListData) {
    bool marked = false;
    const bool near = std::visit(
        [&](auto& record) {
          // A row without both coordinates cannot be placed, so it leaves the list.
          if (!record.LATITUDE || !record.LONGITUDE) return false;
          // Cut to whole metres before the comparison, so 250.9 counts as 250 for the limit, the
          // order and the text alike.
          const double metres = std::trunc(
              Location::distanceBetweenCoordinates(lat, lng, *record.LATITUDE, *record.LONGITUDE));
          // Also drops what cannot be measured (no position yet).
          if (!(metres <= MAX_DISTANCE)) return false;
          record.DISTANCE = metres;
          // Only stops have a BS_CODE. The compile-time test keeps this line from being compiled
          // for stations, which can therefore never count as marked.
          if constexpr (std::is_same_v<std::decay_t<decltype(record)>, records::Stop>)
            marked = bookmarks.hasBusStop(record.BS_CODE);
          return true;
        },
        row);
    // Rows are moved out while looping, which is fine because mListData is replaced right after
    // the sort.
    if (near) (marked ? bookmarked : others).push_back(std::move(row));
  }
  const auto distanceOf = [](const Row& row) {
    return std::visit([](const auto& record) { return record.DISTANCE.value_or(0); }, row);
  };
  const auto nearestFirst = [&](const Row& a, const Row& b) {
    return distanceOf(a) < distanceOf(b);
  };
  // The two groups are sorted apart and then joined, so a marked stop 400 m away still comes
  // before an unmarked one at 50 m.
  std::stable_sort(bookmarked.begin(), bookmarked.end(), nearestFirst);
  std::stable_sort(others.begin(), others.end(), nearestFirst);
  mListData = std::move(bookmarked);
  for (Row& row : others) mListData.push_back(std::move(row));

  for (const Row& row : mListData) {
    const auto* stop = std::get_if<records::Stop>(&row);
    if (!stop) continue;
    const std::string& code = stop->BS_CODE;
    // Services already known are not asked for again. The reply carries nothing into the rows: it
    // only causes a redraw, and drawStopRow() looks the services up itself.
    if (!API::GetBusRoutesAtBusStop(code)) {
      API::queryBusRoutesAtBusStop(
          code, mVisit.guard([this](const API::StopServices&) { onSQLResult(); }));
    }
    API::instance().getBusStopInfo(code);
  }
  mRedrawRequired = true;
  // The new list may be shorter than the old one, so the scroll is brought back within its limits,
  // this time with animation.
  clampScroll(rowsScrollLimit(), true);
}

void NearByListScreen::onSQLResult(const json& ignored) {
  (void)ignored;
  mRedrawRequired = true;
}

// ---------------------------------------------------------------------------------------
// Indicators

void NearByListScreen::spinBusy() {
  // An earlier spin is removed first, or two tweens would turn the same icon. Starting from 0, a
  // full turn ends where it began, so the repeat shows no jump.
  juggler().removeTweens(mBusyIcon.get());
  mBusyIcon->setRotation(0);
  display::Tween spin(*mBusyIcon, kSpinSeconds);
  spin.animate(display::DisplayProperty::kRotation, 2 * std::numbers::pi);
  spin.setRepeat(0);
  // The visit owns the tween and stops it on leaving, which is why restart() starts the spin again
  // when the icon is still showing.
  mVisit.add(std::move(spin));
}

bool NearByListScreen::busyShown() const {
  // Being attached to a parent is the state itself; there is no separate flag that could disagree
  // with what is drawn.
  return mBusyIcon && mBusyIcon->parent() != nullptr;
}

void NearByListScreen::showBusy(bool shown) {
  // Asking for the state already shown does nothing, so a repeated showBusy(true) does not make
  // the spinner jump back to its start.
  if (!mBusyIcon || shown == busyShown()) return;
  if (shown) {
    mBackgroundLayer->addChild(mBusyIcon);
    spinBusy();
  } else {
    juggler().removeTweens(mBusyIcon.get());
    mBusyIcon->removeFromParent();
  }
}

void NearByListScreen::showError(bool shown) {
  if (!mErrorIcon) return;
  if (shown && !mErrorIcon->parent()) {
    mBackgroundLayer->addChild(mErrorIcon);
  } else if (!shown && mErrorIcon->parent()) {
    mErrorIcon->removeFromParent();
  }
}

void NearByListScreen::setStatus(std::string_view text) {
  // Setting the words and showing them are separate on purpose: the text outlives its visibility,
  // and resumeFromSleep() depends on that.
  mBusyStatusText->setText(std::string(text));
}

void NearByListScreen::showStatus(bool shown) {
  mBusyStatusText->setVisible(shown);
}

// ---------------------------------------------------------------------------------------
// Rows

std::string NearByListScreen::distanceText(double metres) {
  // Written so that NaN fails it too, as do negative values and those above 99000. The result is
  // then empty and renderRow() draws no distance.
  if (!(metres >= 0 && metres <= 99000)) return {};
  char buffer[32];
  // 350 gives "350m" and 999 gives "999m", while 1000 gives "1.00km" and 1234 gives "1.23km".
  if (metres <= 999) {
    std::snprintf(buffer, sizeof buffer, "%dm", static_cast<int>(metres));
  } else {
    std::snprintf(buffer, sizeof buffer, "%.2fkm", metres / 1000);
  }
  return buffer;
}

void NearByListScreen::redraw() {
  renderList();
}

double NearByListScreen::drawFitted(std::string_view value, const display::Rectangle& box,
                                    double size, std::uint32_t color, display::HAlign align,
                                    display::VAlign vAlign) {
  // A service number or line code wider than its box shrinks rather than leaving it.
  return drawText(
      value, box,
      screen_parts::rowLine(size, color, align, vAlign, screen_parts::Overflow::kShrink));
}

double NearByListScreen::drawLine(std::string_view value, const display::Rectangle& box,
                                  double size, std::uint32_t color) {
  // Every name of the list at one size: the rare one too long for its box ends in "…".
  return drawText(value, box,
                  screen_parts::rowLine(size, color, display::HAlign::kLeft, display::VAlign::kTop,
                                        screen_parts::Overflow::kEllipsis));
}

json NearByListScreen::dumpRow(int index) const {
  return std::visit(
      [](const auto& record) {
        json row = record.toRow();
        // Added only once updateList() has measured the row, and written as a whole number of
        // metres.
        if (record.DISTANCE) row["DISTANCE"] = static_cast<int>(*record.DISTANCE);
        return row;
      },
      mListData[static_cast<std::size_t>(index)]);
}

void NearByListScreen::renderRow(int index, const display::Rectangle& rect) {
  const Row& item = mListData[static_cast<std::size_t>(index)];
  drawItemBackground(index, rect);
  const std::optional<double> distance =
      std::visit([](const auto& record) { return record.DISTANCE; }, item);
  if (distance) {
    const std::string shown = distanceText(*distance);
    if (!shown.empty()) {
      // The box ends 14 points before the row's right edge, clear of the bookmark mark, which is
      // 12 wide. In a row 320 wide the text runs from 246 to 306 and the mark starts at 308.
      drawText(shown, {rect.right() - 74, rect.y, 60, STYLES::FONTSIZE_TINY}, STYLES::FONTSIZE_TINY,
               STYLES::kDistanceTextColor, display::HAlign::kRight, display::VAlign::kTop);
    }
  }
  if (const auto* stop = std::get_if<records::Stop>(&item)) {
    drawStopRow(*stop, rect);
  } else if (const auto* station = std::get_if<records::Station>(&item)) {
    drawStationRow(*station, rect);
  }
}

void NearByListScreen::drawStopRow(const records::Stop& stop, const display::Rectangle& rect) {
  const double width = Application::STAGE_WIDTH;
  const double t = rect.y;
  const std::string& code = stop.BS_CODE;
  // Asked at drawing time, so the mark follows the bookmarks as they are now, while the row's
  // place in the list dates from the last updateList().
  if (Bookmarks::instance().hasBusStop(code)) {
    drawIcon("ICON_BOOKMARK", width - 12, t, 12, STYLES::kMainTextColor);
  }
  const double textWidth = width - 68;
  drawLine(code, {2, t, textWidth, STYLES::FONTSIZE_TINY}, STYLES::FONTSIZE_TINY,
           STYLES::kCodeTextColor);
  drawLine(stop.BS_NAME.value_or(""), {2, t + 13, textWidth, STYLES::FONTSIZE_NORMAL},
           STYLES::FONTSIZE_NORMAL, STYLES::kMainTextColor);
  drawLine(stop.BS_ROAD.value_or(""), {2, t + 40, textWidth, STYLES::FONTSIZE_TINY},
           STYLES::FONTSIZE_TINY, STYLES::kRoadTextColor);

  // Empty until the services are known. The row is then drawn without boxes, and the reply to the
  // query made in updateList() triggers the redraw that adds them.
  const std::optional<API::StopServices> services = API::GetBusRoutesAtBusStop(code);
  if (!services) return;
  double x = 1;
  // Only the service just before is compared, so directions of one service share a box when they
  // stand next to each other in the list. The pointer is valid because services lives until the
  // method returns.
  const records::StopService* previous = nullptr;
  for (const records::StopService& service : *services) {
    const std::string& serviceNumber = service.SVC_NUM;
    // One box per service, not per direction.
    if (previous && previous->SVC_NUM == serviceNumber) continue;
    previous = &service;
    // Only whole boxes: on a stage wider than 320 points the last one would be cut.
    if (x + kServiceBoxWidth > width) break;
    const display::Rectangle box{x, t + 64, kServiceBoxWidth, 18};
    const std::uint32_t boxColor = STYLES::operatorColor(service.SVC_OP.value_or(""));
    drawRectangle(box, boxColor);
    drawFitted(serviceNumber, box, STYLES::FONTSIZE_TINY, contrast::textColorOn(boxColor),
               display::HAlign::kCenter, display::VAlign::kCenterCaps);
    // Boxes start at x = 1, 33, 65 and so on. On a stage 320 wide the tenth starts at 289, and an
    // eleventh at 321 would lie outside, so the loop ends there.
    x += 32;
  }
}

// ---------------------------------------------------------------------------------------
// Gestures

bool NearByListScreen::onGestureTapItem(int itemIndex, double tapX, double tapY) {
  (void)tapX;
  (void)tapY;
  if (!rowExists(itemIndex)) return true;
  const Row& row = mListData[static_cast<std::size_t>(itemIndex)];
  Application& app = Application::instance();
  if (const auto* station = std::get_if<records::Station>(&row)) {
    // Only the code is passed on. MRTScreen finds it in DATA, opens its map at once without a
    // slide, and uses HISTORY to come back here when the map is closed.
    app.setScreen(MRTScreen::screenClass(), TRANSIT_NONE,
                  {.DATA = records::Station{.STN_CODE = station->STN_CODE},
                   .HISTORY = NearByListScreen::screenClass()});
  } else if (const auto* stop = std::get_if<records::Stop>(&row)) {
    app.setScreen(BusStopScreen::screenClass(), TRANSIT_SLIDE_FROM_RIGHT,
                  {.DATA = records::Stop{.BS_CODE = stop->BS_CODE},
                   .HISTORY = NearByListScreen::screenClass()});
  }
  return true;
}

bool NearByListScreen::onGestureTapAndHold(int itemIndex) {
  if (!rowExists(itemIndex)) return true;
  // Holding works for stops only; get_if gives null for a station, and nothing happens.
  const auto* row = std::get_if<records::Stop>(&mListData[static_cast<std::size_t>(itemIndex)]);
  if (!row) return true;
  // The position comes from the API's record, not from the row. If the record or either coordinate
  // is missing, the method returns before it has changed anything on screen.
  const std::optional<records::Stop> stop = API::instance().getBusStopInfo(row->BS_CODE);
  if (!stop) return true;
  const std::optional<double> lat = stop->LATITUDE;
  const std::optional<double> lng = stop->LONGITUDE;
  if (!lat || !lng) return true;

  // The header is pushed up by its own height and the list is scrolled to the held row. Running
  // header tweens are removed first, since they would move it back.
  juggler().removeTweens(mHeader.get());
  mHeader->setY(-kHeaderHeight);
  scrollToIndex(itemIndex, false);
  // While the map is open the list must not react to touches. The callback given to showMap()
  // undoes this and the key listening once the map closes.
  stopListeningForTouches();
  // Listening before the map opens: an overlay that closes at once must find it in place.
  listenForKeys();
  Maps::showMap(*lat, *lng, mVisit.guardScreen([this] {
    listenForTouches();
    stopListeningForKeys();
    // Scrolling to a row near the end can leave the list outside its normal limits; this eases it
    // back when the map is gone.
    clampScroll(rowsScrollLimit(), true);
  }));
  return true;
}

bool NearByListScreen::onGesturePullDownAndRelease() {
  // A pull-down always starts a fresh loop, even over a check still waiting for reports.
  checkingLocation = false;
  // A reset check: the rows are cleared and the spinner shows, even when there was a list to look
  // at.
  checkLocation(true);
  return true;
}

bool NearByListScreen::onGestureSwipeRight() {
  // Bookmarks is skipped while no bus stop is marked, in line with the left swipe of MRTScreen.
  // Binding a reference is enough, because each screenClass() returns a static object.
  const ScreenClass& next = Bookmarks::instance().getBusStops().empty()
                                ? MRTScreen::screenClass()
                                : BookmarksScreen::screenClass();
  Application::instance().setScreen(next, TRANSIT_SLIDE_FROM_LEFT);
  return true;
}

bool NearByListScreen::onGestureSwipeLeft() {
  Application::instance().setScreen(SearchScreen::screenClass(), TRANSIT_SLIDE_FROM_RIGHT);
  return false;
}
