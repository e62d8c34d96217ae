// The list screen base, in sections:
//   Rendering        the redraw rule at the per-frame event, the pull-down text, frameNow,
//                    contentHeight, the visible-rows loop (renderList)
//   Drawing helpers  rectangles, icons and texts into the row and text layers
//   Scrolling        settle and header animations, scrollToIndex, scrollToTop, clampScroll
//   Gestures         touches and wheel notches to the recogniser, its reports answered:
//                    drags, scrolls, the release and its fling, swipes, taps, holds
//   Keys             Back: the map overlay, HISTORY, else the system (focus keys: in
//                    AppScreenFocus.cpp)
//   Gesture hooks    the defaults screens override

#include "screens/AppScreen.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "Application.h"
#include "Root.h"
#include "platform/device/clock.h"
#include "platform/display/bitmap_font.h"
#include "platform/display/event.h"
#include "platform/display/font_registry.h"
#include "platform/display/image.h"
#include "platform/display/input_events.h"
#include "platform/display/quad.h"
#include "platform/display/quad_batch.h"
#include "platform/display/sprite.h"
#include "platform/display/stage.h"
#include "platform/display/text_field.h"
#include "platform/display/touch.h"
#include "platform/display/tween.h"
#include "platform/runtime/runtime.h"
#include "screens/ScreenStyles.h"
#include "screens/ScreenTiming.h"
#include "utils/AssetManager.h"

namespace display = platform::display;
using display::TouchPhase;
using display::Transition;

namespace {

using namespace screen_styles;
using screen_timing::juggler;
using screen_timing::nowMs;

constexpr std::uint32_t kHeaderColor = 0x050505;

// The fling in releaseVerticalScroll is animated over this time as well. It equals the kFlingMs
// that its distance is worked out from, so change the two together.
constexpr double kSettleSeconds = 0.5;
constexpr double kFlingMs = 500;  // a fling travels the release speed for this long
constexpr double kHeaderSeconds = 0.5;
constexpr double kSpringBackSeconds = 0.5;
constexpr double kScrollToSeconds = 0.333;
constexpr double kArrowUpSeconds = 0.5;
constexpr double kArrowDownSeconds = 0.333;

}  // namespace

// The callbacks hold a raw `this`, which is sound because mGestures is a member and dies with the
// screen. Only y is passed on for the row lookup, since a row spans the full width and x cannot
// decide it.
AppScreen::AppScreen()
    : mGestures({.onGesture = [this](const GestureRecognizer::Gesture& g) { return onGesture(g); },
                 .state = [this] { return listState(); },
                 .itemAt = [this](display::Point at) { return rowAt(globalToLocal(at).y); },
                 .target = this}) {
  updateRenderHeight();
  // Room for every finger, so following touches never allocates.
  mContacts.reserve(10);
}

AppScreen::~AppScreen() {
  // With no runtime installed there is no stage or juggler left to unregister from, and asking for
  // the current one would be pointless.
  if (!platform::Runtime::installed()) return;
  const platform::Services& services = platform::Runtime::current();
  if (services.stage) {
    // The stage's listeners capture a raw `this` and must not outlive the screen. They were added
    // under two owners, the screen and the address of mFocusKeysListener, so each owner is removed
    // in turn.
    services.stage->removeEventListeners(this);
    services.stage->removeEventListeners(&mFocusKeysListener);
  }
  if (services.juggler) {
    // Tweens of the scroll offsets are aimed at the screen itself, those of the header and the
    // arrow at these objects, so one removal does not cover them all.
    services.juggler->removeByTarget(this);
    if (mHeader) services.juggler->removeTweens(mHeader.get());
    if (mPullDownArrow) services.juggler->removeTweens(mPullDownArrow.get());
  }
}

void AppScreen::updateRenderHeight() {
  // The space above the footer, rounded up to whole rows so that the row cut by the lower edge is
  // still drawn. With rows of 88, a band of 500 gives ceil(5.68) = 6 rows, or 528. The scroll code
  // also compares the content with this height to tell a short list.
  const double band = Application::STAGE_HEIGHT - STYLES::FOOTER_HEIGHT;
  mRenderHeight = std::ceil(band / kItemSize) * kItemSize;
}

