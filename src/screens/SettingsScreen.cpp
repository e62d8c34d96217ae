/*
 * Shows the settings as a fixed list of rows: switches that flip flags in Application::appData,
 * then a row for the store page and one for the about screen, with a fares line and a version line
 * beneath. createScreen() builds the header and the rows; restart() brings them up to date for a
 * visit by reading the flags and the fares text again. exit() stops the listening that restart()
 * began and cancels scheduled movement. A tap on a switch goes through toggle(), which changes the
 * flag, redraws the row from it and then saves.
 */
#include "screens/SettingsScreen.h"

#include <cmath>
#include <utility>

#include "Application.h"
#include "Root.h"
#include "STYLES.h"
#include "com/quorvane/googleplay/AppExtension.h"
#include "core/AppSettings.h"
#include "core/Bookmarks.h"
#include "display/ImageButton.h"
#include "net/API.h"
#include "platform/device/app_version.h"
#include "platform/device/link_opener.h"
#include "platform/display/image.h"
#include "platform/display/juggler.h"
#include "platform/display/sprite.h"
#include "platform/display/text_field.h"
#include "platform/runtime/runtime.h"
#include "screens/AboutScreen.h"
#include "screens/BookmarksScreen.h"
#include "screens/NearByListScreen.h"
#include "screens/ScreenParts.h"
#include "screens/ScreenStyles.h"
#include "screens/ScreenTiming.h"
#include "screens/SearchScreen.h"
#include "utils/AssetManager.h"

namespace display = platform::display;

namespace {

using namespace screen_parts;
using namespace screen_styles;
using namespace screen_timing;

constexpr std::uint32_t kIconColor = 0x999999;
constexpr std::uint32_t kRowTextColor = 0x909090;
constexpr std::uint32_t kVersionColor = 0x878787;  // 4.5:1 on the stage

// The six rows end at 6 * 48 = 288. The two lines below have fixed positions, so a new row or
// another height means moving kFaresY and kVersionY as well.
constexpr double kSettingRowHeight = 48;
// Under the six rows: the fares line, then the version.
constexpr double kFaresY = 296;
constexpr double kVersionY = 320;

// An icon `width` wide in its texture's proportion, tinted, centred on (x, y).
std::shared_ptr<display::Image> centredIcon(std::string_view name, double width, double x, double y,
                                            std::uint32_t color) {
  auto image = screen_parts::centredPicture(name, width, color);
  image->setPosition(x, y);
  return image;
}

}  // namespace

// The class object is built on the first call and the same one is returned from then on, so the
// reference stays valid for callers that keep it.
const ScreenClass& SettingsScreen::screenClass() {
  static const ScreenClass kClass = ScreenClass::of<SettingsScreen>("screens::SettingsScreen");
  return kClass;
}

SettingsScreen::SettingsScreen() {
  mAlwaysShowHeader = true;
}

SettingsScreen::~SettingsScreen() = default;

