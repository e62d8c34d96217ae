// The rail station screen, in sections:
//   Display parts   the header with its two buttons, the pull-down hint, the cover, the map
//   Life cycle      restart, exit, the station query
//   The map         opening it at a station, closing it, Back
//   Lists           by name, by lines
//   Rows            the name and one box per code
//   Gestures        tap, hold, pull-down, swipes

#include "screens/MRTScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "Application.h"
#include "Root.h"
#include "STYLES.h"
#include "core/AppSettings.h"
#include "core/Bookmarks.h"
#include "core/SQL.h"
#include "core/ai/MRTLines.h"
#include "display/ImageButton.h"
#include "display/MRTLineNames.h"
#include "display/MRTMap.h"
#include "platform/display/event.h"
#include "platform/display/image.h"
#include "platform/display/input_events.h"
#include "platform/display/quad.h"
#include "platform/display/sprite.h"
#include "platform/display/stage.h"
#include "platform/display/text_field.h"
#include "platform/display/tween.h"
#include "platform/runtime/runtime.h"
#include "screens/BookmarksScreen.h"
#include "screens/NearByListScreen.h"
#include "screens/RowFields.h"
#include "screens/ScreenParts.h"
#include "screens/ScreenStyles.h"
#include "screens/SearchScreen.h"
#include "screens/SettingsScreen.h"
#include "screens/TripScreen.h"
#include "utils/AssetManager.h"
#include "utils/Contrast.h"

namespace display = platform::display;
using nlohmann::json;

namespace {

using namespace row_fields;
using namespace screen_parts;
using namespace screen_styles;

// Shows the rail stations as a list, by name or grouped by line, and lays the shared rail map over
// or beside it. One query fills stationList; updateList() turns that into mListData, which
// drawing, taps and scrolling all read. mMapShown decides what the header's buttons and Back do,
// and it changes together with the list's touch listening. restart() and exit() frame a visit:
// station and return screen come in through params and are dropped on leaving, while the rows and
// the sort are kept.
constexpr const char* kAllStations =
    "SELECT STN_CODE, STN_NAME FROM MRT_STATIONS WHERE STN_CODE IS NOT NULL AND STN_CODE <> ''";

constexpr const char* kByNamePull = "Pull down to sort by MRT lines...";
constexpr const char* kByNameRelease = "Release to sort by MRT lines...";
constexpr const char* kByLinesPull = "Pull down to sort by station names...";
constexpr const char* kByLinesRelease = "Release to sort by station names...";

// The single codes of a full station code ("NS1/EW24"), without empty parts.
std::vector<std::string> splitCodes(const std::string& full) {
  // Empty parts are dropped, so "NS1//EW24" gives two codes and an empty string gives none.
  // Callers can take the first two letters of each code without testing it, but must still check
  // for an empty list before using front().
  std::vector<std::string> codes = mrt_lines::split(full, '/');
  std::erase(codes, std::string());
  return codes;
}

// The whole number after a code's two-letter prefix; 0 when there is none.
int sequenceOf(const std::string& code) {
  // "EW24" gives 24, while "CG" and "NS3A" both give 0, because one character that is not a digit
  // rejects the whole number. The limit is tested after each digit, so value is at most 1,000,000
  // before the next multiplication and cannot overflow an int.
  if (code.size() <= 2) return 0;
  int value = 0;
  for (std::size_t i = 2; i < code.size(); ++i) {
    const char c = code[i];
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    if (value > 1'000'000) return 0;
  }
  return value;
}

}  // namespace

const ScreenClass& MRTScreen::screenClass() {
  static const ScreenClass kClass = ScreenClass::of<MRTScreen>("screens::MRTScreen");
  return kClass;
}

MRTScreen::MRTScreen() = default;

MRTScreen::~MRTScreen() {
  // The map outlives the screen.
  if (mMRTMap) mMRTMap->onTrip = nullptr;
  // The screen may be destroyed after the runtime has been taken down, so installed() is asked
  // before current(). The stage keeps listeners under this pointer and must not call into a dead
  // screen.
  if (!platform::Runtime::installed()) return;
  const platform::Services& services = platform::Runtime::current();
  if (services.stage) services.stage->removeEventListeners(this);
}