void AppScreen::stageResized() {
  const double width = Application::STAGE_WIDTH;
  const double height = Application::STAGE_HEIGHT;
  updateRenderHeight();
  // The parts are tested one by one because a resize may come before createScreen has made them,
  // and the cover is optional.
  if (mTouchArea) mTouchArea->setQuadSize(width, height);
  if (mHeaderBar) mHeaderBar->setQuadSize(width, kHeaderHeight);
  if (mHeaderLine) mHeaderLine->setQuadSize(width, 1);
  // The cover waits one stage width to the right of the rows and is dragged along with them;
  // prepareFrame keeps the same distance.
  if (mCover) mCover->setX(mScrollX + width);
  // The scroll position stays; the rows are drawn afresh for the new width.
  mRedrawRequired = true;
}

void AppScreen::createScreen() {
  const double width = Application::STAGE_WIDTH;
  const double height = Application::STAGE_HEIGHT;

  mTouchArea = std::make_shared<display::Quad>(width, height);
  mTouchArea->setAlpha(0);
  addChild(mTouchArea);

  mBackgroundLayer = std::make_shared<display::Sprite>();
  mBackgroundLayer->setPosition(mScrollX, mScrollY);
  addChild(mBackgroundLayer);

  mRowLayer = std::make_shared<display::QuadBatch>();
  addChild(mRowLayer);

  mTextLayer = std::make_shared<display::QuadBatch>();
  // Glyphs lie over the row layer. Were they touchable, a finger on a row's text would hit this
  // layer, and onListTouch, which asks about the row layer, would not count it as being on the
  // items.
  mTextLayer->setTouchable(false);
  addChild(mTextLayer);

  mHeader = std::make_shared<display::Sprite>();
  mHeaderBar = std::make_shared<display::Quad>(width, kHeaderHeight, kHeaderColor);
  mHeader->addChild(mHeaderBar);
  mHeaderLine = std::make_shared<display::Quad>(width, 1, kHeaderColor);
  mHeaderLine->setY(kHeaderHeight);
  mHeaderLine->setAlpha(0.5);
  mHeader->addChild(mHeaderLine);
  addChild(mHeader);

  // Starts without a texture; drawIcon lends it one for each icon and draws nothing until this
  // image exists.
  mIconScratch = std::make_unique<display::Image>(nullptr);

  // The per-frame event comes after touches, results and animations of the frame and right
  // before it is drawn: the moment to rebuild what changed.
  if (platform::Runtime::installed() && platform::Runtime::current().stage) {
    display::Stage& stage = platform::Runtime::stage();
    // The order matters: the rows and header take their places first, then the ring is placed over
    // its target in the same frame.
    stage.addEventListener(display::event_type::kEnterFrame, this, [this](display::Event&) {
      prepareFrame();
      placeFocusRing();
    });
    stage.addEventListener(display::event_type::kKeyDown, &mFocusKeysListener,
                           [this](display::Event& event) { handleFocusKeys(event); });
    // Every touch bubbles up to the stage, the map's and the buttons' too.
    stage.addEventListener(display::event_type::kTouch, &mFocusKeysListener,
                           [](display::Event& event) { hideFocusOnTouch(event); });
  }
}

void AppScreen::setScrollY(double value) {
  // The value is not limited here, because a drag may carry the list past either end.
  // releaseVerticalScroll and clampScroll bring it back.
  mScrollY = value;
  mRedrawRequired = true;
}

void AppScreen::setScrollX(double value) {
  mScrollX = value;
  mRedrawRequired = true;
}

// ---------------------------------------------------------------------------------------
// Rendering

bool AppScreen::isDrawn() const {
  // Being visible itself is not enough, as one hidden ancestor keeps the whole branch off the
  // screen, so the walk goes up to the root.
  if (!stage()) return false;
  for (const display::DisplayObject* object = this; object; object = object->parent()) {
    if (!object->visible()) return false;
  }
  return true;
}

