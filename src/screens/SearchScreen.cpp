// The search screen's frame, in sections:
//   Display parts   the header, the pull-down hint, the panel with its keypad, the spinner
//   Life cycle      restart, exit, the back key and the window's keyboard
//   Panel           the key actions, showing and hiding the panel, the header texts
//   Scrolling       the screen's own clamp

#include "screens/SearchScreen.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "Application.h"
#include "Root.h"
#include "STYLES.h"
#include "core/Maps.h"
#include "display/ImageButton.h"
#include "net/API.h"
#include "platform/display/event.h"
#include "platform/display/image.h"
#include "platform/display/input_events.h"
#include "platform/display/quad.h"
#include "platform/display/sprite.h"
#include "platform/display/stage.h"
#include "platform/display/text_field.h"
#include "platform/display/tween.h"
#include "platform/runtime/runtime.h"
#include "screens/ScreenParts.h"
#include "screens/ScreenStyles.h"
#include "screens/ScreenTiming.h"
#include "screens/SearchInput.h"
#include "screens/SettingsScreen.h"
#include "utils/AssetManager.h"

namespace display = platform::display;
using nlohmann::json;

// Static, so it is shared by all instances and keeps its entries when a screen object goes away.
std::vector<std::string> SearchScreen::invalid_postal_codes;

namespace {

using namespace screen_parts;
using namespace screen_styles;
using namespace screen_timing;

constexpr std::uint32_t kKeyColor = 0x090909;
constexpr std::uint32_t kKeyPressedColor = 0x333333;

constexpr double kKeyHeight = STYLES::FONTSIZE_BIG;
// Tops of the five panel rows, 48 points apart. The first holds the typed digits and the delete
// key, the other four the keypad.
constexpr double kKeyRows[] = {40, 88, 136, 184, 232};
constexpr double kPanelSeconds = 0.5;
constexpr double kTripButtonWidth = 32;
// Where the first row stands on return: 46 points below its resting place, so the
// pull-down hint shows above it.
constexpr double kReturnScrollY = kHeaderHeight + STYLES::FONTSIZE_BIG + 6;

}  // namespace

// The local static is built on the first call, and later calls return a reference to that same
// object.
const ScreenClass& SearchScreen::screenClass() {
  static const ScreenClass kClass = ScreenClass::of<SearchScreen>("screens::SearchScreen");
  return kClass;
}

// Static state outlives a screen object, so tests need this to start from an empty list.
void SearchScreen::resetForTesting() {
  invalid_postal_codes.clear();
}

SearchScreen::SearchScreen() = default;

// The screen may outlive the runtime, so both the runtime and its juggler are checked before use.
// Tweens aimed at this object must go: the scroll tween calls back into it through a captured
// this.
SearchScreen::~SearchScreen() {
  if (!platform::Runtime::installed()) return;
  const platform::Services& services = platform::Runtime::current();
  if (services.juggler) {
    services.juggler->removeByTarget(this);
    if (mBusyIndicator) services.juggler->removeTweens(mBusyIndicator.get());
    if (mSearchPanel) services.juggler->removeTweens(mSearchPanel.get());
  }
}

// ---------------------------------------------------------------------------------------
// Display parts

void SearchScreen::createScreen() {
  // The base class goes first, since the builders below add their parts to mHeader and
  // mBackgroundLayer, which nothing here creates. The pull-down messages must be set before
  // buildPullDownHint reads one.
  AppScreen::createScreen();
  mPullDownMessage = std::string(PULL_DOWN_TEXT);
  mPullDownReleaseMessage = std::string(PULL_DOWN_CONFIRM_TEXT);
  buildHeader();
  buildPullDownHint();
  buildPanel();

  // Created but not added to any parent; showBusy attaches it and reads its parent to tell whether
  // it is showing.
  mBusyIndicator = screen_parts::centredPicture("ICON_SPIN", 32, STYLES::kSecondaryTextColor);
  // At the stage's centre in whole points.
  const int centreX = Application::STAGE_WIDTH / 2;
  const int centreY = Application::STAGE_HEIGHT / 2;
  mBusyIndicator->setPosition(centreX, centreY);
  mBusyIndicator->setName(std::string(kBusyName));
}