// ---------------------------------------------------------------------------------------
// Display parts

void MRTScreen::createScreen() {
  // The base call has to come first: the lines below add children to mBackgroundLayer and mHeader,
  // which this method does not create.
  AppScreen::createScreen();
  const double width = Application::STAGE_WIDTH;
  const double height = Application::STAGE_HEIGHT;

  // Above row 0, scrolling with the content: the pull-down text and arrow.
  mPullDownMessage = kByNamePull;
  mPullDownReleaseMessage = kByNameRelease;
  mPullDownText = label(width, STYLES::FONTSIZE_TINY, mPullDownMessage, STYLES::FONTSIZE_TINY,
                        STYLES::kSecondaryTextColor, display::HAlign::kCenter);
  // The box is FONTSIZE_TINY high, so its lower edge ends 24 points above row 0, just over the
  // arrow placed at -20. Both stay out of sight until the content is pulled down.
  mPullDownText->setY(-(STYLES::FONTSIZE_TINY + 24));
  mBackgroundLayer->addChild(mPullDownText);
  mPullDownArrow = screen_parts::pullDownArrow();
  mPullDownArrow->setPosition(width / 2, -20);
  mBackgroundLayer->addChild(mPullDownArrow);

  // The header: rail mark, title, the bar's button, settings or close.
  mHeaderIcon = screen_parts::headerIcon("ICON_MRT", STYLES::kMainTextColor);
  mHeader->addChild(mHeaderIcon);
  // 36 points on the left are kept for the rail mark and 30 on the right for the settings button:
  // on a stage 320 wide the title gets 254. stageResized() repeats this sum, so the two must
  // change together.
  mHeaderTitleText = label(width - 36 - 30, kHeaderHeight, "MRT/LRT", STYLES::FONTSIZE_NORMAL,
                           STYLES::kMainTextColor, display::HAlign::kLeft);
  mHeaderTitleText->setX(36);
  mHeader->addChild(mHeaderTitleText);

  mHeaderButton = screen_parts::headerBarButton(width, [this] { onHeaderPressed(); });
  mHeaderButton->setName("header button");
  mHeader->addChild(mHeaderButton);
  // Added after the bar's button and therefore in front of it; otherwise the wide button would
  // take the taps meant for this one.
  settingsButton = screen_parts::settingsButton(width, [this] { onSettingsPressed(); });
  mHeader->addChild(settingsButton);

  mCover = screen_parts::cover(width, height);
  addChild(mCover);

  // The content starts one header height down, so that row 0 is not covered by the header.
  mScrollY = kHeaderHeight;

  // The one rail map, under the header so that the header's buttons stay above it.
  mMRTMap = MRTMap::sharedInstance();
  // The map is a shared object and may arrive in any state, so it is hidden to agree with
  // mMapShown, which starts false.
  mMRTMap->hide();
  mMRTMap->setY(kHeaderHeight);
  addChildAt(mMRTMap, childIndex(mHeader.get()));
  // The callback holds a bare this pointer, which is why the destructor clears it. The screen test
  // drops a journey reported while another screen is shown, which would otherwise pull the rider
  // away from it.
  mMRTMap->onTrip = [this](const std::string& start, const std::string& end) {
    if (Application::instance().getScreen() == this) openTrip(start, end);
  };

  // Read once for the screen's whole life: a list read while the rider is elsewhere is kept.
  SQL::instance().run(kAllStations,
                      mVisit.guardScreen([this](const json& result) { onStations(result); }));
}