void AppScreen::prepareFrame() {
  // A mark set while the screen is hidden stays set, so the first frame that shows the screen
  // catches up. The mark is cleared by renderList and not here, so a redraw that was refused is
  // tried again at the next frame.
  if (!mRedrawRequired || !mRowLayer || !isDrawn()) return;
  // The row and text layers follow only the sideways offset. The vertical one is already part of
  // each row's rectangle in renderList, and moving the layers by it too would count it twice. The
  // background layer is not redrawn, so it moves both ways.
  mRowLayer->setX(mScrollX);
  mTextLayer->setX(mScrollX);
  mHeader->setX(mScrollX);
  if (mCover) mCover->setX(mScrollX + Application::STAGE_WIDTH);
  mBackgroundLayer->setPosition(mScrollX, mScrollY);
  updatePullDownText();
  // Taken once before the rows are drawn, so that all of them reckon times from the same moment.
  mFrameNow = nowMs();
  redraw();
}

void AppScreen::updatePullDownText() {
  if (!mPullDownText) return;
  // Measured from the header's current y, as `pulledBy` in listState is, so the text and the
  // recogniser judge the same distance whether the header is shown or hidden.
  if (mScrollY >= mHeader->y() + GestureRecognizer::kPullDownDistance) {
    // The text shown serves as the state. This runs at every redraw during a pull, and without the
    // comparison the arrow's turn would start over each time.
    if (mPullDownText->text() != mPullDownReleaseMessage) {
      mPullDownText->setText(mPullDownReleaseMessage);
      turnArrow(std::numbers::pi, kArrowUpSeconds, Transition::kEaseIn);
    }
  } else if (mPullDownText->text() != mPullDownMessage) {
    mPullDownText->setText(mPullDownMessage);
    turnArrow(0, kArrowDownSeconds, Transition::kEaseOut);
  }
}

void AppScreen::turnArrow(double rotation, double seconds, Transition transition) {
  if (!mPullDownArrow) return;
  // The arrow may still be turning the other way when the finger crosses the threshold again; two
  // rotation tweens would pull against each other.
  juggler().removeTweens(mPullDownArrow.get());
  display::Tween tween(*mPullDownArrow, seconds, transition);
  tween.animate(display::DisplayProperty::kRotation, rotation);
  juggler().add(std::move(tween));
}

double AppScreen::frameNow() {
  if (!mFrameNow) mFrameNow = nowMs();
  return *mFrameNow;
}

double AppScreen::contentHeight() {
  if (!mBackgroundBottom) {
    mBackgroundBottom = mBackgroundLayer ? mBackgroundLayer->boundsIn(this).bottom() : 0.0;
  }
  // Ten rows of 88 make 880, so a background ending at 600 changes nothing, while one ending at
  // 1000 lets the list scroll on to show it.
  return std::max(static_cast<double>(rowCount()) * kItemSize, *mBackgroundBottom);
}

bool AppScreen::rowExists(int index) const {
  // The order of the tests keeps the promise made to rowHolds, which is asked only about indexes
  // within the count.
  return index >= 0 && index < rowCount() && rowHolds(index);
}

int AppScreen::rowAt(double y) const {
  // The inverse of a row's rectangle. With scrollY 48, y = 140 gives 92 / 88 and so row 1, and y =
  // 40 gives floor(-0.09) = -1, no row. Plain truncation would turn that into row 0 and make the
  // space above the list answer touches.
  const double band = std::floor((y - mScrollY) / kItemSize);
  // Compared as a real number before the cast, because a value too large for an int must not be
  // converted.
  if (band < 0 || band >= static_cast<double>(rowCount())) return -1;
  const int index = static_cast<int>(band);
  return rowExists(index) ? index : -1;
}

