// The bus route screen, in sections:
//   Opening and leaving   creation, restart, exit, the header, the busy indicator
//   Route                 the route query, the origin and destination, the header refresh
//   Refresh               replies, errors, the timed update, the foreground, headways
//   Drawing               one row: strip, origin arrivals, destination, circle, line, texts
//   Gestures              taps, pull-down, swipes, the map button

#include "screens/BusRouteScreen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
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
#include "core/Maps.h"
#include "core/SQL.h"
#include "display/ImageButton.h"
#include "net/API.h"
#include "net/ArrivalPacing.h"
#include "net/ArrivalTime.h"
#include "platform/device/clock.h"
#include "platform/display/bitmap_font.h"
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
#include "screens/BusStopScreen.h"
#include "screens/RowFields.h"
#include "screens/ScreenParts.h"
#include "screens/ScreenStyles.h"
#include "screens/ScreenTiming.h"
#include "screens/SearchScreen.h"
#include "utils/AssetManager.h"
#include "utils/Contrast.h"

namespace display = platform::display;
using nlohmann::json;

namespace {

using namespace screen_styles;
using namespace screen_timing;
using arrival_time::kPassedMinutes;

// The width serves both the panel drawn by drawDestination() and the tap test in
// onGestureTapItem(), so the area that switches between card and cash stays the area the rider
// sees.
constexpr double kFarePanelWidth = 60;
constexpr double kRouteLoadSeconds = 0.1;
constexpr double kNowCastSeconds = 0.333;
// Back in the foreground, a service record older than this is refreshed.
constexpr double kStaleRecordMs = 120'000;
// The first API level whose web view can show the route map.
constexpr int kMapsApiLevel = 19;

constexpr std::uint32_t kCategoryColor = 0x696969;
constexpr std::uint32_t kDarkRowColor = 0x191919;
constexpr std::uint32_t kPanelColor = 0x090909;
constexpr std::uint32_t kRowArrowColor = 0x787878;  // 3:1 on the lighter row

// Row geometry: the circle mark's centre, the route line, the texts.
constexpr double kCircleCentreX = 22;
// The line is centred on the circle marks: 21 plus half of its 2 points is 22, the value of
// kCircleCentreX. Move one and the other has to follow.
constexpr double kLineX = 21;
constexpr double kLineWidth = 2;
// Texts of reached rows start clear of the marks: the origin's 30-point circle ends at 22 + 15 =
// 37, which leaves 7 points. Rows without a mark start at kUnreachedTextX instead.
constexpr double kReachedTextX = 44;
constexpr double kUnreachedTextX = 8;

// A whole number, from a number or a text of digits; none otherwise.
std::optional<int> optionalInt(const json& record, const char* key) {
  // A missing key, a null, a boolean or a nested value ends as none, so callers pick their own
  // fallback and no bad column throws.
  auto it = record.find(key);
  if (it == record.end()) return std::nullopt;
  if (it->is_number_integer()) return it->get<int>();
  if (it->is_number()) {
    const double value = it->get<double>();
    // Converting a double outside the range of int is undefined, so NaN, infinities and magnitudes
    // above a thousand million are refused first. What remains is cut toward zero: 3.9 becomes 3.
    if (!std::isfinite(value) || std::abs(value) > 1e9) return std::nullopt;
    return static_cast<int>(value);
  }
  if (it->is_string()) {
    const std::string& text = it->get_ref<const std::string&>();
    // Nine digits are at most 999999999, which fits an int, so std::stoi below cannot throw for
    // range. Signs, spaces and decimal points are refused too: "-1" and "2.0" both give none. The
    // digit test takes unsigned char because std::isdigit is undefined for negative values.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
      return std::nullopt;
    return std::stoi(text);
  }
  return std::nullopt;
}

// The fallback covers a malformed value as well as a missing one. drawFrequency() passes -1, so a
// row without a direction is not mistaken for one with direction 0.
int intOf(const json& record, const char* key, int fallback = 0) {
  return optionalInt(record, key).value_or(fallback);
}

// A real number; NaN for none.
double realOf(const std::optional<double>& value) {
  // NaN passes through the subtraction and rounding of routeDistance(), so one unknown end makes
  // the whole distance unknown, and drawDestination() needs a single std::isnan test.
  return value.value_or(std::numeric_limits<double>::quiet_NaN());
}

// One empty record that lives until the program ends, so data() can hand out a reference even when
// the screen has no parameters.
const records::StopService& noService() {
  static const records::StopService kNone;
  return kNone;
}

// "S$" and the cents as dollars with two decimals.
std::string dollars(int cents) {
  // The remainder is padded to two digits: 109 cents give 1 and 9, printed as S$1.09 rather than
  // S$1.9. The amount has to be non-negative, since the remainder of a negative number carries its
  // own minus sign.
  char text[32];
  std::snprintf(text, sizeof text, "S$%d.%02d", cents / 100, cents % 100);
  return text;
}

// The distance travelled between two stops of a route, to the metre: the route's distances
// are whole tenths of a kilometre, and their difference as binary fractions may fall a hair
// short of a band's bound (8.7 - 1.4 = 7.2999...), which would charge the band below.
double routeDistance(double from, double to) {
  // In the case above, 7.2999... times 1000 rounds to 7300 and comes back as 7.3. A NaN stays NaN.
  return std::round((to - from) * 1000) / 1000;
}

std::string kilometres(double distance) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1fkm", distance);
  return text;
}

}  // namespace

const ScreenClass& BusRouteScreen::screenClass() {
  static const ScreenClass kClass = ScreenClass::of<BusRouteScreen>("screens::BusRouteScreen");
  return kClass;
}

BusRouteScreen::BusRouteScreen() = default;

BusRouteScreen::~BusRouteScreen() = default;

// ---------------------------------------------------------------------------------------
// Opening and leaving