void MRTScreen::stageResized() {
  const double width = Application::STAGE_WIDTH;
  const double height = Application::STAGE_HEIGHT;
  // Only the width follows the stage. The height is read back from the label, so the layout that
  // showLineHeading() left the title in survives a resize.
  mHeaderTitleText->setBoxSize(width - 36 - 30, mHeaderTitleText->boxHeight());
  // Null until showLineHeading() first has a line to name.
  if (mHeaderSubtitleText) mHeaderSubtitleText->setBoxSize(width - 36 - 30, STYLES::FONTSIZE_TINY);
  mHeaderButton->setWidth(width);
  settingsButton->setX(screen_parts::settingsButtonX(width));
  mPullDownText->setBoxSize(width, STYLES::FONTSIZE_TINY);
  if (mPullDownArrow) mPullDownArrow->setX(width / 2);
  // mCover is held by a more general type, and only a Quad can be given a new size. The cast also
  // yields null when there is no cover, so no separate test is needed.
  if (auto cover = std::dynamic_pointer_cast<display::Quad>(mCover)) {
    cover->setQuadSize(width, height);
  }
  if (mMRTMap) mMRTMap->stageResized();
  AppScreen::stageResized();
}

// ---------------------------------------------------------------------------------------
// Life cycle

void MRTScreen::restart() {
  // The visit must begin before anything is guarded or scheduled through mVisit, since exit() ends
  // exactly that visit.
  mVisit.begin();
  // Touches are switched on before the map may open below, because showMapKeepingJourney()
  // switches them off again. In the other order the list would react underneath the map.
  listenForTouches();
  platform::Runtime::stage().addEventListener(
      display::event_type::kKeyDown, this,
      mVisit.guard([this](display::Event& event) { onKey(event); }));
  // A station named in DATA wins over a return from a trip: it starts a new journey, while the
  // other branch shows the journey the map still holds.
  if (std::optional<std::string> code = chosenStation()) {
    openMapAt(*code);
  } else if (mLeftForTrip) {
    // exit() cleared HISTORY when the trip opened. Putting it back keeps the chain whole: Nearby
    // opens the map, the map opens a trip, Back returns to the map, and closing the map still
    // leads to Nearby.
    if (mHistoryBeforeTrip) params.HISTORY = mHistoryBeforeTrip;
    showMapKeepingJourney();
  }
  // Cleared on every restart, so a return from a trip counts once and a later plain visit shows
  // the list.
  mLeftForTrip = false;
  updateList();
  showHeaderWithWholeRows();
  clampScroll(false);
  setScrollX(0);
  mRedrawRequired = true;
}

void MRTScreen::exit() {
  mVisit.end();
  // Ending the visit has already cancelled the delayed call, so its id is stale. Clearing it keeps
  // leaveMapMode() below from removing it a second time.
  mRelisten = display::kNoAnimation;
  stopListeningForTouches();
  platform::Runtime::stage().removeEventListener(display::event_type::kKeyDown, this);
  // Whatever took the rider away, the map stops listening and moving with the screen.
  if (mMapShown) leaveMapMode();
  // Without this, the next visit would find the old station in DATA and open the map again. Code
  // that leaves through setScreen() therefore copies HISTORY first.
  params.HISTORY.reset();
  params.DATA.reset();
}

// Takes the query's answer, which may come before, during or after a visit. The order inside
// matters: sort the rows, copy them to JSON for the map, and only then move them into stationList,
// since the move empties the local vector.
void MRTScreen::onStations(const json& result) {
  std::vector<Row> rows;
  json stations = json::array();
  for (const json& row : rowsOf(result)) {
    if (!row.is_object()) continue;
    const records::Station station = records::Station::fromRow(row);
    rows.push_back({.STN_CODE = station.STN_CODE, .STN_NAME = station.STN_NAME});
  }
  // A station without a name sorts as an empty string and so comes first. Equal names keep the
  // order of the query.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return a.STN_NAME.value_or("") < b.STN_NAME.value_or("");
  });
  for (const Row& row : rows) {
    stations.push_back(
        records::Station{.STN_CODE = row.STN_CODE, .STN_NAME = row.STN_NAME}.toRow());
  }
  stationList = std::move(rows);
  // Tells "read, but empty" from "not read yet", so that updateList() does not build and keep line
  // groups from a list that is still missing.
  mStationsRead = true;
  // Back to the by-name list even if the rider had already pulled down to change the sort, and any
  // groups from an earlier list are dropped with it.
  mSortByLines = false;
  stations_by_lines.reset();
  mListData = stationList;
  setPullDownTexts();
  mRedrawRequired = true;
  // The map must know its stations before openMapAt() below gives it a start station.
  mMRTMap->init(stations);
  // The answer is accepted even after the rider has left; the rows are kept, but the map must not
  // open behind another screen.
  if (Application::instance().getScreen() != this) return;
  // restart() may already have opened the map for this station while the list was still empty.
  // Doing it again now lets the list scroll to its row and sets the start station on the filled
  // map.
  if (std::optional<std::string> code = chosenStation()) openMapAt(*code);
}