void SettingsScreen::createScreen() {
  // Nothing below makes mHeader or mBackgroundLayer, which the parts are added to, so the base
  // class's part runs first.
  AppScreen::createScreen();
  const double width = Application::STAGE_WIDTH;

  mHeaderIcon = screen_parts::headerIcon("ICON_GEAR", STYLES::kMainTextColor);
  mHeader->addChild(mHeaderIcon);
  mHeaderTitleText =
      screen_parts::label(width - 36, kHeaderHeight, "Settings", STYLES::FONTSIZE_NORMAL,
                          STYLES::kMainTextColor, display::HAlign::kLeft);
  // The title starts at 36, past the icon, and its box is narrower by the same 36, so it ends at
  // the stage's right edge.
  mHeaderTitleText->setX(36);
  mHeader->addChild(mHeaderTitleText);

  mHeaderButton = screen_parts::headerBarButton(
      width, [this] { goBack(); }, screen_parts::BarButton::kWithoutPicture);
  mHeaderButton->setName("settings.back");
  mHeader->addChild(mHeaderButton);

  for (std::size_t i = 0; i < SWITCHES.size(); ++i) {
    mSwitches[i] = makeRow(static_cast<int>(i), SWITCHES[i].icon, SWITCHES[i].text);
    mSwitches[i].sprite->setName("setting." + std::string(SWITCHES[i].flag));
    mSwitches[i].tick = centredIcon("ICON_YES", 16, width - 20, 22, kIconColor);
    // makeRow() leaves the icon at 0, the label at 1 and the button at 2. Putting the tick at 2
    // moves the button to 3, so it still lies over everything in the row.
    mSwitches[i].sprite->addChildAt(mSwitches[i].tick, 2);
    // The index is captured by value because the handler runs long after the loop variable is
    // gone.
    mSwitches[i].button->onClick = [this, i] { toggle(i); };
  }
  // The index carries on from the switches, which places the row beneath them and, being no
  // switch's index, gives its text the full width.
  mRateRow = makeRow(static_cast<int>(SWITCHES.size()), "ICON_STAR", RATE_TEXT);
  mRateRow.sprite->setName("setting.rate");
  mRateRow.button->onClick = [this] { openStorePage(); };
  mAboutRow = makeRow(static_cast<int>(SWITCHES.size()) + 1, "ICON_ALERT", ABOUT_TEXT);
  mAboutRow.sprite->setName("setting.about");
  mAboutRow.button->onClick = [this] { openAbout(); };

  const auto tinyLine = [this, width](const std::string& text, double y, const char* name) {
    auto line = std::make_shared<display::TextField>(width - 8, STYLES::FONTSIZE_TINY, text,
                                                     std::string(STYLES::FONT_NAME),
                                                     STYLES::FONTSIZE_TINY, kVersionColor);
    line->setHAlign(display::HAlign::kRight);
    line->setVAlign(display::VAlign::kCenter);
    line->setWordWrap(false);
    line->setAutoScale(true);
    line->setTouchable(false);
    line->setY(y);
    line->setName(name);
    mBackgroundLayer->addChild(line);
    return line;
  };
  mFaresText = tinyLine(faresLine(), kFaresY, "settings.fares");
  mVersionText = tinyLine(versionLine(), kVersionY, "settings.version");

  // The list rests at one header height, not zero; restart() returns to the same value.
  mScrollY = kHeaderHeight;
}

// Builds a row and adds it to the background layer. The returned Row shares its parts with the
// layer, so later changes made through it show on screen. The order in which children are added
// matters to createScreen(), which inserts the tick by position.
SettingsScreen::Row SettingsScreen::makeRow(int index, std::string_view icon,
                                            std::string_view text) {
  const double width = Application::STAGE_WIDTH;
  Row row;
  row.sprite = std::make_shared<display::Sprite>();
  row.sprite->setY(index * kSettingRowHeight);
  row.sprite->addChild(centredIcon(icon, 24, 24, 24, kIconColor));
  // A switch's text ends short of its tick, so a long one shrinks rather than running under it.
  const double textWidth = index < static_cast<int>(SWITCHES.size()) ? width - 50 - 36 : width - 50;
  auto label = std::make_shared<display::TextField>(textWidth, kSettingRowHeight, std::string(text),
                                                    std::string(STYLES::FONT_NAME),
                                                    STYLES::FONTSIZE_SMALL, kRowTextColor);
  label->setHAlign(display::HAlign::kLeft);
  label->setVAlign(display::VAlign::kCenter);
  label->setWordWrap(false);
  // The longest texts are wider than a narrow stage at this size.
  label->setAutoScale(true);
  label->setTouchable(false);
  label->setX(50);
  row.sprite->addChild(label);
  // Over the whole row, taking its taps; a drag of the list is no tap.
  row.button = std::make_shared<ImageButton>("");
  row.button->setWidth(width);
  row.button->setHeight(kSettingRowHeight);
  // Only the picture is hidden, so the icon and text beneath show while the button itself stays in
  // place for taps.
  if (row.button->image()) row.button->image()->setVisible(false);
  row.sprite->addChild(row.button);
  mBackgroundLayer->addChild(row.sprite);
  return row;
}

// Nothing is put between the two parts, so any space has to be in APP_NAME itself.
std::string SettingsScreen::versionLine() const {
  return std::string(APP_NAME) + std::string(platform::appVersion());
}