bool AppScreen::renderList() {
  if (Application::instance().getScreen() != this || !mRowLayer) return false;
  // Finds the band that crosses or touches the stage's top. At scrollY -200, ceil(-2.27) = -2, so
  // the loop starts with row 2 at y = -200 + 176 = -24. At scrollY 48, one band is counted, so it
  // starts at index -1 and y = -40.
  const double bands = std::ceil(mScrollY / kItemSize);
  // Counted in reals, so that no offset can overflow an index.
  const double count = static_cast<double>(rowCount());
  double index = -bands;
  double top = mScrollY - bands * kItemSize;
  mRowLayer->reset();
  mTextLayer->reset();
  const double width = Application::STAGE_WIDTH;
  for (; top < mRenderHeight && index < count; top += kItemSize, index += 1) {
    // Bands above row 0 come up when the list starts below the stage's top. They are stepped over,
    // but still move `top` on, which puts row 0 exactly at scrollY.
    if (index < 0) continue;
    const int row = static_cast<int>(index);
    if (rowExists(row)) renderRow(row, {0, top, width, kItemSize});
  }
  // Cleared after the rows are drawn, so a mark set from inside renderRow is lost. Anything that
  // needs another redraw has to be marked after this method returns.
  mRedrawRequired = false;
  return true;
}

void AppScreen::renderRow(int index, const display::Rectangle& rect) {
  (void)index;
  (void)rect;
}

// ---------------------------------------------------------------------------------------
// Drawing helpers

std::shared_ptr<display::BitmapFont> AppScreen::rowFont() const {
  // The application's font goes first and the registry is the fallback. With neither, the result
  // is null and drawText draws nothing and returns 0.
  if (Application::font) return Application::font;
  if (platform::Runtime::installed() && platform::Runtime::current().fonts) {
    return platform::Runtime::current().fonts->find(STYLES::FONT_NAME);
  }
  return nullptr;
}

const std::shared_ptr<display::Texture>& AppScreen::quadTexture() {
  // Looked up until found (the atlas may arrive after the screen was made), and again
  // when another scale's registry replaced the one it came from.
  if (Root::assets && (!mQuadTexture || mQuadAssets != Root::assets.get())) {
    mQuadTexture = Root::assets->getTexture("QUAD");
    // Kept only to be compared with the current registry and never followed, so it does no harm
    // once that registry is gone.
    mQuadAssets = mQuadTexture ? Root::assets.get() : nullptr;
  }
  return mQuadTexture;
}

void AppScreen::drawRectangle(const display::Rectangle& rect, std::uint32_t color, double alpha) {
  if (!mRowLayer) return;
  const std::shared_ptr<display::Texture>& texture = quadTexture();
  // Every corner samples the middle of the white square, so a stretched rectangle keeps
  // hard edges whatever lies around the square in the atlas.
  float u = 0.5F, v = 0.5F;
  if (texture) {
    const auto [u0, v0, u1, v1] = texture->uv();
    u = (u0 + u1) / 2;
    v = (v0 + v1) / 2;
  }
  const auto vertexColor = display::toVertexColor(color, alpha);
  const auto l = static_cast<float>(rect.x), t = static_cast<float>(rect.y);
  const auto r = static_cast<float>(rect.right()), b = static_cast<float>(rect.bottom());
  // The corners go in the order top left, top right, bottom left, bottom right. Without a texture
  // the source is null and the texture coordinates stay at 0.5.
  mRowLayer->addCorners(texture ? texture->source() : nullptr, {{{l, t, vertexColor, u, v},
                                                                 {r, t, vertexColor, u, v},
                                                                 {l, b, vertexColor, u, v},
                                                                 {r, b, vertexColor, u, v}}});
}

void AppScreen::drawItemBackground(int index, const display::Rectangle& rect) {
  drawRectangle(rect,
                index % 2 != 0 ? STYLES::ITEM_BACKGROUND_COLOR : STYLES::ITEM_BACKGROUND_COLOR_ALT);
}

double AppScreen::drawIcon(std::string_view textureName, double x, double y, double width,
                           std::uint32_t color, double alpha) {
  if (!Root::assets) return 0;
  return drawIcon(Root::assets->getTexture(textureName), x, y, width, color, alpha);
}