void BusRouteScreen::createScreen() {
  AppScreen::createScreen();
  const double width = Application::STAGE_WIDTH;
  createArrivalParts("ICON_BEARING");

  // This has to be known before the first text field is made, because headerTextWidth() reads it
  // to decide how much room the map button takes.
  mWithMap = AppExtension::getInstance().getAPILevel() >= kMapsApiLevel;
  mSvcCategoryText = std::make_shared<display::TextField>(
      headerTextWidth(), 12, "", std::string(STYLES::FONT_NAME), 12, kCategoryColor);
  mSvcCategoryText->setHAlign(display::HAlign::kLeft);
  mSvcCategoryText->setVAlign(display::VAlign::kTop);
  mSvcCategoryText->setWordWrap(false);
  mSvcCategoryText->setAutoScale(true);
  mSvcCategoryText->setTouchable(false);
  mHeader->addChild(mSvcCategoryText);
  mHeaderTitleText = std::make_shared<display::TextField>(
      headerTextWidth(), 30, "", std::string(STYLES::FONT_NAME), STYLES::FONTSIZE_NORMAL, kWhite);
  mHeaderTitleText->setHAlign(display::HAlign::kLeft);
  mHeaderTitleText->setVAlign(display::VAlign::kCenter);
  mHeaderTitleText->setWordWrap(false);
  mHeaderTitleText->setEllipsis(true);
  mHeaderTitleText->setTouchable(false);
  mHeader->addChild(mHeaderTitleText);
  mHeaderSubtitleText = std::make_shared<display::TextField>(
      headerTextWidth(), STYLES::FONTSIZE_TINY, "", std::string(STYLES::FONT_NAME),
      STYLES::FONTSIZE_TINY, kSubtitleColor);
  mHeaderSubtitleText->setHAlign(display::HAlign::kLeft);
  mHeaderSubtitleText->setVAlign(display::VAlign::kTop);
  mHeaderSubtitleText->setWordWrap(false);
  mHeaderSubtitleText->setAutoScale(true);
  mHeaderSubtitleText->setTouchable(false);
  mHeader->addChild(mHeaderSubtitleText);
  // No service is known yet, so the two-line form is set. restart() lays the header out again once
  // it has the category.
  layoutHeader(false);

  mToTopButton = screen_parts::headerBarButton(
      width, [this] { scrollToTop(); }, screen_parts::BarButton::kWithoutPicture);
  mHeader->addChild(mToTopButton);

  // Below the required API level no button is created, so mapsButton stays null and the methods
  // that touch it test for that.
  if (mWithMap) {
    mapsButton = std::make_shared<ImageButton>("ICON_MAP", [this] { onMapsButton(); });
    setMapsPicture("ICON_MAP");
    mapsButton->setAlpha(0.5);
    mapsButton->setPosition(width - 30, 0);
    mHeader->addChild(mapsButton);
  }

  mBusyIndicator = screen_parts::headerSpinner(width);
  addChild(mBusyIndicator);
  // One image is reused for the arrows of the rows: drawArrow() lends it a texture for the length
  // of a single addQuad() and takes it back.
  mArrowScratch = std::make_unique<display::Image>(nullptr);

  // The list's resting position: row 0 begins right under the header. scrollToOrigin() measures
  // its target from the same point.
  mScrollY = kHeaderHeight;
}

double BusRouteScreen::headerTextWidth() const {
  // The texts end short of the map button when there is one.
  return Application::STAGE_WIDTH - 36 - (mWithMap ? 34 : 24);
}

void BusRouteScreen::layoutHeader(bool withCategory) {
  const double width = headerTextWidth();
  // Remembered so that stageResized() can apply the same form again with the new width.
  mHeaderCategoryShown = withCategory;
  // With the category line the three lines share the header's 48 points, each text's line box
  // its size: 12 + 22 + 12, a point apart.
  if (withCategory) {
    mSvcCategoryText->setBoxSize(width, 12);
    mSvcCategoryText->setPosition(36, 1);
    mHeaderTitleText->setFontSize(22);
    mHeaderTitleText->setBoxSize(width, 22);
    mHeaderTitleText->setPosition(36, 13);
    mHeaderSubtitleText->setFontSize(12);
    mHeaderSubtitleText->setBoxSize(width, 12);
    mHeaderSubtitleText->setPosition(36, 35);
  } else {
    mSvcCategoryText->setBoxSize(width, 12);
    mSvcCategoryText->setPosition(36, 1);
    mHeaderTitleText->setFontSize(STYLES::FONTSIZE_NORMAL);
    mHeaderTitleText->setBoxSize(width, 30);
    mHeaderTitleText->setPosition(36, 2);
    mHeaderSubtitleText->setFontSize(STYLES::FONTSIZE_TINY);
    mHeaderSubtitleText->setBoxSize(width, STYLES::FONTSIZE_TINY);
    mHeaderSubtitleText->setPosition(36, 30);
  }
}

void BusRouteScreen::stageResized() {
  const double width = Application::STAGE_WIDTH;
  if (mPullDownText) mPullDownText->setBoxSize(width - 80, 40);
  layoutHeader(mHeaderCategoryShown);
  if (mToTopButton) mToTopButton->setWidth(width);
  if (mapsButton) mapsButton->setX(width - 30);
  if (mBusyIndicator) mBusyIndicator->setX(screen_parts::headerSpinnerX(width, *mBusyIndicator));
  AppScreen::stageResized();
}

// Delays are booked with the visit, so exit() drops them together by ending it, and their captured
// pointer to this screen is not used for a visit that is over. restart() passes a repeat count of
// 0 for the redraw that goes on until then.
display::AnimationId BusRouteScreen::later(double seconds, std::function<void()> call,
                                           int repeatCount) {
  return mVisit.delayCall(std::move(call), seconds, repeatCount);
}