// Empty when DATA is missing, holds something other than a station, or has no code. The code is
// returned as a copy, so it stays valid after exit() clears the parameters.
std::optional<std::string> MRTScreen::chosenStation() const {
  const auto* station = params.data<records::Station>();
  if (!station || station->STN_CODE.empty()) return std::nullopt;
  std::string code = station->STN_CODE;
  return code;
}

// ---------------------------------------------------------------------------------------
// The map

void MRTScreen::openMapAt(const std::string& code) {
  const std::vector<std::string> codes = splitCodes(code);
  // The list is moved to the station's row without animation before the map covers it, so the row
  // is there when the map closes. When no row matches, the scroll stays as it is and the map opens
  // all the same.
  if (!codes.empty()) {
    const std::string& first = codes.front();
    for (std::size_t i = 0; i < mListData.size(); ++i) {
      if (mListData[i].STN_CODE.find(first) != std::string::npos) {
        scrollToIndex(static_cast<int>(i), false);
        break;
      }
    }
  }
  showMap(code);
}

void MRTScreen::cancelRelisten() {
  // Needed when the map opens again before the delayed call from closeMap() has run: that call
  // would hand touches back to the list under the map.
  if (mRelisten == display::kNoAnimation) return;
  platform::Runtime::juggler().remove(mRelisten);
  mRelisten = display::kNoAnimation;
}

void MRTScreen::showMap(const std::string& code) {
  mMRTMap->setStartStation(code);
  showMapKeepingJourney();
}

void MRTScreen::showMapKeepingJourney() {
  cancelRelisten();
  mMRTMap->show();
  // Set before showLineHeading() and placeMap(), as both read it: the first then clears the line
  // name, the second decides where the map stands.
  mMapShown = true;
  if (!mMapBeside) stopListeningForTouches();
  // The list may have scrolled the header away, yet the close mark sits on it. Running tweens are
  // removed first, or they would carry the header off again after setY(0).
  platform::Runtime::juggler().removeTweens(mHeader.get());
  mHeader->setY(0);
  showLineHeading();
  // The settings button doubles as the close mark; onSettingsPressed() tells the two apart by
  // mMapShown. The width is set again because the texture has changed.
  settingsButton->setTexture(texture("ICON_NO"));
  settingsButton->setImageWidth(16);
  placeMap();
}

void MRTScreen::update(double dt) {
  AppScreen::update(dt);
  // Checked each frame, because the number of panes, the active pane and the other pane's screen
  // can all change without a call to this class. placeMap() returns early when nothing changed.
  placeMap();
}

void MRTScreen::placeMap() {
  Application& app = Application::instance();
  // The map goes beside the list only if there are two panes, this screen is the one shown, it has
  // the left pane, and the right pane is empty. Losing one of these moves the map back over the
  // list.
  const bool beside = mMapShown && Application::PANES == 2 && app.getScreen() == this &&
                      app.activePane() == 0 && !app.getPaneScreen();
  if (beside == mMapBeside) return;
  mMapBeside = beside;
  const double width = Application::STAGE_WIDTH;
  const double height = Application::STAGE_HEIGHT;
  mMRTMap->setBeside(beside);
  // The right pane begins one stage width along: with a width of 320 the map goes to x = 320, and
  // the clip below grows to 640 so that it is not cut off.
  mMRTMap->setX(beside ? width : 0);
  // The cover that hides the list's far side when it moves sideways would hide the map.
  if (mCover) mCover->setVisible(!beside);
  if (Application::PANES == 2) {
    setClipRect(display::Rectangle{0, 0, beside ? 2 * width : width, height});
  } else {
    setClipRect(std::nullopt);
  }
  // Beside the map the list stays usable; with the map over it, its touches go off. When the map
  // is hidden neither branch runs, and closeMap() decides when the touches return.
  if (beside) {
    listenForTouches();
  } else if (mMapShown) {
    stopListeningForTouches();
  }
  mRedrawRequired = true;
}