// Header parts are resized in place, while the panel is torn down and rebuilt. What the panel
// showed has to be read before that and put back afterwards.
void SearchScreen::stageResized() {
  const double width = Application::STAGE_WIDTH;
  const double height = Application::STAGE_HEIGHT;
  // Leaves 36 points on the left for the icon and 30 on the right for the gear: 254 points on a
  // 320 point stage.
  mHeaderTitleText->setBoxSize(width - 36 - 30, mHeaderTitleText->boxHeight());
  mHeaderSubtitleText->setBoxSize(width - 36 - 30, STYLES::FONTSIZE_TINY);
  mHeaderButton->setWidth(width);
  mSettingsButton->setX(screen_parts::settingsButtonX(width));
  mTripButton->setX(screen_parts::settingsButtonX(width) - kTripButtonWidth);
  // Follows the plain widths above because it narrows both texts again when the trip button is
  // showing.
  updateTripButton();
  mPullDownText->setBoxSize(width, STYLES::FONTSIZE_TINY);
  mPullDownArrow->setX(width / 2);
  mBusyIndicator->setPosition(width / 2, height / 2);
  // The keypad's columns follow the width: built again, showing what it showed.
  const bool shown = mSearchPanel->visible();
  const double y = mSearchPanel->y();
  const std::string hintShown = hint();
  // Tweens of the old panel are dropped first; they would go on moving a sprite that has left the
  // screen.
  juggler().removeByTarget(mSearchPanel.get());
  mSearchPanel->removeFromParent();
  // Each key's callbacks find the key by its index in this list, and addKey counts from the list's
  // size. It must be empty before the keys are built again, or the new ones would start at 12
  // instead of 0.
  mKeys.clear();
  buildPanel();
  mSearchPanel->setVisible(shown);
  mSearchPanel->setY(y);
  // buildPanel starts with the default hint and an empty digits field. The hint comes back from
  // the saved text, the digits from mSearchText, which the rebuild does not touch.
  setHint(hintShown);
  mSearchTextField->setText(mSearchText);
  AppScreen::stageResized();
}

void SearchScreen::buildHeader() {
  const double width = Application::STAGE_WIDTH;
  mHeaderIcon = screen_parts::headerIcon("ICON_TARGET", STYLES::kMainTextColor);
  mHeaderIconName = "ICON_TARGET";
  mHeader->addChild(mHeaderIcon);

  // Clear of the gear at the right edge; long titles shrink rather than run under it.
  mHeaderTitleText = label(width - 36 - 30, kHeaderHeight, "Search", STYLES::FONTSIZE_NORMAL,
                           STYLES::kMainTextColor, display::HAlign::kLeft);
  mHeaderTitleText->setX(36);
  mHeaderTitleText->setAutoScale(true);
  mHeader->addChild(mHeaderTitleText);
  mHeaderSubtitleText =
      label(width - 36 - 30, STYLES::FONTSIZE_TINY, "", STYLES::FONTSIZE_TINY,
            STYLES::kSecondaryTextColor, display::HAlign::kLeft, display::VAlign::kTop);
  mHeaderSubtitleText->setEllipsis(true);
  mHeaderSubtitleText->setPosition(36, 30);
  mHeaderSubtitleText->setName("subtitle");
  mHeader->addChild(mHeaderSubtitleText);

  // Covers the bar's whole width, so the settings and trip buttons are added after it to lie on
  // top and receive their own taps.
  mHeaderButton = screen_parts::headerBarButton(width, [this] { scrollToTop(); });
  mHeader->addChild(mHeaderButton);
  mSettingsButton =
      screen_parts::settingsButton(width, screen_parts::openSettings(SearchScreen::screenClass()));
  mHeader->addChild(mSettingsButton);
  mTripButton = std::make_shared<ImageButton>("ICON_TRIP", [this] { tripToSearchedPlace(); });
  mTripButton->setImageWidth(20);
  mTripButton->setWidth(kTripButtonWidth);
  mTripButton->setHeight(kHeaderHeight);
  mTripButton->setX(screen_parts::settingsButtonX(width) - kTripButtonWidth);
  mTripButton->setName(std::string(kTripButtonName));
  // Hidden until updateTripButton finds results for an address to travel to.
  mTripButton->setVisible(false);
  mHeader->addChild(mTripButton);
}