void BusRouteScreen::restart() {
  // The visit has to begin first: the listeners, delays and guarded callbacks set up below are all
  // tied to it.
  mVisit.begin();
  mShown = true;
  listenForTouches();
  listenForArrivalEvents(
      mVisit, [this] { onSQL(); }, [this] { resumeFromSleep(); });

  // The rows of an earlier opening are another route's.
  mListData.clear();
  // Both are indexes into mListData, so they go together with the rows. An index kept from a
  // longer route could point past the end of the next one.
  mOrigin.reset();
  mDestination.reset();
  mDestinationShown = {};
  // NaN stands for no refresh asked for. Comparisons with NaN are false, so the pull-down test in
  // onQueryBusArrivalError() does not match.
  mRefreshAsked = std::numeric_limits<double>::quiet_NaN();

  const records::StopService& record = data();
  mSvcCategoryText->setText("");
  mHeaderSubtitleText->setText("");
  if (record.SVC_BS_CODE_END) {
    const std::string category = record.SVC_CAT.value_or("");
    // A trunk service gets no category line, so its header keeps the roomier two-line form chosen
    // further down.
    mSvcCategoryText->setText(category == "TRUNK" ? "" : category);
    const std::string& end = *record.SVC_BS_CODE_END;
    if (std::optional<records::Stop> stop = API::instance().getBusStopInfo(end))
      mHeaderSubtitleText->setText("Towards " + stop->BS_ROAD.value_or(""));
    // A route that ends where it starts is a loop. Without a known start the fallback is empty and
    // cannot equal the non-empty end, so the plain bearing icon is used.
    const bool loop = !end.empty() && end == record.SVC_BS_CODE_ST.value_or("");
    if (mHeaderIcon && Root::assets) {
      if (auto texture = Root::assets->getTexture(loop ? "ICON_LOOP" : "ICON_BEARING"))
        mHeaderIcon->setTexture(texture);
    }
  }
  // This reads back the text set above, so it has to come after the category is decided. An empty
  // category gives the two-line header, another text the three-line one.
  layoutHeader(!mSvcCategoryText->text().empty());

  mHeaderTitleText->setText("");
  if (!record.SVC_NUM.empty()) {
    // Number and direction are copied into the delayed call, which runs after this method has
    // returned and should not depend on the record still being there.
    const std::string service = record.SVC_NUM;
    mHeaderTitleText->setText(service);
    const int direction = record.SVC_DIR.value_or(1);
    later(kRouteLoadSeconds,
          [this, service, direction] { getBusStopsAlongRoute(service, direction); });
    // The hours are not carried by the callback. It asks for a redraw, and drawOriginHours() then
    // reads them through serviceHoursOf().
    API::instance().queryServiceHours(originCode(),
                                      mVisit.guard([this] { mRedrawRequired = true; }));
  }

  showHeader();
  setScrollX(0);
  // Without this, a redraw timer left from an earlier opening would keep running beside the new
  // one.
  if (mRedrawPending != display::kNoAnimation) juggler().remove(mRedrawPending);
  // Minutes to arrival are worked out from the clock while drawing, so without a repeated redraw
  // they would stand still between two replies.
  mRedrawPending = later(
      kRedrawSeconds, [this] { mRedrawRequired = true; }, 0);
  clampScroll(false);
  // The first request for arrivals takes the same path as a return to the foreground: with no
  // cached entry, resumeFromSleep() asks at once, and a recent enough record is used as it is.
  later(kResumeSeconds, [this] { resumeFromSleep(); });
  if (!setting("HIDE_RAIN")) later(kNowCastSeconds, [] { API::instance().checkNowCast(); });
  mRedrawRequired = true;
}

void BusRouteScreen::exit() {
  // Cleared before anything is torn down, so that refreshesArrivals() answers no and a late reply
  // stops after filling the cache.
  mShown = false;
  bus_freq.reset();
  // Ending the visit drops the database reply that would have cleared this flag. Left set, it
  // would make getBusFrequency() return early on later visits and no headway would be looked up
  // again.
  mFrequencyLookup = false;
  // Every delayed call of this screen: the repeating redraw, the pending timed update, the
  // route load, the resume, the nowcast check, the error hold, the banner, the scroll clamp.
  // The database replies of this visit are dropped too.
  mVisit.end();
  // The calls behind these ids went with the visit. The ids are cleared so that nothing takes them
  // for calls still pending.
  mRedrawPending = display::kNoAnimation;
  mUpdatePending = display::kNoAnimation;
  hideBusy();
  mDestination.reset();
  API& api = API::instance();
  api.cancelPendingQueryBusArrivalInfo(originCode());
  api.removeEventListener(API::EVENT_BUS_INFO_UPDATED, this);
  ArrivalAlerts::instance().removeEventListener(ArrivalAlerts::EVENT_CHANGED, this);
  platform::Runtime::frameLoop().removeEventListener(display::event_type::kActivate, this);
  // The delayed banner call booked by onQueryBusArrival() has just been dropped with the visit, so
  // the banner is asked for here directly.
  Ads::instance().showBanner();
  // A long route does not keep its stop records once it is left.
  for (const records::RouteStop& row : mListData) api.purgeBusStopInfo(row.SR_BS_CODE);
  stopListeningForKeys();
  stopListeningForTouches();
}

const records::StopService& BusRouteScreen::data() const {
  // A missing record becomes the shared empty one, so callers need no null test and work with the
  // fallbacks of the separate fields. The reference belongs to params, not to the caller.
  const records::StopService* record = params.data<records::StopService>();
  return record ? *record : noService();
}

std::string BusRouteScreen::originCode() const {
  // Empty when the screen was opened without a boarding stop. The refresh methods test for that
  // before they ask for arrivals or write to the cache.
  return data().BS_CODE.value_or("");
}

std::optional<int> BusRouteScreen::dataSequence() const {
  return data().SVC_SEQ;
}

records::StopArrivals& BusRouteScreen::arrivalEntry() {
  // The index operator creates an entry when there is none, so this suits writing. Code that needs
  // to tell a stop without an entry from one with an empty entry uses find(), as resumeFromSleep()
  // and drawOriginArrivals() do.
  return API::instance().BUS_ARRIVAL_INFO[originCode()];
}

// ---------------------------------------------------------------------------------------
// Route

void BusRouteScreen::getBusStopsAlongRoute(const std::string& service, int direction) {
  // Stops missing from BUS_STOPS are left out by the join.
  static const std::string kText =
      "SELECT SR_SVC_NUM, SR_SVC_DIR, SR_ROUT_SEQ, SR_BS_CODE, SR_DISTANCE, SI_OP AS SVC_OP "
      "FROM BUS_ROUTES JOIN BUS_STOPS ON BS_CODE = SR_BS_CODE "
      "JOIN BUS_SERVICES ON SI_SVC_NUM = SR_SVC_NUM AND SI_SVC_DIR = SR_SVC_DIR "
      "WHERE SR_SVC_NUM = ?1 AND SR_SVC_DIR = ?2 ORDER BY SR_ROUT_SEQ";
  // The guard ties the reply to this visit, so a slow answer for an earlier route cannot fill the
  // list of the next one.
  SQL::instance().run(kText, json::array({service, direction}),
                      mVisit.guard([this](const json& result) { onRoute(result); }));
}