double AppScreen::drawIcon(const std::shared_ptr<display::Texture>& texture, double x, double y,
                           double width, std::uint32_t color, double alpha) {
  // The width test guards the division below.
  if (!texture || !mRowLayer || !mIconScratch || texture->width() <= 0) return 0;
  // A texture of 40 by 20 drawn 24 wide becomes 24 * 20 / 40 = 12 high.
  const double height = width * texture->height() / texture->width();
  // One image reused for every icon: filling the batch makes no display objects.
  mIconScratch->setTexture(texture);
  mIconScratch->setQuadSize(width, height);
  mIconScratch->setColor(color);
  mRowLayer->addQuad(*mIconScratch, display::Matrix::translation(x, y), alpha);
  // The scratch image gives the texture back, so that between calls it does not keep one alive.
  mIconScratch->setTexture(nullptr);
  return height;
}

double AppScreen::drawText(std::string_view text, const display::Rectangle& box, double fontSize,
                           std::uint32_t color, display::HAlign hAlign, display::VAlign vAlign,
                           double alpha) {
  display::TextFormat format;
  format.size = fontSize;
  format.color = color;
  format.hAlign = hAlign;
  format.vAlign = vAlign;
  format.wordWrap = false;
  return drawText(text, box, format, alpha);
}

double AppScreen::drawText(std::string_view text, const display::Rectangle& box,
                           const display::TextFormat& format, double alpha) {
  if (!mTextLayer || text.empty()) return 0;
  const std::shared_ptr<display::BitmapFont> font = rowFont();
  if (!font) return 0;
  // The layout is reckoned from the box's own corner at (0, 0). The translation below and the sums
  // for the label each move it to the box's place in the layer.
  const display::TextLayout layout = font->layout(text, box.width, box.height, format);
  font->appendLayout(*mTextLayer, layout, format.color, display::Matrix::translation(box.x, box.y),
                     alpha);
  // A text that yields no glyphs has no ink to place a label on, but its width is still returned.
  if (!layout.glyphs.empty()) {
    const display::Rectangle& ink = layout.inkBounds;
    mTextLayer->addLabel(text, {box.x + ink.x, box.y + ink.y, ink.width, ink.height},
                         layout.fontSize);
  }
  return layout.textWidth;
}

// ---------------------------------------------------------------------------------------
// Scrolling

double AppScreen::listTop() const {
  // The condition binds as mHeader && (...), so a missing header gives 0. The comparison is exact:
  // a header still sliding in counts as hidden unless it is always shown.
  return mHeader && (mHeader->y() == 0 || mAlwaysShowHeader) ? kHeaderHeight : 0;
}

void AppScreen::cancelScrollTween() {
  // The id is kept after the removal, so listState goes on reporting an animation. A caller that
  // leaves the list at rest resets mScrollTween itself, as the press does; animateScrollY
  // overwrites it.
  if (mScrollTween != display::kNoAnimation) juggler().remove(mScrollTween);
}

void AppScreen::animateScrollY(double target, double seconds, Transition transition) {
  cancelScrollTween();
  display::Tween tween(this, seconds, transition);
  // Each step goes through setScrollY rather than the field, as this is what marks the screen for
  // redraw while the list glides.
  tween.animate([this] { return mScrollY; }, [this](double value) { setScrollY(value); }, target);
  mScrollTween = startScrollTween(std::move(tween));
}

display::AnimationId AppScreen::startScrollTween(display::Tween tween) {
  return juggler().add(std::move(tween));
}

void AppScreen::moveHeader(double y) {
  // A header on its way out may be called back in, so the running tween goes first. The header
  // must exist, which means createScreen has run.
  juggler().removeTweens(mHeader.get());
  display::Tween tween(*mHeader, kHeaderSeconds, Transition::kEaseOut);
  tween.animate(display::DisplayProperty::kY, y);
  juggler().add(std::move(tween));
}

void AppScreen::showHeaderWithWholeRows() {
  if (!mHeader) return;
  juggler().removeTweens(mHeader.get());
  const double hidden = -mHeader->y();
  mHeader->setY(0);
  if (rowCount() == 0) return;
  // The rows move down with the header, and the top one, cut by the header or by the
  // stage's edge, moves down until it shows whole.
  double target = mScrollY + std::max(0.0, hidden);
  if (target < kHeaderHeight) {
    // Rounds the distance above the header's foot down to whole rows. With scrollY -200 and a
    // header hidden by 48, the target is first -152; then floor(200 / 88) = 2 gives 48 - 176 =
    // -128, which puts row 2 exactly at y = 48.
    target = kHeaderHeight - std::floor((kHeaderHeight - target) / kItemSize) * kItemSize;
  }
  if (target != mScrollY) {
    cancelScrollTween();
    setScrollY(target);
  }
}