std::string SettingsScreen::faresLine() {
  API& api = API::instance();
  return api.dayFares().revisionText(api.travelDay().date);
}

void SettingsScreen::restart() {
  // A header tween still running would move the header away again after setY(0), so it goes first.
  juggler().removeTweens(mHeader.get());
  mHeader->setY(0);
  if (mScrollTween != display::kNoAnimation) juggler().remove(mScrollTween);
  mScrollTween = display::kNoAnimation;
  setScrollY(kHeaderHeight);
  setScrollX(0);
  listenForTouches();
  for (std::size_t i = 0; i < SWITCHES.size(); ++i) showSwitch(i);
  // The day may have turned since the screen was last shown.
  mFaresText->setText(faresLine());
  listenForKeys();
  mRedrawRequired = true;
}

void SettingsScreen::exit() {
  stopListeningForTouches();
  stopListeningForKeys();
  cancelScheduled();
}

void SettingsScreen::redraw() {
  // No rows: the switches lie in the background layer, which moves with the scroll.
  renderList();
}

void SettingsScreen::cancelScheduled() {
  display::Juggler& clock = juggler();
  if (mScrollTween != display::kNoAnimation) clock.remove(mScrollTween);
  mScrollTween = display::kNoAnimation;
  cancelHoldTimer();
  // The spring-back of a drag and the wheel's settle are this screen's; the slide that
  // carries it off is added after it has left.
  clock.removeByTarget(this);
  // These tweens have the header as their target, not this screen, so they need a removal of their
  // own.
  clock.removeTweens(mHeader.get());
}

void SettingsScreen::showSwitch(std::size_t index) {
  // A set flag means the setting is off, hence the dimmed row and ICON_NO.
  const bool off = AppSettings::flag(Application::appData, SWITCHES[index].flag);
  Row& row = mSwitches[index];
  row.sprite->setAlpha(off ? OFF_ALPHA : 1.0);
  auto tick = texture(off ? "ICON_NO" : "ICON_YES");
  row.tick->setTexture(tick);
  if (tick && tick->width() > 0) {
    // The two pictures may differ in proportion, so height and pivot are worked out again: a 32 by
    // 24 texture gives 16 by 12 with its pivot at 8, 6. The width check above avoids dividing by
    // zero.
    row.tick->setQuadSize(16, 16 * tick->height() / tick->width());
    row.tick->setPivot(row.tick->quadWidth() / 2, row.tick->quadHeight() / 2);
  }
}

void SettingsScreen::toggle(std::size_t index) {
  // showSwitch() reads the flag back, so the change has to come first.
  AppSettings::toggle(Application::appData, SWITCHES[index].flag);
  showSwitch(index);
  // The flag is in force for this run either way; the rider learns it will not last.
  if (!Application::saveAppData()) AppExtension::getInstance().toast(std::string(SAVE_FAILED));
}

void SettingsScreen::openStorePage() {
  // The device's store app takes it from here; where none can, the rider is told so.
  const bool handed = platform::Runtime::links().open(STORE_LINK);
  AppExtension::getInstance().toast(std::string(handed ? OPENING_STORE : STORE_UNAVAILABLE));
}

void SettingsScreen::openAbout() {
  Application::instance().setScreen(AboutScreen::screenClass(), TRANSIT_SLIDE_FROM_RIGHT,
                                    {.HISTORY = screenClass()});
}

void SettingsScreen::goBack() {
  // The history can be absent or hold an empty class; both fall through to the bookmarks if any
  // stop is saved, else to the nearby list.
  const ScreenClass* history = params.history();
  ScreenClass target;
  if (history && *history) {
    target = *history;
  } else if (!Bookmarks::instance().getBusStops().empty()) {
    target = BookmarksScreen::screenClass();
  } else {
    target = NearByListScreen::screenClass();
  }
  Application::instance().setScreen(target, TRANSIT_SLIDE_FROM_LEFT);
}

bool SettingsScreen::onGestureSwipeRight() {
  goBack();
  return true;
}

bool SettingsScreen::onGestureSwipeLeft() {
  Application::instance().setScreen(SearchScreen::screenClass(), TRANSIT_SLIDE_FROM_RIGHT);
  return true;
}