void BusRouteScreen::onRoute(const json& result) {
  mListData.clear();
  mOrigin.reset();
  mDestination.reset();
  // The shape is checked level by level, and rows that are not objects are skipped. A failed query
  // therefore leaves an empty list without origin or destination instead of throwing.
  if (auto r = result.find("result"); r != result.end() && r->is_object()) {
    if (auto rows = r->find("data"); rows != r->end() && rows->is_array()) {
      for (const json& row : *rows) {
        if (row.is_object()) mListData.push_back(records::RouteStop::fromRow(row));
      }
    }
  }

  const std::optional<int> sequence = dataSequence();
  API& api = API::instance();
  // The origin is searched for by its sequence number, because stops left out by the join shift
  // the indexes: with stop 3 missing, sequence 4 sits at index 2. The loop ends at the origin, so
  // getBusStopInfo() is called here for the rows before it; later rows are looked up by
  // renderRow().
  for (std::size_t i = 0; i < mListData.size(); ++i) {
    const records::RouteStop& row = mListData[i];
    // The sequence is tested for presence first because two empty optionals compare equal: without
    // that, a row lacking a number would be taken for the origin of a route that has none.
    if (sequence && row.SR_ROUT_SEQ == sequence) {
      mOrigin = i;
      scrollToOrigin(false);
      break;
    }
    api.getBusStopInfo(row.SR_BS_CODE);
  }
  // The ride runs to the last stop until the rider taps another. If the origin is itself the last
  // stop, both indexes are equal, renderRow() draws the row as the origin and drawRouteLine()
  // draws nothing.
  if (mOrigin && !mListData.empty()) mDestination = mListData.size() - 1;
  if (!data().BS_CODE) {
    showHeader();
    clampScroll(false);
  }
  mRedrawRequired = true;
}

void BusRouteScreen::scrollToOrigin(bool animated) {
  if (!mOrigin) return;
  // A row's top lies at the scroll position plus its index times the row height, so this puts the
  // origin's top at the header's lower edge. With a header of 48 points and rows of, say, 88,
  // index 3 gives 48 - 264 = -216.
  const double target = kHeaderHeight - kRowHeight * static_cast<double>(*mOrigin);
  if (!animated) {
    setScrollY(target);
    showHeader();
    // An origin near the end of the route, or on a short one, cannot reach the header without
    // leaving empty space below the list. The clamp corrects the position after the jump.
    clampScroll(false);
    return;
  }
  // The origin slides back under the header; the clamp follows once it has arrived.
  display::Tween tween(this, kScrollSeconds, display::Transition::kEaseIn);
  tween.animate([this] { return mScrollY; }, [this](double value) { setScrollY(value); }, target);
  tween.onComplete([this] { clampScroll(true); });
  mScrollTween = juggler().add(std::move(tween));
}

void BusRouteScreen::onSQL() {
  const records::StopService& record = data();
  const std::string start = record.SVC_BS_CODE_ST.value_or("");
  const std::string end = record.SVC_BS_CODE_END.value_or("");
  API& api = API::instance();
  // Two absent codes would be equal as well, so the end is tested for text before the route counts
  // as a loop.
  if (!end.empty() && start == end) {
    if (!mListData.empty()) {
      // For a loop the end road says nothing about where the bus goes, so the stop halfway along
      // the list is named: with 41 rows, index 20. Until the rows are loaded, the subtitle set by
      // restart() stays.
      const records::RouteStop& middle = mListData[mListData.size() / 2];
      if (std::optional<records::Stop> stop = api.getBusStopInfo(middle.SR_BS_CODE))
        mHeaderSubtitleText->setText("Loops at " + stop->BS_ROAD.value_or(""));
    }
  } else if (std::optional<records::Stop> stop = api.getBusStopInfo(end)) {
    mHeaderSubtitleText->setText("Towards " + stop->BS_ROAD.value_or(""));
  }
  mRedrawRequired = true;
}

// ---------------------------------------------------------------------------------------
// Refresh

bool BusRouteScreen::refreshesArrivals() const {
  // Boarding at the route's first stop: the service gives no prediction there.
  return dataSequence() != 1 && mShown && !originCode().empty();
}

void BusRouteScreen::requestArrivals(bool pulled) {
  (void)pulled;  // the route's one service is asked for either way
  // A reply after the rider left still reaches the cache (onQueryBusArrival sees to that).
  API::instance().queryBusArrivalInfo(
      originCode(), data().SVC_NUM,
      mVisit.guardScreen([this](const std::string& body, const platform::HttpHeaders& headers) {
        onQueryBusArrival(body, headers);
      }),
      mVisit.guardScreen([this](const std::string& error) { onQueryBusArrivalError(error); }));
}

void BusRouteScreen::onQueryBusArrival(const std::string& data,
                                       const platform::HttpHeaders& responseHeaders) {
  // Done before the early return below, so that the spinner also goes away for a reply without a
  // body.
  hideBusy();
  const ArrivalReply::Intake intake = API::instance().takeArrivalReply(data, responseHeaders);
  // A reply that comes back after the rider left only fills the cache.
  if (!intake.hadBody || !mShown) return;
  // The cache takes the reply in any case, but the redraw and the next timed update follow only
  // when it was parsed, lists services and names the boarding stop.
  if (intake.parsed && intake.hasServices && intake.busStopId &&
      *intake.busStopId == originCode()) {
    mRedrawRequired = true;
    if (std::optional<double> next = ArrivalPacing::replyRefreshSeconds(intake, 120, 60, 300))
      flagForUpdate(*next);
  }
  later(kBannerSeconds, [] { Ads::instance().showBanner(); });
}

void BusRouteScreen::onQueryBusArrivalError(const std::string& error) {
  if (mRefreshAsked < 0 && mShown) {
    // A refused pull-down keeps its spinner a moment, so the pull is seen to have been taken.
    mRefreshAsked = std::numeric_limits<double>::quiet_NaN();
    later(kErrorHoldSeconds, [this, error] { onQueryBusArrivalError(error); });
    return;
  }
  hideBusy();
  // The stored status is what resumeFromSleep() looks for: an entry marked this way is asked for
  // again at once, even if older arrivals are still in it.
  if (!originCode().empty()) arrivalEntry().status = std::string(API::BUS_ARRIVAL_ERROR);
}

void BusRouteScreen::resumeFromSleep() {
  mRedrawRequired = true;
  const std::string code = originCode();
  if (code.empty()) return;
  // Looked up with find(), so that asking does not create an entry. A stop without one has to stay
  // recognisable as not yet loaded.
  const records::ArrivalInfo& arrivals = API::instance().BUS_ARRIVAL_INFO;
  auto entry = arrivals.find(code);
  if (entry == arrivals.end() || entry->second.status == API::BUS_ARRIVAL_ERROR) {
    flagForUpdate(0);
    return;
  }
  const records::ServiceArrival* record = entry->second.service(data().SVC_NUM);
  if (!record) {
    flagForUpdate(0);
    return;
  }
  // A record without a time stamp counts as stale. With a stamp, one 150,000 ms old exceeds the
  // 120,000 ms limit and is refreshed, while one 90,000 ms old is kept. A service marked as not
  // operating is left alone whatever its age.
  const double stamp = record->TimeStamp.value_or(std::numeric_limits<double>::quiet_NaN());
  if (record->Status.value_or("") != "Not Operating" &&
      (std::isnan(stamp) || nowMs() - stamp > kStaleRecordMs))
    flagForUpdate(1);
}