void SearchScreen::buildPullDownHint() {
  const double width = Application::STAGE_WIDTH;
  mPullDownText = label(width, STYLES::FONTSIZE_TINY, mPullDownMessage, STYLES::FONTSIZE_TINY,
                        STYLES::kSecondaryTextColor, display::HAlign::kCenter);
  // The negative position puts the hint above the layer's top edge, so it comes into view when the
  // list stands lower or is pulled down.
  mPullDownText->setY(-44);
  mBackgroundLayer->addChild(mPullDownText);
  auto arrow = screen_parts::pullDownArrow();
  arrow->setPosition(width / 2, -20);
  mPullDownArrow = arrow;
  mBackgroundLayer->addChild(arrow);
}

void SearchScreen::buildPanel() {
  const double width = Application::STAGE_WIDTH;
  // Three columns with four margins of 8 points make up the 32. At 320 points each key is 96 wide,
  // the columns start at 8, 112 and 216, and the last ends at 312. Cutting off the fraction keeps
  // the edges on whole points.
  const double w = std::trunc((width - 32) / 3);
  const double columns[] = {8, w + 16, 2 * w + 24};

  mSearchPanel = std::make_shared<display::Sprite>();
  mSearchPanel->setName(std::string(kPanelName));
  mBackgroundLayer->addChild(mSearchPanel);

  mSearchHintText =
      label(width, STYLES::FONTSIZE_TINY, std::string(SEARCH_HINT_TEXT), STYLES::FONTSIZE_TINY,
            STYLES::kSecondaryTextColor, display::HAlign::kCenter);
  mSearchHintText->setY(8);
  // The default hint is wider than a narrow stage at this size.
  mSearchHintText->setAutoScale(true);
  mSearchHintText->setName(std::string(kHintName));
  mSearchPanel->addChild(mSearchHintText);

  // Spans two columns and the gap between them, leaving the third column of this row to the delete
  // key.
  mSearchTextField = label(2 * w + 8, kKeyHeight, "", STYLES::FONTSIZE_BIG, STYLES::kMainTextColor,
                           display::HAlign::kCenter, display::VAlign::kCenterCaps);
  mSearchTextField->setPosition(columns[0], kKeyRows[0]);
  mSearchTextField->setName(std::string(kDigitsName));
  mSearchPanel->addChild(mSearchTextField);
  addKey("delete", "", {columns[2], kKeyRows[0], w, kKeyHeight});

  static constexpr const char* kLabels[4][3] = {
      {"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"*", "0", "OK"}};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column) {
      const std::string text = kLabels[row][column];
      // The row index is shifted by one because the first panel row is already taken. "OK" is
      // registered as "ok", the name keyAction compares with.
      addKey(text == "OK" ? "ok" : text, text, {columns[column], kKeyRows[row + 1], w, kKeyHeight});
    }
  }
}

// A key is made of a visible part, either a picture or a face with a label, and an invisible
// button of the same box above it that takes the touches. Taps end in keyAction, just as the
// window's keyboard does.
void SearchScreen::addKey(const std::string& name, const std::string& labelText,
                          const display::Rectangle& box) {
  Key key;
  key.name = name;
  if (name == "delete") {
    key.picture = picture("ICON_BACKSPACE", 0, STYLES::kMainTextColor);
    // Centres the picture and drops half points: a 27 point picture in a 96 point key is offset by
    // 34, not 34.5.
    key.picture->setPosition(box.x + std::trunc((box.width - key.picture->quadWidth()) / 2),
                             box.y + std::trunc((box.height - key.picture->quadHeight()) / 2));
    key.picture->setName(std::string(kKeyNamePrefix) + name);
    mSearchPanel->addChild(key.picture);
  } else {
    key.face = std::make_shared<display::Quad>(box.width, box.height, kKeyColor);
    key.face->setPosition(box.x, box.y);
    key.face->setTouchable(false);
    key.face->setName(std::string(kKeyNamePrefix) + name);
    mSearchPanel->addChild(key.face);
    // Digits and "OK" are capitals: centred on them, they sit in the middle of the face.
    auto text =
        label(box.width, box.height, labelText, STYLES::FONTSIZE_NORMAL, STYLES::kMainTextColor,
              display::HAlign::kCenter, display::VAlign::kCenterCaps);
    text->setPosition(box.x, box.y);
    mSearchPanel->addChild(text);
  }
  // The key's place once it is pushed below. The callbacks keep this number and not a reference,
  // because the vector may move its elements as it grows.
  const std::size_t index = mKeys.size();
  key.button = std::make_shared<ImageButton>(
      "", [this, index] { keyAction(mKeys[index].name); },
      [this, index] { pressKey(mKeys[index], true); },
      [this, index] { pressKey(mKeys[index], false); });
  key.button->setWidth(box.width);
  key.button->setHeight(box.height);
  key.button->setPosition(box.x, box.y);
  // Invisible, as the face or picture beneath is what the user sees; pressKey recolours that part
  // and not the button.
  key.button->setAlpha(0);
  key.button->noDrag = true;
  mSearchPanel->addChild(key.button);
  mKeys.push_back(std::move(key));
}

