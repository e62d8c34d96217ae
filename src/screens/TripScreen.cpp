// The trip screen's frame, in sections:
//   Display parts   the header and the status line
//   Life cycle      restart, exit, Back
//   Planning        the ends looked up, the planner read once, the plan and its lists

#include "screens/TripScreen.h"

#include <cmath>
#include <set>
#include <utility>

#include "Application.h"
#include "STYLES.h"
#include "core/Location.h"
#include "core/SQL.h"
#include "display/ImageButton.h"
#include "net/API.h"
#include "platform/display/event.h"
#include "platform/display/image.h"
#include "platform/display/input_events.h"
#include "platform/display/juggler.h"
#include "platform/display/sprite.h"
#include "platform/display/stage.h"
#include "platform/display/text_field.h"
#include "platform/runtime/runtime.h"
#include "screens/RowFields.h"
#include "screens/ScreenParts.h"
#include "screens/ScreenStyles.h"
#include "screens/ScreenTiming.h"
#include "screens/SearchScreen.h"
#include "screens/TripRecords.h"

namespace display = platform::display;
using nlohmann::json;
using screen_timing::juggler;

namespace {

using namespace screen_styles;

constexpr double kStatusHeight = 36;

constexpr const char* kStopPlace =
    "SELECT BS_NAME AS NAME, LATITUDE, LONGITUDE FROM BUS_STOPS WHERE BS_CODE = ?1";
// A full code ("NS24/NE6/CC1") or any one of its codes names the station.
constexpr const char* kStationPlace =
    "SELECT STN_NAME AS NAME, LATITUDE, LONGITUDE FROM MRT_STATIONS "
    "WHERE STN_CODE = ?1 OR instr('/' || STN_CODE || '/', '/' || ?1 || '/') > 0";
// The table is asked for no name, so a postal code that came without one is shown by its code.
constexpr const char* kPostalPlace =
    "SELECT LATITUDE, LONGITUDE FROM POSTCODES WHERE POSTCODE = ?1";

bool allDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string TripScreen::placeName(const std::optional<TripPlace>& place, bool device) {
  if (device || !place) return std::string(YOUR_POSITION);
  if (!place->name.empty()) return place->name;
  return place->code;
}

const ScreenClass& TripScreen::screenClass() {
  static const ScreenClass kClass = ScreenClass::of<TripScreen>("screens::TripScreen");
  return kClass;
}

TripScreen::TripScreen() = default;

// The stage and the juggler hold entries under this screen's address, so both must drop them
// before it goes. The runtime or either service may already be gone by then, hence the checks.
TripScreen::~TripScreen() {
  if (!platform::Runtime::installed()) return;
  const platform::Services& services = platform::Runtime::current();
  if (services.stage) services.stage->removeEventListeners(this);
  if (services.juggler) services.juggler->removeByTarget(this);
}

// ---------------------------------------------------------------------------------------
// Display parts

void TripScreen::createScreen() {
  AppScreen::createScreen();
  const double width = Application::STAGE_WIDTH;
  mHeaderIcon = screen_parts::headerIcon("ICON_TRIP", STYLES::kMainTextColor);
  mHeader->addChild(mHeaderIcon);
  mHeaderTitleText = screen_parts::label(width - 40, kHeaderHeight, "Trip", STYLES::FONTSIZE_NORMAL,
                                         STYLES::kMainTextColor, display::HAlign::kLeft);
  mHeaderTitleText->setX(36);
  mHeaderTitleText->setAutoScale(true);
  mHeader->addChild(mHeaderTitleText);
  mHeaderSubtitleText = screen_parts::headerSubtitle(width);
  mHeaderSubtitleText->setBoxSize(width - 40, STYLES::FONTSIZE_TINY);
  mHeader->addChild(mHeaderSubtitleText);
  mHeaderButton = screen_parts::headerBarButton(
      width, [this] { goBack(); }, screen_parts::BarButton::kWithoutPicture);
  mHeaderButton->setName("trip.back");
  mHeader->addChild(mHeaderButton);

  const double height = Application::STAGE_HEIGHT;
  mStatusText = screen_parts::label(width - 16, kStatusHeight, "", STYLES::FONTSIZE_SMALL,
                                    STYLES::kSecondaryTextColor, display::HAlign::kCenter);
  // The line sits one line height above the middle: on a stage 480 high, 222 - 36 = 186.
  // stageResized repeats the sum, so the two must change together.
  mStatusText->setPosition(8, std::trunc((height - kStatusHeight) / 2 - kStatusHeight));
  // The longer messages are wider than a narrow stage at this size.
  mStatusText->setAutoScale(true);
  mStatusText->setVisible(false);
  mBackgroundLayer->addChild(mStatusText);
  mScrollY = kHeaderHeight;
}

// Repeats the sizes from createScreen that hang on the stage, so one changed there must be changed
// here as well. The parts are used without a null check, so createScreen must have run first.
void TripScreen::stageResized() {
  const double width = Application::STAGE_WIDTH;
  const double height = Application::STAGE_HEIGHT;
  mHeaderTitleText->setBoxSize(width - 40, mHeaderTitleText->boxHeight());
  mHeaderSubtitleText->setBoxSize(width - 40, STYLES::FONTSIZE_TINY);
  mHeaderButton->setWidth(width);
  mStatusText->setBoxSize(width - 16, kStatusHeight);
  mStatusText->setPosition(8, std::trunc((height - kStatusHeight) / 2 - kStatusHeight));
  AppScreen::stageResized();
}

// An empty text hides the line, which is how a plan with options clears the planning message.
void TripScreen::setStatus(std::string_view text) {
  mStatusText->setText(std::string(text));
  mStatusText->setVisible(!text.empty());
}

std::string TripScreen::status() const {
  return mStatusText && mStatusText->visible() ? mStatusText->text() : std::string();
}

std::string TripScreen::title() const {
  return mHeaderTitleText ? mHeaderTitleText->text() : std::string();
}

std::string TripScreen::subtitle() const {
  return mHeaderSubtitleText ? mHeaderSubtitleText->text() : std::string();
}

void TripScreen::setTitles() {
  std::string title;
  std::string subtitle;
  // Without an open option, or with an index past the list, the heading shows the trip's two ends
  // instead. Options are counted from 1 for the rider: index 0 with 42 minutes reads "Option 1: 42
  // min".
  if (mShownOption && *mShownOption < mOptions.size()) {
    const trip_records::Option& option = mOptions[*mShownOption];
    title = "Option " + std::to_string(*mShownOption + 1) + ": " +
            trip_records::minutesText(static_cast<double>(option.MINUTES));
    subtitle = "To " + placeName(mTo, false);
  } else {
    title = "To " + placeName(mTo, false);
    subtitle = "From " + placeName(mFrom, mFromDevice);
  }
  mHeaderTitleText->setText(title);
  screen_parts::setHeaderSubtitle(*mHeaderTitleText, *mHeaderSubtitleText, subtitle);
}

// ---------------------------------------------------------------------------------------
// Life cycle

void TripScreen::restart() {
  // The visit begins before the listeners are added, because the guards they are wrapped in belong
  // to it. exit takes off what is added here, so the two must stay in step.
  mVisit.begin();
  listenForTouches();
  platform::Runtime::stage().addEventListener(
      display::event_type::kKeyDown, this, mVisit.guard([this](display::Event& event) {
        const auto* key = dynamic_cast<const display::KeyboardEvent*>(&event);
        if (!key || key->keyCode() != display::key_code::kBack) return;
        if (Application::instance().getScreen() != this) return;
        // The key is marked as used before anything is decided, so other listeners do not act on
        // it too. An open overlay takes this press, and the screen itself goes back only on the
        // next one.
        event.preventDefault();
        event.stopImmediatePropagation();
        if (Application::closeOverlay()) return;
        goBack();
      }));
  // Stop records asked for by the rows come in.
  API::instance().addEventListener(
      API::EVENT_BUS_INFO_UPDATED, this,
      mVisit.guard([this](display::Event&) { mRedrawRequired = true; }));
  juggler().removeTweens(mHeader.get());
  mHeader->setY(0);
  setScrollX(0);
  mRedrawRequired = true;

  // A visit with a new DATA asks for a new trip; one without (the way back from a leg's
  // route screen) shows the trip as it was left.
  const auto* trip = params.data<records::Trip>();
  if (!trip) {
    if (!mPlanned && mAsked.is_null()) setStatus(NO_PLACE_TEXT);
    // Planning or looking up the ends was cut off by leaving: it starts over, from now.
    if (!mPlanned && !mAsked.is_null()) {
      mAskedAt = screen_timing::nowMs();
      resolveEnds();
    }
    return;
  }
  // The trip is copied before DATA is emptied. The copy lets a later visit start an unfinished
  // lookup over, and the empty DATA tells that visit that no new trip was asked for.
  mAsked = trip->toRow();
  params.DATA.reset();
  // The trip leaves when the rider asked for it, however long the ends and the tables take.
  mAskedAt = screen_timing::nowMs();
  mPlanned = false;
  mOptions.clear();
  mShownOption.reset();
  mListData.clear();
  mFrom.reset();
  mTo.reset();
  mFromDevice = false;
  setScrollY(kHeaderHeight);
  setStatus(PLANNING_TEXT);
  setTitles();
  resolveEnds();
}

// The visit ends first, so callbacks still on their way belong to one that is over. The options,
// the list and the open option are left alone, as restart shows them again when the rider returns
// from a leg's screen.
void TripScreen::exit() {
  mVisit.end();
  stopListeningForTouches();
  platform::Runtime::stage().removeEventListener(display::event_type::kKeyDown, this);
  API::instance().removeEventListener(API::EVENT_BUS_INFO_UPDATED, this);
  display::Juggler& clock = juggler();
  if (mScrollTween != display::kNoAnimation) clock.remove(mScrollTween);
  mScrollTween = display::kNoAnimation;
  cancelHoldTimer();
  clock.removeByTarget(this);
  clock.removeTweens(mHeader.get());
}

void TripScreen::redraw() {
  renderList();
}

// Goes back one level at a time: from an option's legs to the options, and from there to the
// HISTORY screen, or to search when none is set. The header, the Back key and the right swipe all
// come through here.
void TripScreen::goBack() {
  if (mShownOption) {
    showOptions();
    return;
  }
  const ScreenClass* history = params.history();
  Application::instance().setScreen(history && *history ? *history : SearchScreen::screenClass(),
                                    TRANSIT_SLIDE_FROM_LEFT);
}

bool TripScreen::onGestureSwipeRight() {
  goBack();
  return true;
}

// ---------------------------------------------------------------------------------------
// Planning

void TripScreen::usePlanner(Planner planner) {
  mPlanner = std::move(planner);
  mPlannerFailed = false;
}

// Hands done a place, or none if the record cannot be resolved. A record with a valid position is
// answered before this call returns, while one with only a code goes through the database and may
// be answered later, so callers must put what follows inside done.
void TripScreen::resolvePlace(const json& record,
                              const std::function<void(std::optional<TripPlace>)>& done) {
  if (std::optional<TripPlace> place = trip_records::placeOf(record)) {
    done(std::move(place));
    return;
  }
  const std::string code = record.is_object() ? row_fields::text(record, "CODE") : std::string();
  if (code.empty()) {
    done(std::nullopt);
    return;
  }
  const char* statement = kStationPlace;
  // The shape of the code picks the table: six digits are a postal code, any other run of digits
  // is a bus stop, and the rest are stations.
  if (allDigits(code)) statement = code.size() == 6 ? kPostalPlace : kStopPlace;
  std::string key = code;
  // A joined code is cut to its first part, NS24/NE6/CC1 to NS24. The query puts slashes round
  // both sides, so NS2 does not match NS24.
  if (statement == kStationPlace) key = code.substr(0, code.find('/'));
  SQL::instance().run(statement, json::array({key}),
                      mVisit.guard([given = record, code, done](const json& result) {
                        const json rows = row_fields::rowsOf(result);
                        if (rows.empty() || !rows.front().is_object()) {
                          done(std::nullopt);
                          return;
                        }
                        json found = rows.front();
                        // The place keeps the code it was asked by, not the shortened key. A name
                        // given with the request wins over the table's, and one that is not text
                        // becomes empty. placeOf then checks the position, so a row without usable
                        // coordinates gives no place.
                        found["CODE"] = code;
                        const std::string name = row_fields::text(given, "NAME");
                        if (!name.empty() || !found.contains("NAME")) found["NAME"] = name;
                        if (!found["NAME"].is_string()) found["NAME"] = "";
                        done(trip_records::placeOf(found));
                      }));
}

// Works as a chain: the destination, then the start, then the plan. An end that cannot be found
// stops it there with a message. A FROM that is absent or null stands for the device's position.
void TripScreen::resolveEnds() {
  const json to = mAsked.is_object() && mAsked.contains("TO") ? mAsked["TO"] : json();
  const json from = mAsked.is_object() && mAsked.contains("FROM") ? mAsked["FROM"] : json();
  mFromDevice = from.is_null();
  // The start's record is captured by value because the answer may come after this method has
  // returned.
  resolvePlace(to, [this, from](std::optional<TripPlace> place) {
    mTo = std::move(place);
    if (!mTo) {
      setStatus(NO_PLACE_TEXT);
      setTitles();
      return;
    }
    if (!mFromDevice) {
      resolvePlace(from, [this](std::optional<TripPlace> start) {
        mFrom = std::move(start);
        setTitles();
        if (!mFrom) {
          setStatus(NO_PLACE_TEXT);
          return;
        }
        planWhenReady();
      });
      return;
    }
    setTitles();
    const double lat = Location::Latitude(), lng = Location::Longitude();
    if (std::isfinite(lat) && std::isfinite(lng)) {
      mFrom = TripPlace{lat, lng, "", ""};
      planWhenReady();
      return;
    }
    // No position yet: the first fix plans; a failure says so.
    Location::GetLocation(mVisit.guard([this](const json& result) {
      // A start already set means an earlier fix was used, so further results change nothing and
      // the plan does not shift under the rider.
      if (mFrom || !result.is_object()) return;
      if (const auto error = result.find("error"); error != result.end()) {
        if (error->is_string() && !error->get<std::string>().empty()) setStatus(NO_LOCATION_TEXT);
        return;
      }
      const double latitude = Location::Latitude(), longitude = Location::Longitude();
      if (!std::isfinite(latitude) || !std::isfinite(longitude)) return;
      mFrom = TripPlace{latitude, longitude, "", ""};
      planWhenReady();
    }));
  });
}

void TripScreen::planWhenReady() {
  // A planner already in hand plans within this call, with nothing to wait for.
  if (mPlanner) {
    plan();
    return;
  }
  if (mPlannerLoading) return;
  mPlannerLoading = true;
  // The tables stay for later visits even when this one has ended by the time they are in.
  TripPlanner::loadAsync(mVisit.guardScreen(
      [this, visit = mVisit.token()](const std::shared_ptr<const TripPlanner>& loaded) {
        mPlannerLoading = false;
        if (loaded) {
          // The lambda holds a share of the loaded tables, so they live as long as mPlanner does.
          mPlanner = [loaded](const TripQuery& query) { return loaded->plan(query); };
        } else {
          mPlannerFailed = true;
        }
        if (!visit.alive()) return;
        if (mPlanner) {
          plan();
        } else {
          setStatus(NOT_READY_TEXT);
        }
      }));
}

// Needs both ends and a planner, and does nothing without them. The planner runs inside this call,
// and its answer replaces the former options whole.
void TripScreen::plan() {
  if (!mFrom || !mTo || !mPlanner) return;
  TripQuery query;
  query.from = *mFrom;
  query.to = *mTo;
  query.departMs = mAskedAt;
  const TripResult result = mPlanner(query);
  mPlannedAt = query.departMs;
  mPlanned = true;
  mOptions.clear();
  for (const TripOption& option : result.options)
    mOptions.push_back(trip_records::optionOf(option));
  switch (result.problem) {
    case TripProblem::OUTSIDE_SINGAPORE:
      // The options go too, so that the list cannot contradict the message.
      mOptions.clear();
      setStatus(mFromDevice ? OUTSIDE_TEXT : PLACE_OUTSIDE_TEXT);
      break;
    case TripProblem::NOT_READY:
      mOptions.clear();
      setStatus(NOT_READY_TEXT);
      break;
    case TripProblem::NOT_FOUND:
    case TripProblem::NONE:
      // The list decides here, not the problem: any option clears the message, and an empty list
      // says nothing was found even when the problem is NONE.
      setStatus(mOptions.empty() ? NOT_FOUND_TEXT : std::string_view());
      break;
  }
  showOptions();
  loadLegServices();
}

// mShownOption is cleared before setTitles, which reads it to choose the heading. The rows keep
// the order of mOptions, which onGestureTapItem relies on to turn a row into an option. The
// header's tweens are removed before it is set to 0, or a running one could move it again.
void TripScreen::showOptions() {
  mShownOption.reset();
  mListData.assign(mOptions.begin(), mOptions.end());
  setTitles();
  juggler().removeTweens(mHeader.get());
  mHeader->setY(0);
  setScrollY(kHeaderHeight);
  mRedrawRequired = true;
}

// The legs are copied into the list while mOptions stays whole, so showOptions can bring the
// options back without planning again.
void TripScreen::showLegs(std::size_t option) {
  if (option >= mOptions.size()) return;
  mShownOption = option;
  const std::vector<trip_records::Leg>& legs = mOptions[option].LEGS;
  mListData.assign(legs.begin(), legs.end());
  setTitles();
  juggler().removeTweens(mHeader.get());
  mHeader->setY(0);
  setScrollY(kHeaderHeight);
  mRedrawRequired = true;
}

// Until a stop's services are in, serviceOf finds nothing for its bus legs: they cannot be
// bookmarked or opened. They are therefore asked for as soon as there is a plan, not on the first
// tap.
void TripScreen::loadLegServices() {
  std::set<std::string> asked;
  for (const trip_records::Option& option : mOptions) {
    for (const trip_records::Leg& leg : option.LEGS) {
      if (leg.MODE != "BUS") continue;
      const std::string& code = leg.FROM;
      // Several options often board at the same stop; insert reports a repeat, so a stop is
      // queried at most once per plan.
      if (code.empty() || !asked.insert(code).second) continue;
      if (API::GetBusRoutesAtBusStop(code)) continue;
      API::queryBusRoutesAtBusStop(
          code, mVisit.guard([this](const API::StopServices&) { mRedrawRequired = true; }));
    }
  }
}