void BusRouteScreen::getBusFrequency(const std::string& service, int direction) {
  // drawFrequency() calls this while drawing, so several redraws can pass before the reply
  // arrives. The flag keeps them from starting the same query again.
  if (mFrequencyLookup) return;
  mFrequencyLookup = true;
  // The column name comes from the fixed list of the bus stop screen, never from outside.
  const std::string statement =
      std::string("SELECT SI_SVC_NUM, SI_SVC_DIR, ") +
      BusStopScreen::frequencyColumn(BusStopScreen::singaporeTimeOfDay(nowMs())) +
      " AS SVC_FREQ FROM BUS_SERVICES WHERE SI_SVC_NUM = ?1 AND SI_SVC_DIR = ?2";
  SQL::instance().run(
      statement, json::array({service, direction}), mVisit.guard([this](const json& result) {
        // Cleared before the result is examined, so that an empty or malformed answer leaves the
        // next redraw free to ask again.
        mFrequencyLookup = false;
        auto r = result.find("result");
        if (r == result.end() || !r->is_object()) return;
        auto rows = r->find("data");
        if (rows == r->end() || !rows->is_array() || rows->empty() || !(*rows)[0].is_object())
          return;
        bus_freq = (*rows)[0];
        mRedrawRequired = true;
      }));
}

// ---------------------------------------------------------------------------------------
// Drawing

void BusRouteScreen::redraw() {
  // What the destination shows is found again by every redraw that draws it.
  if (!mDestination) mDestinationShown = {};
  renderList();
}

void BusRouteScreen::drawBus(const records::ArrivingBus& bus, double minutes, double slotX,
                             const display::Rectangle& rect, bool stale) {
  ArrivalScreen::drawBus(bus, minutes, slotX, rect, {slotX, rect.y, kSlotWidth, kRowHeight}, stale);
}

bool BusRouteScreen::drawOriginArrivals(const records::RouteStop& item,
                                        const display::Rectangle& rect) {
  // True tells renderRow() that there is no prediction to draw: it then flags an update and shows
  // hours or the headway. False covers a drawn bus as well as the dark row of a stop without an
  // entry or a service not in operation. The first stop reports true at once because its arrivals
  // are not refreshed.
  if (item.SR_ROUT_SEQ.value_or(0) == 1) return true;
  records::ArrivalInfo& arrivals = API::instance().BUS_ARRIVAL_INFO;
  auto entry = arrivals.find(item.SR_BS_CODE);
  if (entry == arrivals.end()) {
    drawRectangle(rect, kDarkRowColor);
    return false;
  }
  const std::string service = item.SR_SVC_NUM;
  const records::ServiceArrival* found = entry->second.service(service);
  // The stop has an entry but the service is not in it. This is also where a redraw ends up after
  // the record was erased further down.
  if (!found) return true;
  const records::ServiceArrival& record = *found;
  // A record without a status takes this branch too, since an empty optional differs from the
  // text.
  if (record.Status != "In Operation") {
    drawRectangle(rect, kDarkRowColor);
    std::shared_ptr<display::Texture> alert =
        Root::assets ? Root::assets->getTexture("ICON_ALERT") : nullptr;
    if (alert && alert->width() > 0) {
      const double width = 16;
      // The height follows from the picture's proportions, which is why a width above zero is
      // required first. The icon is centred in the rightmost slot, where a single bus would stand.
      const double height = width * alert->height() / alert->width();
      drawIcon(alert, rect.right() - kSlotWidth + (kSlotWidth - width) / 2,
               rect.y + (kRowHeight - height) / 2, width, kSubtitleColor);
    }
    return false;
  }

  // The time is read once, so that both buses and the staleness test are measured against the same
  // moment.
  const double now = frameNow();
  const records::ArrivingBus* next = record.NextBus ? &*record.NextBus : nullptr;
  const records::ArrivingBus* subsequent = record.SubsequentBus ? &*record.SubsequentBus : nullptr;
  // An absent bus counts as 0 minutes, while NaN is kept for a bus whose time cannot be worked
  // out. The drawing below therefore tests the pointer as well as the minutes.
  const double m1 = next ? ArrivalTime::minutesToArrival(record, *next, now) : 0;
  const double m2 = subsequent ? ArrivalTime::minutesToArrival(record, *subsequent, now) : 0;
  // A reply without a usable time for the next bus says nothing about it: the headway shows.
  if (std::isnan(m1)) return true;
  const bool secondShown = subsequent && !std::isnan(m2) && m2 > 0;
  const bool old = stale(record, now);

  if (next && m1 >= kPassedMinutes) {
    const std::uint32_t color = loadColor(*next);
    drawRectangle(rect, color);
    mRowFill = color;
    // With two buses the next one moves a slot to the left; alone it takes the rightmost. For a
    // right edge at 320 and slots of, say, 30 points, that is x = 260 or x = 290.
    drawBus(*next, m1, rect.right() - kSlotWidth * (secondShown ? 2 : 1), rect, old);
  }
  if (secondShown) {
    // The row takes the colour of the bus that comes first. The second bus's load fills it only
    // when the next one has gone by, and mRowFill follows so that the texts stay readable on it.
    if (m1 < kPassedMinutes) {
      drawRectangle(rect, loadColor(*subsequent));
      mRowFill = loadColor(*subsequent);
    }
    drawBus(*subsequent, m2, rect.right() - kSlotWidth, rect, old);
  }
  if (m1 < kPassedMinutes && (std::isnan(m2) || m2 < kPassedMinutes)) {
    // Both buses have gone by: the record says nothing any more.
    entry->second.services.erase(service);
    return true;
  }
  return false;
}