// A key has a face or a picture, never both, so one of the two lines applies. Releasing restores a
// different colour for each kind.
void SearchScreen::pressKey(Key& key, bool down) {
  if (key.face) key.face->setColor(down ? kKeyPressedColor : kKeyColor);
  if (key.picture) key.picture->setColor(down ? kKeyPressedColor : STYLES::kMainTextColor);
}

// May be called repeatedly with the same value: a spinner already in the wanted state is left
// alone, so a second spin tween is not added.
void SearchScreen::showBusy(bool shown) {
  if (!mBusyIndicator) return;
  const bool showing = mBusyIndicator->parent() != nullptr;
  if (shown == showing) return;
  if (shown) {
    mBackgroundLayer->addChild(mBusyIndicator);
    // Starting from 0, a turn of 2 pi ends in the position it began in, so the next turn follows
    // without a jump.
    mBusyIndicator->setRotation(0);
    display::Tween spin(*mBusyIndicator, kSpinSeconds);
    spin.animate(display::DisplayProperty::kRotation, 2 * std::numbers::pi);
    spin.setRepeat(0);
    juggler().add(std::move(spin));
  } else {
    juggler().removeTweens(mBusyIndicator.get());
    mBusyIndicator->removeFromParent();
  }
}

void SearchScreen::updateTripButton() {
  // All four must hold: an address was searched, landmarks are not showing, there are rows, and
  // the panel is hidden. A change to one of them takes effect on the button at the next call of
  // this method.
  const bool shown = _searchAddress && !_showingLandmarks && !mListData.empty() && !panelShown();
  mTripButton->setVisible(shown);
  // The title and subtitle keep clear of the button while it shows.
  const double width = Application::STAGE_WIDTH - 36 - 30 - (shown ? kTripButtonWidth : 0);
  // On a 320 point stage the texts get 254 points, or 222 beside the button. The title keeps its
  // height, which setSubtitle decides.
  mHeaderTitleText->setBoxSize(width, mHeaderTitleText->boxHeight());
  mHeaderSubtitleText->setBoxSize(width, STYLES::FONTSIZE_TINY);
}

// ---------------------------------------------------------------------------------------
// Life cycle

void SearchScreen::restart() {
  // Comes before the guards below are made, as they belong to the visit that is current at that
  // moment.
  mVisit.begin();
  mActive = true;
  juggler().removeTweens(mHeader.get());
  mHeader->setY(0);
  listenForTouches();
  // Registered with this as the owner; exit removes the listener by the same event and owner, so
  // the two must stay in step.
  API::instance().addEventListener(API::EVENT_BUS_INFO_UPDATED, this,
                                   mVisit.guard([this](display::Event&) { onSQLResult(); }));
  platform::Runtime::stage().addEventListener(
      display::event_type::kKeyDown, this,
      mVisit.guard([this](display::Event& event) { onKeyDown(event); }));
  clampScroll(rowsScrollLimit(), false);
  setScrollX(0);
  // Rows left from the previous visit are shown again, set low enough for the pull-down hint to be
  // seen. With no rows there is nothing to return to, and the keypad opens.
  if (!mListData.empty()) {
    hideSearchPanel();
    setScrollY(kReturnScrollY);
  } else {
    showSearchPanel(false);
  }
  // Asks for the rows to be drawn again; emptyList does so too, but the branch that keeps the rows
  // does not pass through it.
  mRedrawRequired = true;
}