// Leaves the list's touches alone, because its callers differ: exit() wants them off, closeMap()
// brings them back a frame later. mMapShown has to be false before placeMap(), which then restores
// the cover, the clip and the map's position.
void MRTScreen::leaveMapMode() {
  cancelRelisten();
  settingsButton->setTexture(texture("ICON_GEAR"));
  settingsButton->setImageWidth(16);
  mMRTMap->hide();
  mMapShown = false;
  placeMap();
  // The line heading comes back with the list.
  mRedrawRequired = true;
}

void MRTScreen::closeMap() {
  leaveMapMode();
  // From the next frame on: the touch that pressed the button must not reach the list as
  // the end of a swipe.
  mRelisten = mVisit.delayCall(
      [this] {
        mRelisten = display::kNoAnimation;
        listenForTouches();
      },
      0);
  const ScreenClass* history = params.history();
  if (history && *history) {
    // Copied because history points into params, and leaving the screen runs exit(), which resets
    // HISTORY.
    const ScreenClass target = *history;
    Application::instance().setScreen(target, TRANSIT_NONE);
    return;
  }
  mRedrawRequired = true;
}

void MRTScreen::openTrip(const std::string& start, const std::string& end) {
  const ScreenClass* history = params.history();
  // Saved here because exit() clears it on the way to the trip; restart() puts it back. With no
  // HISTORY an empty class is stored, which tests as false there.
  mHistoryBeforeTrip = history ? *history : ScreenClass();
  mLeftForTrip = true;
  const records::Trip trip{
      .FROM = records::TripEnd{.CODE = start, .NAME = mMRTMap->stationName(start)},
      .TO = records::TripEnd{.CODE = end, .NAME = mMRTMap->stationName(end)}};
  Application::instance().setScreen(
      TripScreen::screenClass(), TRANSIT_SLIDE_FROM_RIGHT,
      ScreenParams{.DATA = trip, .HISTORY = MRTScreen::screenClass()});
}

void MRTScreen::onHeaderPressed() {
  if (mMapShown) {
    closeMap();
  } else {
    scrollToTop();
  }
}

void MRTScreen::onSettingsPressed() {
  if (mMapShown) {
    closeMap();
    return;
  }
  Application::instance().setScreen(SettingsScreen::screenClass(), TRANSIT_SLIDE_FROM_RIGHT,
                                    {.HISTORY = MRTScreen::screenClass()});
}

// Back closes the map as its close mark does; on the list it returns to HISTORY when there
// is one, and is otherwise left to the system, as on the other screens of the ring.
void MRTScreen::onKey(display::Event& event) {
  const auto* key = dynamic_cast<const display::KeyboardEvent*>(&event);
  if (!key || key->keyCode() != display::key_code::kBack) return;
  if (Application::instance().getScreen() != this) return;
  // An open overlay takes Back before the map or the list does, so one press closes one thing.
  if (Application::closeOverlay()) {
    event.preventDefault();
    event.stopImmediatePropagation();
    return;
  }
  if (mMapShown) {
    // preventDefault() keeps the system from also acting on Back, and stopImmediatePropagation()
    // keeps other listeners on the stage from handling the same press.
    event.preventDefault();
    event.stopImmediatePropagation();
    closeMap();
    return;
  }
  const ScreenClass* history = params.history();
  if (history && *history) {
    event.preventDefault();
    event.stopImmediatePropagation();
    const ScreenClass target = *history;
    Application::instance().setScreen(target, TRANSIT_SLIDE_FROM_LEFT);
  }
}

// ---------------------------------------------------------------------------------------
// Lists

void MRTScreen::setPullDownTexts() {
  // The texts name the sort that a release would switch to, not the current one, so they have to
  // be set again whenever mSortByLines changes.
  mPullDownMessage = mSortByLines ? kByLinesPull : kByNamePull;
  mPullDownReleaseMessage = mSortByLines ? kByLinesRelease : kByNameRelease;
  if (mPullDownText) mPullDownText->setText(mPullDownMessage);
}