bool BusRouteScreen::drawOriginHours(const records::RouteStop& item, const display::Rectangle& rect,
                                     bool lacksPrediction) {
  API& api = API::instance();
  const json* hours = api.serviceHoursOf(item);
  const ServiceDay day = api.serviceDayNow();
  const std::string service = item.SR_SVC_NUM;
  const records::ArrivalInfo& arrivals = api.BUS_ARRIVAL_INFO;
  auto entry = arrivals.find(item.SR_BS_CODE);
  const records::StopArrivals* stopEntry = entry != arrivals.end() ? &entry->second : nullptr;
  // Looked up afresh because drawOriginArrivals(), which renderRow() calls first, may just have
  // erased the record.
  const records::ServiceArrival* record = stopEntry ? stopEntry->service(service) : nullptr;
  const bool running = record && record->Status == "In Operation";

  std::optional<std::string> note;
  std::optional<std::string> hoursText;
  // Service hours take the place of minutes when there is no prediction or the service is not
  // running. A running service with a prediction can get the last-bus note instead, so hours and
  // that note do not appear together.
  if (hours && (lacksPrediction || (record && !running))) hoursText = day.withoutEstimate(*hours);
  if (hours && running && !lacksPrediction) note = day.lastBusSoon(*hours);
  if (!record && noLiveTimes(stopEntry, service)) note = "No live times";
  // The alert comes last because it is combined with the note found so far. Chosen earlier, it
  // would be overwritten by the other texts.
  if (const ArrivalAlerts::Alert* alert = ArrivalAlerts::instance().find(item.SR_BS_CODE, service))
    note = ArrivalAlerts::withNote(note, *alert);
  if (hoursText) drawHours(*hoursText, rect);
  if (note) {
    // The note ends 4 points left of the two bus slots, so it does not run under the minutes.
    const double right = rect.right() - 2 * kSlotWidth - 4;
    drawRowNote(*note, {right - 120, rect.y + 6, 120, STYLES::FONTSIZE_TINY});
  }
  // renderRow() leaves out the headway when hours were drawn, since both would otherwise be
  // written into the same row.
  return hoursText.has_value();
}

void BusRouteScreen::drawFrequency(const records::RouteStop& item, const display::Rectangle& rect) {
  const std::string service = item.SR_SVC_NUM;
  const int direction = item.SR_SVC_DIR.value_or(1);
  // bus_freq holds a single row, so its number and direction are compared before it is used. On a
  // mismatch nothing is drawn this time: the lookup starts, its reply asks for a redraw, and that
  // one finds the row.
  if (!bus_freq || row_fields::text(*bus_freq, "SI_SVC_NUM") != service ||
      intOf(*bus_freq, "SI_SVC_DIR", -1) != direction) {
    getBusFrequency(service, direction);
    return;
  }
  const std::string text = row_fields::text(*bus_freq, "SVC_FREQ");
  drawHeadway(text, rect);
}

void BusRouteScreen::drawDestination(const records::RouteStop& item,
                                     const display::Rectangle& rect) {
  DestinationShown shown;
  drawRectangle(rect, STYLES::operatorColor(item.SVC_OP.value_or("")));
  // Noted for renderRow(), which picks a text colour that reads on this fill.
  mRowFill = STYLES::operatorColor(item.SVC_OP.value_or(""));

  const double distance =
      mOrigin ? routeDistance(realOf(mListData[*mOrigin].SR_DISTANCE), realOf(item.SR_DISTANCE))
              : std::numeric_limits<double>::quiet_NaN();
  // Without a distance there is no band to take a fare from: the panel stays away.
  if (!std::isnan(distance)) {
    const double panelX = rect.right() - kFarePanelWidth;
    drawRectangle({panelX, rect.y, kSlotWidth, kRowHeight}, kPanelColor, 0.2);
    drawRectangle({panelX + kSlotWidth, rect.y, kSlotWidth, kRowHeight}, kPanelColor, 0.2);
    shown.distance = kilometres(distance);
    drawFitted(shown.distance, {panelX + 2, rect.y + 12, kFarePanelWidth - 4, 20},
               STYLES::FONTSIZE_TINY, kWhite, display::HAlign::kCenter);
    // The fares in force on the day of travel; where that day's tables price no such ride,
    // the distance stands alone.
    API& api = API::instance();
    // The payment kind comes from mShowCashFare, which a tap on the panel of the chosen
    // destination switches. The fare is worked out again at each drawing, so a redraw is enough to
    // show the change.
    const std::optional<int> fare = api.dayFares().busFare(
        api.travelDay(), data().SVC_CAT.value_or(""), distance, mShowCashFare);
    if (fare) {
      shown.fare = dollars(*fare);
      shown.payment = mShowCashFare ? "CASH" : "CARD";
      drawFitted(shown.fare, {panelX + 2, rect.y + 44, kFarePanelWidth - 4, 20},
                 STYLES::FONTSIZE_TINY, kWhite, display::HAlign::kCenter);
      drawFitted(shown.payment, {panelX + 2, rect.y + 64, kFarePanelWidth - 4, 20},
                 STYLES::FONTSIZE_TINY, kWhite, display::HAlign::kCenter);
    }
  }

  if (!setting("HIDE_RAIN")) {
    if (std::optional<records::Stop> stop = API::instance().getBusStopInfo(item.SR_BS_CODE)) {
      // A stop without coordinates passes NaN rather than 0, which would be a real place on the
      // map.
      if (API::instance().getRain(stop->LATITUDE.value_or(std::nan("")),
                                  stop->LONGITUDE.value_or(std::nan("")))) {
        std::shared_ptr<display::Texture> rain =
            Root::assets ? Root::assets->getTexture("ICON_RAIN") : nullptr;
        if (rain && rain->width() > 0) {
          const double width = 16;
          const double height = width * rain->height() / rain->width();
          // Kept soft as before where it still stands out at 3:1 from the row.
          const std::uint32_t fill = mRowFill.value_or(STYLES::ITEM_BACKGROUND_COLOR_ALT);
          const std::uint32_t color = contrast::textColorOn(fill);
          // Horizontally the icon fits exactly beside the 12-point mark: its right edge is at 22 -
          // 6 = 16, where the mark begins, and its left edge at 16 - 16 = 0.
          drawIcon(rain, kCircleCentreX - 6 - width, rect.bottom() - 4 - height, width, color,
                   contrast::readableAlpha(color, fill, 0.6, contrast::kLargeTextRatio));
        }
        // Rain is recorded even when the picture could not be drawn, so mDestinationShown reflects
        // the forecast data and not the loaded textures.
        shown.rain = true;
      }
    }
  }
  mDestinationShown = std::move(shown);
}