void SearchScreen::exit() {
  mActive = false;
  stopListeningForTouches();
  API::instance().removeEventListener(API::EVENT_BUS_INFO_UPDATED, this);
  platform::Runtime::stage().removeEventListener(display::event_type::kKeyDown, this);
  // Everything this visit scheduled goes with it, and its callbacks find the visit over.
  // (The application's slide of this screen is added after exit, so it is not among them.)
  juggler().removeByTarget(this);
  // The animations behind these two handles have just been removed, so the handles are reset.
  // animateScroll and showSearchPanel test mScrollTween before removing anything.
  mBannerCall = display::kNoAnimation;
  mScrollTween = display::kNoAnimation;
  cancelHoldTimer();
  // These parts are targets of their own, so removing by this screen does not reach their tweens.
  // The spinner is a further one, stopped by showBusy.
  for (const void* part :
       {static_cast<const void*>(mSearchPanel.get()), static_cast<const void*>(mHeader.get()),
        static_cast<const void*>(mPullDownArrow.get())}) {
    juggler().removeByTarget(part);
  }
  showBusy(false);
  mVisit.end();
}

// Back undoes one thing at a time: it closes an open map, then opens the panel over the results,
// then clears the digits. With none of these left the event is not consumed.
void SearchScreen::onKeyDown(display::Event& event) {
  const auto* key = dynamic_cast<const display::KeyboardEvent*>(&event);
  if (!key) return;
  // Keeps the event from its default action and from the listeners after this one. It is called
  // only when the key has been used here.
  const auto consume = [&event] {
    event.preventDefault();
    event.stopImmediatePropagation();
  };
  if (key->keyCode() != display::key_code::kBack) {
    // The window's keyboard works the keypad while it shows, and only then.
    if (Maps::isOpen() || !panelShown()) return;
    // A key code with no keypad counterpart is left unconsumed for other listeners.
    if (const auto name = SearchInput::keyForKeyCode(key->keyCode())) {
      consume();
      keyAction(*name);
    }
    return;
  }
  if (Maps::hideMap()) {
    consume();
    return;
  }
  // Opening the panel empties the results but keeps the typed digits, so it takes another Back to
  // clear them.
  if (!panelShown()) {
    consume();
    showSearchPanel(false);
    return;
  }
  if (!mSearchText.empty()) {
    consume();
    setSearchText("");
  }
  // Otherwise the system's Back applies; this screen never goes back through HISTORY.
}

// ---------------------------------------------------------------------------------------
// Panel

void SearchScreen::keyAction(std::string_view key) {
  if (key == "ok") {
    // A copy, so the search receives the digits as they were typed even if mSearchText changes
    // while it starts.
    const std::string digits = mSearchText;
    switch (SearchInput::kindOf(digits)) {
      case SearchInput::Kind::kNone:
        // Digits that name no kind of search leave the panel open and everything unchanged.
        return;
      case SearchInput::Kind::kBusRoutes:
        hideSearchPanel();
        searchBusRoutes(digits);
        return;
      case SearchInput::Kind::kBusStops:
        hideSearchPanel();
        searchBusStops(digits);
        return;
      case SearchInput::Kind::kPostalCode:
        hideSearchPanel();
        searchByPostalCode(digits);
        return;
    }
    return;
  }
  if (key == "*") {
    setTitle("Search By Landmark");
    setSubtitle("");
    showLandmarks();
    return;
  }
  // The result carries the new digits and whether the key was refused; mSearchText itself changes
  // only further down.
  const SearchInput::Typed typed = SearchInput::press(mSearchText, key);
  // A refused key also leaves the digits as they were, yet has to go on so that the hint can tell
  // the user. Delete goes on even with nothing to remove, which brings back the default hint.
  if (key != "delete" && typed.digits == mSearchText && !typed.refused) return;  // unknown key
  setHeaderIcon("ICON_TARGET");
  setHint(typed.refused ? MAXIMUM_DIGITS_TEXT : SEARCH_HINT_TEXT);
  // The title is worked out from mSearchText, so the new digits must be stored before
  // setTitleFromDigits.
  setSearchText(typed.digits);
  setTitleFromDigits();
}

