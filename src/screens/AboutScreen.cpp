/*
 * Shows the dates of the data in use and the source credits as a list of title and text rows.
 * currentDates() gathers the dates, fillList() turns them into mListData through aboutEntries(),
 * and renderRow() and dumpRow() read the rows from there. createScreen() builds the header;
 * restart() and exit() bracket a visit, so what restart() starts, such as the listeners, exit()
 * stops. The header button and the right swipe both leave through goBack().
 */
#include "screens/AboutScreen.h"

#include "Application.h"
#include "STYLES.h"
#include "core/DataRelease.h"
#include "display/ImageButton.h"
#include "net/API.h"
#include "platform/display/image.h"
#include "platform/display/juggler.h"
#include "platform/display/sprite.h"
#include "platform/display/text_field.h"
#include "platform/display/text_format.h"
#include "platform/runtime/runtime.h"
#include "screens/ScreenParts.h"
#include "screens/ScreenStyles.h"
#include "screens/ScreenTiming.h"
#include "screens/SettingsScreen.h"

namespace display = platform::display;
using screen_timing::juggler;

namespace {

using namespace screen_styles;

constexpr double kMargin = 8;
// The title strip at the top of a row; the entry's text starts right below it.
constexpr double kTitleHeight = 26;

}  // namespace

// The static is built on the first call and the same object is returned from then on, so the
// reference stays valid.
const ScreenClass& AboutScreen::screenClass() {
  static const ScreenClass kClass = ScreenClass::of<AboutScreen>("screens::AboutScreen");
  return kClass;
}

AboutScreen::AboutScreen() {
  mAlwaysShowHeader = true;
}

AboutScreen::~AboutScreen() = default;

AboutDates AboutScreen::currentDates() {
  AboutDates dates;
  dates.busSnapshot = std::string(data_release::busSnapshotDate());
  dates.railNetwork = std::string(data_release::railNetworkDate());
  API& api = API::instance();
  for (const FareRevision& revision : api.dayFares().revisions()) {
    dates.fareRevisions.push_back(revision.effective());
  }
  // Asks for the day at the moment of the call, so the fares named can differ from one fill to the
  // next.
  dates.faresToday = api.dayFares().revisionText(api.travelDay().date);
  dates.holidayYears = api.knownHolidayYears();
  return dates;
}

void AboutScreen::createScreen() {
  // mHeader is not made in this class and has to exist once this call returns, since the icon is
  // added to it next.
  AppScreen::createScreen();
  const double width = Application::STAGE_WIDTH;
  mHeaderIcon = screen_parts::headerIcon("ICON_GEAR", STYLES::kMainTextColor);
  mHeader->addChild(mHeaderIcon);
  // The label is 36 narrower than the stage and moved right by 36, which leaves room for the icon
  // and ends it at the right edge.
  mHeaderTitleText =
      screen_parts::label(width - 36, kHeaderHeight, std::string(TITLE), STYLES::FONTSIZE_NORMAL,
                          STYLES::kMainTextColor, display::HAlign::kLeft);
  mHeaderTitleText->setX(36);
  mHeader->addChild(mHeaderTitleText);
  mHeaderButton = screen_parts::headerBarButton(
      width, [this] { goBack(); }, screen_parts::BarButton::kWithoutPicture);
  mHeaderButton->setName("about.back");
  mHeader->addChild(mHeaderButton);
  mScrollY = kHeaderHeight;
}

// Replaces the whole list, so it can run more than once in a visit. It only sets the redraw flag
// and draws nothing itself.
void AboutScreen::fillList() {
  mListData = aboutEntries(currentDates());
  mRedrawRequired = true;
}

void AboutScreen::restart() {
  mVisit.begin();
  // The fares of today may have changed since the page was last shown.
  fillList();
  // The holiday years come from the database: the list is filled again once they are in.
  API::instance().queryHolidays(mVisit.guard([this] { fillList(); }));
  // Running animations go before the positions are set; one left over could move the header or the
  // list away again.
  juggler().removeTweens(mHeader.get());
  mHeader->setY(0);
  if (mScrollTween != display::kNoAnimation) juggler().remove(mScrollTween);
  mScrollTween = display::kNoAnimation;
  // The resting position is the header's height, not 0, as in createScreen().
  setScrollY(kHeaderHeight);
  setScrollX(0);
  listenForTouches();
  listenForKeys();
  mRedrawRequired = true;
}

// Ends the visit whose guard wraps the holiday callback, then undoes the rest of restart(). The
// header's tweens are removed separately because their target is the header, not this screen.
void AboutScreen::exit() {
  mVisit.end();
  stopListeningForTouches();
  stopListeningForKeys();
  display::Juggler& clock = juggler();
  // The id is cleared after the removal, so the next restart() does not try to remove the same
  // animation again.
  if (mScrollTween != display::kNoAnimation) clock.remove(mScrollTween);
  mScrollTween = display::kNoAnimation;
  cancelHoldTimer();
  clock.removeByTarget(this);
  clock.removeTweens(mHeader.get());
}

void AboutScreen::redraw() {
  renderList();
}

nlohmann::json AboutScreen::dumpRow(int index) const {
  const AboutEntry& entry = mListData[static_cast<std::size_t>(index)];
  return {{"TITLE", entry.title}, {"TEXT", entry.text}};
}

// `index` must be from 0 to rowCount() - 1, as the lookup does not check it; the same holds for
// dumpRow().
void AboutScreen::renderRow(int index, const display::Rectangle& rect) {
  const AboutEntry& entry = mListData[static_cast<std::size_t>(index)];
  drawItemBackground(index, rect);
  const double width = Application::STAGE_WIDTH - 2 * kMargin;
  display::TextFormat title;
  title.size = STYLES::FONTSIZE_TINY;
  title.color = STYLES::kCodeTextColor;
  title.hAlign = display::HAlign::kLeft;
  title.wordWrap = false;
  title.autoScale = true;
  // The title box starts 4 below the row's top and is 22 high, so it ends at 26, where the text
  // box begins.
  drawText(entry.title, {kMargin, rect.y + 4, width, kTitleHeight - 4}, title);
  // Two lines at the most, shrunk where even they do not hold it.
  display::TextFormat text;
  text.size = STYLES::FONTSIZE_TINY;
  text.color = STYLES::kMainTextColor;
  text.hAlign = display::HAlign::kLeft;
  text.vAlign = display::VAlign::kTop;
  text.wordWrap = true;
  text.autoScale = true;
  // The text gets what is left after the title strip and 6 of space at the bottom: the row's
  // height less 32. A row must be taller than that to show any text.
  drawText(entry.text, {kMargin, rect.y + kTitleHeight, width, rect.height - kTitleHeight - 6},
           text);
}

void AboutScreen::goBack() {
  const ScreenClass* history = params.history();
  // The history may be absent or hold an empty class; either way the settings screen is the way
  // back. The pointer is tested before it is read.
  Application::instance().setScreen(history && *history ? *history : SettingsScreen::screenClass(),
                                    TRANSIT_SLIDE_FROM_LEFT);
}

bool AboutScreen::onGestureSwipeRight() {
  goBack();
  return true;
}