void BusRouteScreen::drawRouteLine(int index, const display::Rectangle& rect) {
  // A line needs two different ends. With origin and destination on the same row, the first test
  // below would otherwise draw a piece leading up from the boarding stop.
  if (!mOrigin || !mDestination || *mOrigin == *mDestination) return;
  const auto i = static_cast<std::size_t>(index);
  if (i == *mDestination) {
    // The pieces run slightly under the marks so that no gap shows. With rows of 88 points and a
    // round mark, the centre is at 44: a 12-point mark spans 38 to 50, and the pieces stop at 39
    // and resume at 49. The origin's 30-point mark ends at 59, so its line starts at 57.
    drawRectangle({kLineX, rect.y, kLineWidth, 39}, kWhite);
  } else if (i == *mOrigin) {
    drawRectangle({kLineX, rect.y + 57, kLineWidth, kRowHeight - 57}, kWhite);
  } else if (i > *mOrigin && i < *mDestination) {
    drawRectangle({kLineX, rect.y, kLineWidth, 39}, kWhite);
    drawRectangle({kLineX, rect.y + 49, kLineWidth, 39}, kWhite);
  }
}

void BusRouteScreen::drawArrow(const display::Rectangle& rect) {
  std::shared_ptr<display::Texture> arrow =
      Root::assets ? Root::assets->getTexture("ICON_DOWN") : nullptr;
  if (!arrow || arrow->width() <= 0 || !mRowLayer) return;
  const double width = 12;
  const double height = width * arrow->height() / arrow->width();
  mArrowScratch->setTexture(arrow);
  mArrowScratch->setQuadSize(width, height);
  mArrowScratch->setColor(kRowArrowColor);
  // Turned by 3π/2 about its centre: the arrow points right.
  const display::Matrix turn{0, -1, 1, 0, 0, 0};
  // After the quarter turn the picture's height lies horizontally, so half the height, not half
  // the width, keeps the arrow's tip 8 points from the edge.
  const double centreX = rect.right() - 8 - height / 2;
  const double centreY = rect.y + kRowHeight / 2;
  // The order matters: the picture is first centred on the zero point, then turned, then moved to
  // its place. Turned before centring, it would swing about its corner and land beside the target.
  mRowLayer->addQuad(*mArrowScratch, display::Matrix::translation(-width / 2, -height / 2)
                                         .then(turn)
                                         .then(display::Matrix::translation(centreX, centreY)));
  // The texture is given back so that the scratch image does not keep hold of it between rows.
  mArrowScratch->setTexture(nullptr);
}

json BusRouteScreen::dumpRow(int index) const {
  return mListData[static_cast<std::size_t>(index)].toRow();
}

void BusRouteScreen::renderRow(int index, const display::Rectangle& rect) {
  // The list is indexed without a bounds check, so callers must pass an existing row.
  const records::RouteStop& item = mListData[static_cast<std::size_t>(index)];
  const double width = Application::STAGE_WIDTH;
  const auto i = static_cast<std::size_t>(index);
  const std::optional<int> sequence = dataSequence();
  // True from the boarding stop to the end of the route. Without a boarding sequence no row counts
  // as reached, so the rows get no circle and their texts start further left.
  const bool reached = sequence && item.SR_ROUT_SEQ.value_or(0) >= *sequence;
  const bool isOrigin = mOrigin && *mOrigin == i;
  const bool isDestination = mDestination && *mDestination == i;

  drawItemBackground(index, rect);
  // The colour of the row drawn before would otherwise carry over and decide this row's text
  // colour.
  mRowFill.reset();
  drawRectangle({rect.x, rect.y, 2, kRowHeight}, STYLES::operatorBoxColor(item.SVC_OP.value_or("")),
                0.8);

  bool lacksPrediction = false;
  bool hoursShown = false;
  // The origin is tested first, so a row that is both origin and destination shows arrivals and
  // not a fare for a ride of no distance.
  if (isOrigin) {
    lacksPrediction = drawOriginArrivals(item, rect);
    hoursShown = drawOriginHours(item, rect, lacksPrediction);
  } else if (isDestination) {
    drawDestination(item, rect);
  }
  // The update is flagged for each missing prediction, but the headway fills in only when no
  // service hours were written.
  if (lacksPrediction) {
    flagForUpdate();
    if (!hoursShown) drawFrequency(item, rect);
  }
  if (isOrigin && Bookmarks::instance().hasBusService(item.SR_SVC_NUM, item.SR_SVC_DIR.value_or(0),
                                                      item.SR_BS_CODE)) {
    drawIcon("ICON_BOOKMARK", rect.x, rect.y, 12, kWhite);
  }

  // Until the stop's record is available, the strip, arrivals and line are still drawn, while
  // circle, texts and arrow wait for a later redraw.
  std::optional<records::Stop> stop = API::instance().getBusStopInfo(item.SR_BS_CODE);
  const double middle = rect.y + kRowHeight / 2;
  if (reached && stop) {
    const double circle = isOrigin ? 30 : 12;
    std::shared_ptr<display::Texture> texture =
        Root::assets ? Root::assets->getTexture("ICON_CIRCLE") : nullptr;
    if (texture && texture->width() > 0) {
      const double height = circle * texture->height() / texture->width();
      drawIcon(texture, kCircleCentreX - circle / 2, middle - height / 2, circle, kWhite);
    }
  }
  drawRouteLine(index, rect);

  if (stop) {
    const double x = rect.x + (reached ? kReachedTextX : kUnreachedTextX);
    // Code, name and road, each in a box of its line's height: 6 + 20, 26 + 36, 62 + 20.
    const double textWidth = width - 108;
    // On a row filled with a load's or the operator's colour the texts take the colour that
    // reads on it, whole; elsewhere the code and road are dimmed as far as they still read on
    // the lighter of the rows' colours.
    // Only the stops behind a boarding stop are dimmed: a route without one (from search)
    // has nothing behind the rider, and its rows are not disabled.
    const bool behind = sequence && !reached;
    const std::uint32_t color = mRowFill ? contrast::textColorOn(*mRowFill) : kWhite;
    const auto alpha = [&](double wanted, double needed) {
      return mRowFill ? 1.0
                      : contrast::readableAlpha(kWhite, STYLES::ITEM_BACKGROUND_COLOR_ALT, wanted,
                                                needed);
    };
    drawLine(stop->BS_CODE, {x, rect.y + 6, textWidth, STYLES::FONTSIZE_TINY},
             STYLES::FONTSIZE_TINY, color, alpha(behind ? 0.5 : 0.75, contrast::kTextRatio));
    drawLine(stop->BS_NAME.value_or(""), {x, rect.y + 26, textWidth, STYLES::FONTSIZE_NORMAL},
             STYLES::FONTSIZE_NORMAL, color,
             alpha(behind ? 0.667 : 1.0, contrast::kLargeTextRatio));
    drawLine(stop->BS_ROAD.value_or(""), {x, rect.y + 62, textWidth, STYLES::FONTSIZE_TINY},
             STYLES::FONTSIZE_TINY, color, alpha(behind ? 0.4 : 0.7, contrast::kTextRatio));
    if (mDrawsArrows) drawArrow(rect);
  }
}