void AppScreen::scrollToIndex(int itemIndex, bool animated) {
  if (rowCount() == 0) return;
  const int last = rowCount() - 1;
  // The empty list has already returned, so `last` is at least 0 and the range given to clamp is
  // valid.
  itemIndex = std::clamp(itemIndex, 0, last);
  cancelScrollTween();
  // Row 5 needs scrollY -440 to reach the stage's top, and -392 to stop at the foot of a shown
  // header.
  double target = -itemIndex * kItemSize;
  if (mHeader && mHeader->y() == 0) target += kHeaderHeight;
  if (animated) {
    animateScrollY(target, kScrollToSeconds, Transition::kEaseIn);
  } else {
    setScrollY(target);
  }
  mRedrawRequired = true;
}

void AppScreen::scrollToTop(const std::any& ignored) {
  (void)ignored;
  scrollToIndex(0, true);
}

void AppScreen::clampScroll(bool animated) {
  if (rowCount() == 0) return;
  const double h = contentHeight();
  clampScroll({.content = h,
               .room = static_cast<double>(Application::STAGE_HEIGHT - STYLES::FOOTER_HEIGHT -
                                           STYLES::HEADER_HEIGHT)},
              animated);
}

void AppScreen::clampScroll(const ScrollLimit& limit, bool animated) {
  const double top = listTop();
  // The end of the content meets the room's foot at scrollY = -maxScroll. Content of 880 in a room
  // of 500 gives 380, so a list at -450 goes back to -380.
  const double maxScroll = limit.content - limit.room;
  std::optional<double> target;
  // This comes before the test of the lower end because a list shorter than the render height
  // belongs at its top wherever it stands. For a room no taller than the stage above the footer,
  // it also catches each case in which maxScroll would be negative.
  if (mScrollY > top || limit.content < mRenderHeight ||
      (limit.underHeader && mScrollY >= 0 && mScrollY < top)) {
    target = top;
  } else if (mScrollY < -maxScroll) {
    target = -maxScroll;
  }
  // Within the limits nothing is touched, and a scroll animation already running goes on.
  if (!target) return;
  if (animated) {
    animateScrollY(*target, kScrollToSeconds, Transition::kEaseIn);
  } else {
    cancelScrollTween();
    // The list is at rest after this jump, so listState must no longer report an animation.
    mScrollTween = display::kNoAnimation;
    setScrollY(*target);
  }
}

// Unlike clampScroll(bool), this takes no header height off the room, so the last row comes to
// rest on the footer's top edge, in the same room that releaseVerticalScroll reckons with.
AppScreen::ScrollLimit AppScreen::rowsScrollLimit() const {
  return {.content = static_cast<double>(rowCount()) * kItemSize,
          .room = static_cast<double>(Application::STAGE_HEIGHT - STYLES::FOOTER_HEIGHT),
          .underHeader = false};
}

// ---------------------------------------------------------------------------------------
// Gestures

void AppScreen::listenForTouches() {
  addEventListener(display::event_type::kTouch, this,
                   [this](display::Event& event) { onListTouch(event); });
  addEventListener(display::event_type::kScrollWheel, this,
                   [this](display::Event& event) { onScrollWheel(event); });
}

void AppScreen::stopListeningForTouches() {
  removeEventListener(display::event_type::kTouch, this);
  removeEventListener(display::event_type::kScrollWheel, this);
}