// Opening the panel gives up the current results: rows, subtitle and landmark mode all go. The
// typed digits stay, and the title follows them.
void SearchScreen::showSearchPanel(bool animated) {
  _showingLandmarks = false;
  setSubtitle("");
  emptyList();
  // An earlier slide still running would fight with the position set below.
  juggler().removeTweens(mSearchPanel.get());
  // The panel stands at the list's top: a list left lower (the return to results) comes
  // back up with it.
  const double top = mHeader->y() < 0 ? 0 : kHeaderHeight;
  if (animated) {
    display::Tween move(*mSearchPanel, kPanelSeconds, display::Transition::kEaseIn);
    move.animate(display::DisplayProperty::kY, 0);
    juggler().add(std::move(move));
    if (mScrollY != top) animateScroll(top, kPanelSeconds);
  } else {
    mSearchPanel->setY(0);
    // A scroll still under way would overwrite the position set two lines below on its next step.
    if (mScrollTween != display::kNoAnimation) juggler().remove(mScrollTween);
    mScrollTween = display::kNoAnimation;
    setScrollY(top);
  }
  mSearchPanel->setVisible(true);
  // The panel takes the place of the pull-down hint; hideSearchPanel brings the hint back.
  mPullDownText->setVisible(false);
  mPullDownArrow->setVisible(false);
  setHeaderIcon("ICON_TARGET");
  setTitleFromDigits();
}

// Changes visibility only: rows, digits and title stay, so each caller sets up what is shown next.
void SearchScreen::hideSearchPanel() {
  mSearchPanel->setVisible(false);
  mPullDownText->setVisible(true);
  mPullDownArrow->setVisible(true);
}

// Also answers before the panel has been built, with false.
bool SearchScreen::panelShown() const {
  return mSearchPanel && mSearchPanel->visible();
}

// Only marks the list for drawing, so several changes in a row need not each draw it.
void SearchScreen::emptyList() {
  mListData.clear();
  mRedrawRequired = true;
}

// Digits are changed through here so that the stored text and the field on the panel stay the
// same.
void SearchScreen::setSearchText(std::string digits) {
  mSearchText = std::move(digits);
  mSearchTextField->setText(mSearchText);
}

void SearchScreen::setTitleFromDigits() {
  setTitle(SearchInput::titleOf(SearchInput::kindOf(mSearchText)));
}

void SearchScreen::setHeaderIcon(std::string_view textureName) {
  if (mHeaderIconName == textureName) return;
  // Noted before the texture is looked up, so a name without a texture keeps the old picture and
  // is not looked up again on a repeated call.
  mHeaderIconName = std::string(textureName);
  if (auto t = texture(textureName)) {
    mHeaderIcon->setTexture(t);
    // Fixes the width at 28 and lets the height follow the picture's proportions: 56 by 42 becomes
    // 28 by 21. The width test prevents a division by zero.
    if (t->width() > 0) mHeaderIcon->setQuadSize(28, 28 * t->height() / t->width());
    mHeaderIcon->setY(std::trunc((kHeaderHeight - mHeaderIcon->quadHeight()) / 2));
  }
}

void SearchScreen::setTitle(std::string_view text) {
  mHeaderTitleText->setText(std::string(text));
}

void SearchScreen::setSubtitle(std::string_view text) {
  mHeaderSubtitleText->setText(std::string(text));
  // Over a subtitle the title keeps to the 30 points above it; alone it is centred in the bar.
  const double titleHeight = text.empty() ? kHeaderHeight : mHeaderSubtitleText->y();
  // Resizes only when the height really changes, and keeps the width, which updateTripButton sets.
  if (mHeaderTitleText->boxHeight() != titleHeight) {
    mHeaderTitleText->setBoxSize(mHeaderTitleText->boxWidth(), titleHeight);
  }
}

void SearchScreen::setHint(std::string_view text) {
  mSearchHintText->setText(std::string(text));
}

// This reader and the two after it give an empty text while their label has not been built.
std::string SearchScreen::hint() const {
  return mSearchHintText ? mSearchHintText->text() : std::string();
}

std::string SearchScreen::title() const {
  return mHeaderTitleText ? mHeaderTitleText->text() : std::string();
}

std::string SearchScreen::subtitle() const {
  return mHeaderSubtitleText ? mHeaderSubtitleText->text() : std::string();
}

// ---------------------------------------------------------------------------------------
// Scrolling

void SearchScreen::animateScroll(double target, double seconds) {
  if (mScrollTween != display::kNoAnimation) juggler().remove(mScrollTween);
  display::Tween tween(this, seconds, display::Transition::kEaseIn);
  // Each step goes through setScrollY and not straight into the field. The tween's target is this
  // screen, so exit and the destructor catch it when they remove by target.
  tween.animate([this] { return mScrollY; }, [this](double value) { setScrollY(value); }, target);
  mScrollTween = juggler().add(std::move(tween));
}