// ---------------------------------------------------------------------------------------
// Gestures

bool BusRouteScreen::onGestureTapItem(int itemIndex, double tapX, double tapY) {
  (void)tapY;
  if (!rowExists(itemIndex)) return false;
  const auto i = static_cast<std::size_t>(itemIndex);
  // The row is copied, so it stays valid whatever a screen change below does to the list.
  const records::RouteStop row = mListData[i];
  const records::StopService& record = data();

  // Without a boarding stop there is no ride to plan, so a tap opens the stop itself, provided its
  // record can be found.
  if (!dataSequence()) {
    if (!API::instance().getBusStopInfo(row.SR_BS_CODE)) return false;
    Application::instance().setScreen(BusStopScreen::screenClass(), TRANSIT_SLIDE_FROM_RIGHT,
                                      {.DATA = records::Stop{.BS_CODE = row.SR_BS_CODE}});
    return true;
  }

  if (mOrigin && *mOrigin == i) {
    Bookmarks& bookmarks = Bookmarks::instance();
    const std::string service = record.SVC_NUM;
    // The fallback of 0 matches the one in renderRow() and in the loop below. Bookmarks are found
    // by service, direction and stop together, so a different fallback in one place would miss the
    // entry.
    const int direction = record.SVC_DIR.value_or(0);
    const std::string code = originCode();
    if (bookmarks.hasBusService(service, direction, code)) {
      bookmarks.removeBusService(service, direction, code);
      bool anyLeft = false;
      // The removal above has already taken place, so the service just removed does not count as
      // one that is left.
      if (std::optional<API::StopServices> services = API::GetBusRoutesAtBusStop(code)) {
        for (const records::StopService& other : *services) {
          if (bookmarks.hasBusService(other.SVC_NUM, other.SVC_DIR.value_or(0), code)) {
            anyLeft = true;
            break;
          }
        }
      }
      if (!anyLeft) bookmarks.removeBusStop(code);
      AppExtension::getInstance().toast("Bookmark removed");
    } else {
      bookmarks.addBusService(record);
      bookmarks.addBusStop(code);
      AppExtension::getInstance().toast("Bookmark added");
    }
    mRedrawRequired = true;
    return true;
  }

  // There is no origin while the route is loading, or when the boarding sequence is not among the
  // rows, and then nothing can be compared with it.
  if (!mOrigin) return false;
  const int originSequence = mListData[*mOrigin].SR_ROUT_SEQ.value_or(0);
  if (row.SR_ROUT_SEQ.value_or(0) >= originSequence) {
    // A tap on another row makes it the destination. A second tap on that row switches card and
    // cash in its right 60 points, from x = 260 on a 320-point stage, and clears the destination
    // elsewhere.
    if (!mDestination || *mDestination != i) {
      mDestination = i;
    } else if (tapX >= Application::STAGE_WIDTH - kFarePanelWidth) {
      mShowCashFare = !mShowCashFare;
    } else {
      mDestination.reset();
    }
    mRedrawRequired = true;
    return true;
  }
  // A stop before the origin cannot be a destination, so the tap brings the boarding stop back
  // into view.
  scrollToOrigin(true);
  return true;
}

bool BusRouteScreen::onGestureTapAndHold(int itemIndex) {
  // Only the boarding stop's row carries arrivals: its hold steps the service's alert there.
  if (!mOrigin || itemIndex < 0 || static_cast<std::size_t>(itemIndex) != *mOrigin) return false;
  const std::string number = data().SVC_NUM;
  const std::string code = originCode();
  if (number.empty() || code.empty()) return false;
  mHoldEndsTouch = true;
  ArrivalAlerts::instance().cycle(code, number);
  mRedrawRequired = true;
  return true;
}

bool BusRouteScreen::onGestureSwipeRight() {
  showHeader();
  setScrollY(kHeaderHeight);
  Application& app = Application::instance();
  const ScreenClass* history = params.history();
  // The way back is chosen in order: the screen the rider came from, the boarding stop's screen,
  // and the search when the route was opened without a stop. The history pointer and the class it
  // points to can both be empty, so both are tested.
  if (history && *history) {
    app.setScreen(*history, TRANSIT_SLIDE_FROM_LEFT);
  } else if (data().BS_CODE) {
    app.setScreen(BusStopScreen::screenClass(), TRANSIT_SLIDE_FROM_LEFT,
                  {.DATA = records::Stop{.BS_CODE = originCode()}});
  } else {
    app.setScreen(SearchScreen::screenClass(), TRANSIT_SLIDE_FROM_LEFT);
  }
  return true;
}

bool BusRouteScreen::onGestureSwipeLeft() {
  return false;
}

void BusRouteScreen::onMapsButton() {
  if (!mapsButton) return;
  const records::StopService& record = data();
  std::string start = record.SVC_BS_CODE_ST.value_or("");
  std::string end = record.SVC_BS_CODE_END.value_or("");
  // The chosen ride narrows the route's own ends: boarding stop and destination replace them where
  // they are set. A tap before the rows are loaded therefore shows the whole route.
  if (mOrigin) start = mListData[*mOrigin].SR_BS_CODE;
  if (mDestination) end = mListData[*mDestination].SR_BS_CODE;
  // Service and direction are joined into one key: service 14 in direction 2 becomes "14-2".
  const std::string route = record.SVC_NUM + "-" + std::to_string(record.SVC_DIR.value_or(1));
  API& api = API::instance();
  // Changed before the map is asked for, so that the callback's picture comes last even if it is
  // called straight away.
  setMapsPicture("ICON_NO");
  Maps::showRoute(route, api.getBusStopInfo(start), api.getBusStopInfo(end),
                  mVisit.guardScreen([this] { setMapsPicture("ICON_MAP"); }));
}

void BusRouteScreen::setMapsPicture(std::string_view textureName) {
  if (!mapsButton) return;
  if (Root::assets) {
    // If the texture is not loaded, the old picture stays and the sizes below are still applied.
    if (auto texture = Root::assets->getTexture(textureName)) mapsButton->setTexture(texture);
  }
  // The picture 16 points wide, centred in a touch area of 30 × 48 points.
  mapsButton->setImageWidth(16);
  mapsButton->setWidth(30);
  mapsButton->setHeight(kHeaderHeight);
}