void AppScreen::onListTouch(display::Event& event) {
  auto* touches = dynamic_cast<display::TouchEvent*>(&event);
  if (!touches) return;
  // Taken out of the member while in use, so an event dispatched from inside a gesture hook
  // finds its own buffer instead of clearing this one.
  std::vector<GestureRecognizer::Contact> contacts = std::move(mContacts);
  // The buffer comes back from the last event with its old contacts still in it. Clearing drops
  // them but keeps the reserved space.
  contacts.clear();
  for (const display::Touch& touch : touches->touches()) {
    contacts.push_back({.id = touch.id(),
                        .phase = touch.phase(),
                        .at = {touch.globalX(), touch.globalY()},
                        .previous = {touch.previousGlobalX(), touch.previousGlobalY()},
                        .onList = touch.isTouching(this),
                        .onItems = touch.isTouching(mRowLayer.get())});
  }
  mGestures.touch(contacts);
  // Puts the reserved space back for the next event, replacing any buffer that a nested event left
  // in the member.
  mContacts = std::move(contacts);
}

void AppScreen::onScrollWheel(display::Event& event) {
  const auto* wheel = dynamic_cast<const display::ScrollWheelEvent*>(&event);
  if (!wheel) return;
  mGestures.wheel(wheel->deltaY());
}

GestureRecognizer::ListState AppScreen::listState() const {
  return {.offsetX = mScrollX,
          .pulledBy = mScrollY - (mHeader ? mHeader->y() : 0.0),
          .width = static_cast<double>(Application::STAGE_WIDTH),
          .animated = mScrollTween != display::kNoAnimation};
}

// The result depends on the report: a scroll start is refused with false while the rows are off to
// the side, a swipe passes on its hook's answer, and the end of a scroll tells whether a pull-down
// was handled.
bool AppScreen::onGesture(const GestureRecognizer::Gesture& gesture) {
  using Kind = GestureRecognizer::Gesture::Kind;
  switch (gesture.kind) {
    case Kind::kPress:
      // A hold whose finger never ended in a tap would otherwise leave the flag set and swallow
      // the first tap of this new touch.
      mHoldEndsTouch = false;
      // A running settle or fling stops where it is.
      cancelScrollTween();
      mScrollTween = display::kNoAnimation;
      return true;
    case Kind::kDragSideways:
      setScrollX(mScrollX + gesture.by.x);
      return true;
    case Kind::kScrollStart:
      // Rows dragged sideways do not scroll until they are back.
      if (mScrollX != 0) {
        mRedrawRequired = true;
        return false;
      }
      setScrollY(mScrollY + gesture.by.y);
      return true;
    case Kind::kScroll:
      setScrollY(mScrollY + gesture.by.y);
      return true;
    case Kind::kWheel:
      cancelScrollTween();
      setScrollY(mScrollY + gesture.by.y);
      return true;
    case Kind::kSwipeRight:
      return onGestureSwipeRight();
    case Kind::kSwipeLeft:
      return onGestureSwipeLeft();
    case Kind::kRelease:
      if (mScrollX != 0) {
        // This tween is not kept in mScrollTween, so listState does not count it as an animation
        // and a new press does not stop it. It is aimed at the screen, so the destructor removes
        // it.
        display::Tween tween(this, kSpringBackSeconds, Transition::kEaseOut);
        tween.animate([this] { return mScrollX; }, [this](double value) { setScrollX(value); }, 0);
        juggler().add(std::move(tween));
      }
      return true;
    case Kind::kScrollEnd:
      return releaseVerticalScroll(gesture);
    case Kind::kHold:
      onGestureTapAndHold(gesture.item);
      return true;
    case Kind::kTap: {
      // The flag is used up by the one release that follows the hold, and the next tap counts
      // again.
      if (mHoldEndsTouch) {
        mHoldEndsTouch = false;
        return true;
      }
      // In this space the sideways drag is taken out, but the vertical scroll is not: the tapped
      // row's top lies at scrollY + 88 * item, which a hook must subtract to get a position within
      // the row.
      const display::Point tap = mRowLayer->globalToLocal(gesture.at);
      onGestureTapItem(gesture.item, tap.x, tap.y);
      return true;
    }
  }
  return false;
}