void MRTScreen::updateList() {
  setPullDownTexts();
  if (!mSortByLines) {
    mListData = stationList;
  } else {
    // The groups are built once and kept. Before the stations have been read nothing is built, and
    // the by-line list is simply empty.
    if (!stations_by_lines && mStationsRead) stations_by_lines = groupByLines(stationList);
    mListData = stations_by_lines ? joinGroups(*stations_by_lines) : std::vector<Row>();
  }
  mRedrawRequired = true;
}

MRTScreen::Group MRTScreen::groupByLines(const std::vector<Row>& byName) {
  Group groups;
  // Each listed line gets a group up front, even if it stays empty. The lookup below then doubles
  // as the filter: a code whose prefix has no group adds no row.
  for (std::string_view prefix : LINE_ORDER) groups[std::string(prefix)];
  for (const Row& station : byName) {
    const std::vector<std::string> codes = splitCodes(station.STN_CODE);
    for (std::size_t i = 0; i < codes.size(); ++i) {
      auto group = groups.find(std::string_view(codes[i]).substr(0, 2));
      if (group == groups.end()) continue;
      // The code of this line goes first and the others follow in their order. "NS1/EW24" gives
      // "NS1/EW24" with number 1 under NS, and "EW24/NS1" with number 24 under EW.
      std::string full = codes[i];
      for (std::size_t j = 0; j < codes.size(); ++j) {
        if (j != i) full += "/" + codes[j];
      }
      group->second.push_back(
          {.STN_CODE = full, .STN_NAME = station.STN_NAME, .STN_SEQ = sequenceOf(codes[i])});
    }
  }
  for (auto& [prefix, rows] : groups) {
    // Codes without a usable number carry 0 and lead their line. Equal numbers stay in name order,
    // since the input is sorted by name and the sort is stable.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.STN_SEQ < b.STN_SEQ; });
  }
  return groups;
}

std::vector<MRTScreen::Row> MRTScreen::joinGroups(const Group& groups) {
  std::vector<Row> joined;
  // Walks LINE_ORDER rather than the map, whose own order is alphabetical: BP would come first
  // there, while the list starts with CC.
  for (std::string_view prefix : LINE_ORDER) {
    auto group = groups.find(prefix);
    if (group != groups.end())
      joined.insert(joined.end(), group->second.begin(), group->second.end());
  }
  return joined;
}

// ---------------------------------------------------------------------------------------
// Rows

void MRTScreen::redraw() {
  if (renderList()) showLineHeading();
}

std::string MRTScreen::lineOfRow(int index) const {
  // A missing row gives an empty string. renderRow() relies on this when it asks for the row
  // before row 0.
  if (!rowExists(index)) return {};
  const std::vector<std::string> codes =
      splitCodes(mListData[static_cast<std::size_t>(index)].STN_CODE);
  return codes.empty() ? std::string() : codes.front().substr(0, 2);
}

void MRTScreen::showLineHeading() {
  std::string heading;
  if (mSortByLines && !mMapShown && !mListData.empty()) {
    // The row at the list's top edge, under the header while it shows; row 0 while the list
    // is pulled down below its top.
    int top = rowAt(std::max(0.0, mHeader->y() + kHeaderHeight));
    if (top < 0 && mScrollY > 0) top = 0;
    if (const std::string line = lineOfRow(top); !line.empty()) heading = mrt_lines::lineName(line);
  }
  if (!mHeaderSubtitleText) {
    // As long as no line has needed naming, no label is made. Once it exists, an empty heading is
    // passed on as well, so that the old line name goes away.
    if (heading.empty()) return;
    // Made on first use, under the bar's button so that a tap on it still scrolls to the top.
    mHeaderSubtitleText = screen_parts::headerSubtitle(Application::STAGE_WIDTH);
    mHeader->addChildAt(mHeaderSubtitleText, mHeader->childIndex(mHeaderButton.get()));
  }
  screen_parts::setHeaderSubtitle(*mHeaderTitleText, *mHeaderSubtitleText, heading);
}

json MRTScreen::dumpRow(int index) const {
  const Row& row = mListData[static_cast<std::size_t>(index)];
  json dumped = {{"STN_CODE", row.STN_CODE},
                 {"STN_NAME", row.STN_NAME ? json(*row.STN_NAME) : json(nullptr)}};
  if (row.STN_SEQ) dumped["STN_SEQ"] = *row.STN_SEQ;
  return dumped;
}

void MRTScreen::renderRow(int index, const display::Rectangle& rect) {
  // The index is not checked here; the caller must pass a row that exists.
  const Row& item = mListData[static_cast<std::size_t>(index)];
  drawItemBackground(index, rect);
  const double width = Application::STAGE_WIDTH;
  display::TextFormat name;
  name.size = STYLES::FONTSIZE_NORMAL;
  name.color = STYLES::kMainTextColor;
  name.hAlign = display::HAlign::kLeft;
  name.vAlign = display::VAlign::kTop;
  name.wordWrap = false;
  name.autoScale = true;
  drawText(item.STN_NAME.value_or(""), {2, rect.y + 13, width - 68, STYLES::FONTSIZE_NORMAL}, name);

  display::TextFormat code;
  code.size = STYLES::FONTSIZE_TINY;
  code.color = STYLES::kMainTextColor;
  code.hAlign = display::HAlign::kCenter;
  // Codes are capitals and digits: centred on them, as the Nearby screen's boxes are.
  code.vAlign = display::VAlign::kCenterCaps;
  code.wordWrap = false;
  code.autoScale = true;
  double x = 1;
  for (const std::string& single : splitCodes(item.STN_CODE)) {
    // Boxes are 30 wide and start every 32 points, at x = 1, 33, 65, which leaves a gap of 2. The
    // box is 18 high and ends 26 above the row's lower edge.
    const display::Rectangle box{x, rect.bottom() - 18 - 26, 30, 18};
    drawRectangle(box, STYLES::lineColor(single));
    // Chosen anew for each box, because the codes of one station can lie on lines of different
    // colours.
    code.color = contrast::textColorOn(STYLES::lineColor(single));
    drawText(single, box, code);
    x += 32;
  }
  // By line, each line's first row carries a rule of the line's colour along its top.
  if (mSortByLines) {
    const std::string line = lineOfRow(index);
    if (!line.empty() && line != lineOfRow(index - 1)) {
      drawRectangle({0, rect.y, width, 2}, STYLES::lineColor(line));
    }
  }
}

// ---------------------------------------------------------------------------------------
// Gestures

bool MRTScreen::onGestureTapItem(int itemIndex, double tapX, double tapY) {
  (void)tapX;
  (void)tapY;
  // A tap below the last row, or on an empty list, does nothing.
  if (!rowExists(itemIndex)) return true;
  showMap(mListData[static_cast<std::size_t>(itemIndex)].STN_CODE);
  return true;
}

bool MRTScreen::onGestureTapAndHold(int itemIndex) {
  (void)itemIndex;
  return true;
}

bool MRTScreen::onGesturePullDownAndRelease() {
  mSortByLines = !mSortByLines;
  updateList();
  mRedrawRequired = true;
  return true;
}

bool MRTScreen::onGestureSwipeRight() {
  Application::instance().setScreen(SearchScreen::screenClass(), TRANSIT_SLIDE_FROM_LEFT);
  return true;
}

bool MRTScreen::onGestureSwipeLeft() {
  // The next screen depends on the rider's data: Bookmarks when a bus stop is marked, otherwise
  // Nearby. With no marks and Nearby hidden in the settings, there is nowhere to go and the screen
  // stays.
  if (!Bookmarks::instance().getBusStops().empty()) {
    Application::instance().setScreen(BookmarksScreen::screenClass(), TRANSIT_SLIDE_FROM_RIGHT);
    return true;
  }
  if (AppSettings::flag(Application::appData, "HIDE_NEARBY")) return false;
  Application::instance().setScreen(NearByListScreen::screenClass(), TRANSIT_SLIDE_FROM_RIGHT);
  return true;
}