bool AppScreen::releaseVerticalScroll(const GestureRecognizer::Gesture& release) {
  const double h = contentHeight();
  const double maxScroll = h - (Application::STAGE_HEIGHT - STYLES::FOOTER_HEIGHT);

  if (mScrollY > 0 || h < mRenderHeight) {
    // Each call of animateScrollY replaces the tween before it, so this settle lasts only if a
    // handled pull-down returns below. Otherwise the fling takes over from the same position.
    animateScrollY(listTop(), kSettleSeconds, Transition::kEaseIn);
    // The hook is asked only when the recogniser reported a pull-down. It may switch to another
    // screen, so the header is moved only if this one is still active afterwards.
    if (release.pullDown && onGesturePullDownAndRelease()) {
      // A pull-down brings the header back like any release that did not end above its
      // start, also when it began with the header hidden; the list settles under it.
      if (Application::instance().getScreen() == this && mHeader && mHeader->y() != 0) {
        moveHeader(0);
        // With the header hidden, listTop gave 0 for the settle above, so the list is aimed again
        // at the foot of the returning header.
        animateScrollY(kHeaderHeight, kSettleSeconds, Transition::kEaseIn);
      }
      return true;
    }
  } else if (mScrollY < -maxScroll) {
    animateScrollY(-maxScroll, kSettleSeconds, Transition::kEaseIn);
  }

  // From -100 at -0.4 points per ms the target is -100 - 200 = -300, or -250 if maxScroll is 250.
  // For a list shorter than its room, -maxScroll is positive, so the target ends above 0 and the
  // branches below set it to the top.
  double target = std::max(mScrollY + release.speed * kFlingMs, -maxScroll);
  if (release.movedUp) {
    if (target > 0) target = 0;
    if (!mAlwaysShowHeader) moveHeader(-kHeaderHeight);
  } else {
    // A target above 0 would leave a gap over row 0, so the list stops at the header's foot, since
    // the header comes back with this movement.
    if (target > 0) target = kHeaderHeight;
    moveHeader(0);
  }
  animateScrollY(target, kSettleSeconds, Transition::kEaseOut);
  return false;
}

// ---------------------------------------------------------------------------------------
// Keys

void AppScreen::listenForKeys() {
  platform::Runtime::stage().addEventListener(display::event_type::kKeyDown, this,
                                              [this](display::Event& event) { handleKeys(event); });
}

void AppScreen::stopListeningForKeys() {
  platform::Runtime::stage().removeEventListener(display::event_type::kKeyDown, this);
}

void AppScreen::handleKeys(display::Event& event) {
  const auto* key = dynamic_cast<const display::KeyboardEvent*>(&event);
  if (!key || key->keyCode() != display::key_code::kBack) return;
  // Both calls are needed: the first keeps the system from acting on Back, the second keeps the
  // stage's remaining key listeners from answering the same press.
  const auto consume = [&event] {
    event.preventDefault();
    event.stopImmediatePropagation();
  };

  // The overlay lies over the screen, so Back closes it first and leaves the screen as it is; a
  // second press then goes to HISTORY.
  if (Application::closeOverlay()) {
    consume();
    return;
  }

  if (!params.HISTORY || std::holds_alternative<SystemBack>(*params.HISTORY))
    return;  // the system's Back applies
  consume();
  // Removed before the switch, so that another Back pressed during the slide is not answered by
  // the screen being left.
  stopListeningForKeys();
  if (const ScreenClass* screenClass = params.history(); screenClass && *screenClass) {
    // Copied by value, so the switch does not depend on the pointer into the parameters staying
    // valid.
    const ScreenClass target = *screenClass;
    Application::instance().setScreen(target, TRANSIT_SLIDE_FROM_LEFT);
  }
}

// ---------------------------------------------------------------------------------------
// Gesture hooks

bool AppScreen::onGestureTapItem(int itemIndex, double tapX, double tapY) {
  (void)itemIndex;
  (void)tapX;
  (void)tapY;
  return false;
}

bool AppScreen::onGestureTapAndHold(int itemIndex) {
  (void)itemIndex;
  return false;
}

bool AppScreen::onGesturePullDownAndRelease() {
  // With false, releaseVerticalScroll treats the pull like any other release and goes on to the
  // fling.
  return false;
}

bool AppScreen::onGestureSwipeRight() {
  return false;
}

bool AppScreen::onGestureSwipeLeft() {
  return false;
}
