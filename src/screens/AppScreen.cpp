// The list screen base, in sections:
//   Rendering        the redraw rule at the per-frame event, the pull-down text, frameNow,
//                    contentHeight, the visible-rows loop (renderList)
//   Drawing helpers  rectangles, icons and texts into the row and text layers
//   Scrolling        settle and header animations, scrollToIndex, scrollToTop, clampScroll
//   Touches          the touch state machine: moves, begins, ends, releases, taps, holds
//   The mouse wheel  notches scrolled like one drag
//   Keys             Back: the map overlay, HISTORY, else the system
//   Gesture hooks    the defaults screens override

#include "screens/AppScreen.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "Application.h"
#include "Root.h"
#include "platform/device/clock.h"
#include "platform/device/runtime.h"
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
#include "screens/ScreenTiming.h"
#include "utils/AssetManager.h"

namespace display = platform::display;
using display::TouchPhase;
using display::Transition;

namespace {

using screen_timing::juggler;
using screen_timing::nowMs;

constexpr double kItemSize = STYLES::ITEM_SIZE;
constexpr double kHeaderHeight = STYLES::HEADER_HEIGHT;
constexpr std::uint32_t kHeaderColor = 0x050505;

// A finger has to travel this far before it drags or scrolls; less is a tap or a hold.
constexpr double kMoveThreshold = 2;
// A horizontal drag this share of the stage wide is a swipe, whatever its speed.
constexpr double kSwipeDistance = 0.4;
// ... and so is a flick faster than this, in points per millisecond.
constexpr double kSwipeSpeed = 0.3;
// A pull-down counts when held this long and pulled this far below the header's y.
constexpr double kPullDownMs = 500;
constexpr double kPullDownDistance = 96;
constexpr double kSettleSeconds = 0.5;
constexpr double kFlingMs = 500;  // a fling travels the release speed for this long
constexpr double kHeaderSeconds = 0.5;
constexpr double kSpringBackSeconds = 0.5;
constexpr double kScrollToSeconds = 0.333;
constexpr double kHoldSeconds = 1;
constexpr double kArrowUpSeconds = 0.5;
constexpr double kArrowDownSeconds = 0.333;
// The wheel arrives in notches; the list settles once they have stopped for this long.
constexpr double kWheelQuietSeconds = 0.2;

}  // namespace

std::function<bool()> AppScreen::closeOverlay;

AppScreen::AppScreen() {
  updateRenderHeight();
  // Room for every finger, so following touches never allocates.
  mTrackedTouches.reserve(10);
}

AppScreen::~AppScreen() {
  if (!platform::Runtime::installed()) return;
  const platform::Services& services = platform::Runtime::current();
  if (services.stage) services.stage->removeEventListeners(this);
  if (services.juggler) {
    services.juggler->removeByTarget(this);
    if (mHeader) services.juggler->removeTweens(mHeader.get());
    if (mPullDownArrow) services.juggler->removeTweens(mPullDownArrow.get());
  }
}

void AppScreen::updateRenderHeight() {
  const double band = Application::STAGE_HEIGHT - STYLES::FOOTER_HEIGHT;
  mRenderHeight = std::ceil(band / kItemSize) * kItemSize;
}

void AppScreen::stageResized() {
  const double width = Application::STAGE_WIDTH;
  const double height = Application::STAGE_HEIGHT;
  updateRenderHeight();
  if (mTouchArea) mTouchArea->setQuadSize(width, height);
  if (mHeaderBar) mHeaderBar->setQuadSize(width, kHeaderHeight);
  if (mHeaderLine) mHeaderLine->setQuadSize(width, 1);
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

  mIconScratch = std::make_unique<display::Image>(nullptr);

  // The per-frame event comes after touches, results and animations of the frame and right
  // before it is drawn: the moment to rebuild what changed.
  if (platform::Runtime::installed() && platform::Runtime::current().stage) {
    platform::Runtime::stage().addEventListener(display::event_type::kEnterFrame, this,
                                                [this](display::Event&) { prepareFrame(); });
  }
}

void AppScreen::setScrollY(double value) {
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
  if (!stage()) return false;
  for (const display::DisplayObject* object = this; object; object = object->parent()) {
    if (!object->visible()) return false;
  }
  return true;
}

void AppScreen::prepareFrame() {
  if (!mRedrawRequired || !mRowLayer || !isDrawn()) return;
  mRowLayer->setX(mScrollX);
  mTextLayer->setX(mScrollX);
  mHeader->setX(mScrollX);
  if (mCover) mCover->setX(mScrollX + Application::STAGE_WIDTH);
  mBackgroundLayer->setPosition(mScrollX, mScrollY);
  updatePullDownText();
  mFrameNow = nowMs();
  redraw();
}

void AppScreen::updatePullDownText() {
  if (!mPullDownText) return;
  if (mScrollY >= mHeader->y() + kPullDownDistance) {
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
  return std::max(static_cast<double>(mListData.size()) * kItemSize, *mBackgroundBottom);
}

bool AppScreen::rowExists(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < mListData.size() &&
         !mListData[static_cast<std::size_t>(index)].is_null();
}

int AppScreen::rowAt(double y) const {
  const double band = std::floor((y - mScrollY) / kItemSize);
  if (band < 0 || band >= static_cast<double>(mListData.size())) return -1;
  const int index = static_cast<int>(band);
  return rowExists(index) ? index : -1;
}

bool AppScreen::renderList() {
  if (Application::instance().getScreen() != this || !mRowLayer) return false;
  const double bands = std::ceil(mScrollY / kItemSize);
  // Counted in reals, so that no offset can overflow an index.
  const double count = static_cast<double>(mListData.size());
  double index = -bands;
  double top = mScrollY - bands * kItemSize;
  mRowLayer->reset();
  mTextLayer->reset();
  const double width = Application::STAGE_WIDTH;
  for (; top < mRenderHeight && index < count; top += kItemSize, index += 1) {
    if (index < 0) continue;
    const int row = static_cast<int>(index);
    if (rowExists(row)) {
      renderListItem(row, mListData[static_cast<std::size_t>(row)], {0, top, width, kItemSize});
    }
  }
  mRedrawRequired = false;
  return true;
}

void AppScreen::renderListItem(int index, const nlohmann::json& item,
                               const display::Rectangle& rect) {
  (void)index;
  (void)item;
  (void)rect;
}

// ---------------------------------------------------------------------------------------
// Drawing helpers

std::shared_ptr<display::BitmapFont> AppScreen::rowFont() const {
  if (Application::font) return Application::font;
  if (platform::Runtime::installed() && platform::Runtime::current().fonts) {
    return platform::Runtime::current().fonts->find(STYLES::FONT_NAME);
  }
  return nullptr;
}

const std::shared_ptr<display::Texture>& AppScreen::quadTexture() {
  // Looked up until found: the atlas may arrive after the screen was made.
  if (!mQuadTexture && Root::assets) mQuadTexture = Root::assets->getTexture("QUAD");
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
  if (!texture || !mRowLayer || !mIconScratch || texture->width() <= 0) return 0;
  const double height = width * texture->height() / texture->width();
  // One image reused for every icon: filling the batch makes no display objects.
  mIconScratch->setTexture(texture);
  mIconScratch->setQuadSize(width, height);
  mIconScratch->setColor(color);
  mRowLayer->addQuad(*mIconScratch, display::Matrix::translation(x, y), alpha);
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
  const display::TextLayout layout = font->layout(text, box.width, box.height, format);
  font->appendLayout(*mTextLayer, layout, format.color, display::Matrix::translation(box.x, box.y),
                     alpha);
  if (!layout.glyphs.empty()) {
    const display::Rectangle& ink = layout.inkBounds;
    mTextLayer->addLabel(text, {box.x + ink.x, box.y + ink.y, ink.width, ink.height});
  }
  return layout.textWidth;
}

// ---------------------------------------------------------------------------------------
// Scrolling

double AppScreen::listTop() const {
  return mHeader && (mHeader->y() == 0 || mAlwaysShowHeader) ? kHeaderHeight : 0;
}

void AppScreen::cancelScrollTween() {
  if (mScrollTween != display::kNoAnimation) juggler().remove(mScrollTween);
}

void AppScreen::animateScrollY(double target, double seconds, Transition transition) {
  cancelScrollTween();
  display::Tween tween(this, seconds, transition);
  tween.animate([this] { return mScrollY; }, [this](double value) { setScrollY(value); }, target);
  mScrollTween = juggler().add(std::move(tween));
}

void AppScreen::moveHeader(double y) {
  juggler().removeTweens(mHeader.get());
  display::Tween tween(*mHeader, kHeaderSeconds, Transition::kEaseOut);
  tween.animate(display::DisplayProperty::kY, y);
  juggler().add(std::move(tween));
}

void AppScreen::scrollToIndex(int itemIndex, bool animated) {
  if (mListData.empty()) return;
  const int last = static_cast<int>(mListData.size()) - 1;
  itemIndex = std::clamp(itemIndex, 0, last);
  cancelScrollTween();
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
  if (mListData.empty()) return;
  const double top = listTop();
  const double h = contentHeight();
  const double maxScroll =
      h - (Application::STAGE_HEIGHT - STYLES::FOOTER_HEIGHT - STYLES::HEADER_HEIGHT);
  std::optional<double> target;
  if (mScrollY > top || h < mRenderHeight || (mScrollY >= 0 && mScrollY < top)) {
    target = top;
  } else if (mScrollY < -maxScroll) {
    target = -maxScroll;
  }
  if (!target) return;
  if (animated) {
    animateScrollY(*target, kScrollToSeconds, Transition::kEaseIn);
  } else {
    setScrollY(*target);
  }
}

// ---------------------------------------------------------------------------------------
// Touches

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

void AppScreen::cancelHoldTimer() {
  if (mHoldTimer == display::kNoAnimation) return;
  juggler().remove(mHoldTimer);
  mHoldTimer = display::kNoAnimation;
}

display::Point AppScreen::movementOf(const display::Touch& touch) {
  for (const TrackedTouch& tracked : mTrackedTouches) {
    if (tracked.id == touch.id()) return {touch.globalX() - tracked.x, touch.globalY() - tracked.y};
  }
  return {touch.globalX() - touch.previousGlobalX(), touch.globalY() - touch.previousGlobalY()};
}

void AppScreen::takeMovement(const display::Touch& touch) {
  for (TrackedTouch& tracked : mTrackedTouches) {
    if (tracked.id == touch.id()) {
      tracked.x = touch.globalX();
      tracked.y = touch.globalY();
      return;
    }
  }
  mTrackedTouches.push_back({touch.id(), touch.globalX(), touch.globalY()});
}

void AppScreen::forgetTouch(int id) {
  std::erase_if(mTrackedTouches, [id](const TrackedTouch& tracked) { return tracked.id == id; });
}

void AppScreen::onListTouch(display::Event& event) {
  auto* touches = dynamic_cast<display::TouchEvent*>(&event);
  if (!touches) return;

  // A finger's movement is measured from where it was last taken into account, so that
  // many small reports (a mouse, a slow finger) add up instead of each falling under the
  // threshold.
  std::erase_if(mTrackedTouches, [touches](const TrackedTouch& tracked) {
    return std::none_of(touches->touches().begin(), touches->touches().end(),
                        [&](const display::Touch& touch) { return touch.id() == tracked.id; });
  });
  for (const display::Touch& touch : touches->touches()) {
    if (touch.phase() == TouchPhase::kBegan && touch.isTouching(this)) {
      forgetTouch(touch.id());
      takeMovement(touch);
    }
  }

  bool stop = false;
  onTouchMoved(*touches, stop);
  if (stop) return;
  onTouchBegan(*touches);
  onTouchEnded(*touches, stop);
  if (stop) return;
  onRowTouchBegan(*touches);
  onRowTouchEnded(*touches);
}

void AppScreen::onTouchMoved(const display::TouchEvent& touches, bool& stop) {
  const display::Touch* touch = touches.getTouch(this, TouchPhase::kMoved);
  if (!touch) return;
  const display::Point movement = movementOf(*touch);

  if (mIsScrolling) {
    takeMovement(*touch);
    setScrollY(mScrollY + movement.y);
    stop = true;
    return;
  }
  if (movement.length() <= kMoveThreshold) return;

  takeMovement(*touch);
  cancelHoldTimer();
  if (std::abs(movement.x) > std::abs(movement.y)) {
    setScrollX(mScrollX + movement.x);
    mIsScrollingX = true;
    stop = true;
    return;
  }
  // Rows dragged sideways do not scroll until they are back.
  if (mScrollX == 0) {
    mScrollY += movement.y;
    mIsScrolling = true;
  }
  mRedrawRequired = true;
  stop = true;
}

void AppScreen::onTouchBegan(const display::TouchEvent& touches) {
  const display::Touch* touch = touches.getTouch(this, TouchPhase::kBegan);
  if (!touch) return;
  mIsScrolling = false;
  mIsScrollingX = false;
  startDragTime = nowMs();
  startDragX = touch->globalX();
  startDragY = touch->globalY();
  cancelHoldTimer();
  // A running settle or fling stops where it is.
  cancelScrollTween();
  mScrollTween = display::kNoAnimation;
  // The finger takes over from a wheel turn that has not settled yet.
  if (mWheelSettle != display::kNoAnimation) {
    juggler().remove(mWheelSettle);
    mWheelSettle = display::kNoAnimation;
  }
}

void AppScreen::onTouchEnded(const display::TouchEvent& touches, bool& stop) {
  const display::Touch* touch = touches.getTouch(this, TouchPhase::kEnded);
  if (!touch) return;
  cancelHoldTimer();
  const double duration = nowMs() - startDragTime;
  // Speeds over a release in the very millisecond of the press: as fast as one ms allows,
  // never a division by zero.
  const double elapsed = std::max(duration, 1.0);

  if (!mIsScrolling && mScrollTween == display::kNoAnimation) {
    const double swipeDistance = kSwipeDistance * Application::STAGE_WIDTH;
    if (mScrollX >= swipeDistance) {
      if (onGestureSwipeRight()) {
        stop = true;
        return;
      }
    } else if (mScrollX <= -swipeDistance) {
      if (onGestureSwipeLeft()) {
        stop = true;
        return;
      }
    }
    const double speedX = (touch->globalX() - startDragX) / elapsed;
    if (speedX > kSwipeSpeed) {
      if (onGestureSwipeRight()) {
        stop = true;
        return;
      }
    } else if (speedX < -kSwipeSpeed) {
      if (onGestureSwipeLeft()) {
        stop = true;
        return;
      }
    }
  }

  if (mScrollX != 0) {
    display::Tween tween(this, kSpringBackSeconds, Transition::kEaseOut);
    tween.animate([this] { return mScrollX; }, [this](double value) { setScrollX(value); }, 0);
    juggler().add(std::move(tween));
  }

  if (mIsScrolling) {
    const double speedY = (touch->globalY() - startDragY) / elapsed;
    releaseVerticalScroll(duration, speedY, speedY < 0);
    stop = true;
  }
}

void AppScreen::releaseVerticalScroll(double durationMs, double speed, bool movedUp) {
  mIsScrolling = false;
  const double h = contentHeight();
  const double maxScroll = h - (Application::STAGE_HEIGHT - STYLES::FOOTER_HEIGHT);

  if (mScrollY > 0 || h < mRenderHeight) {
    animateScrollY(listTop(), kSettleSeconds, Transition::kEaseIn);
    if (durationMs >= kPullDownMs && mScrollY >= mHeader->y() + kPullDownDistance &&
        onGesturePullDownAndRelease()) {
      return;
    }
  } else if (mScrollY < -maxScroll) {
    animateScrollY(-maxScroll, kSettleSeconds, Transition::kEaseIn);
  }

  double target = std::max(mScrollY + speed * kFlingMs, -maxScroll);
  if (movedUp) {
    if (target > 0) target = 0;
    if (!mAlwaysShowHeader) moveHeader(-kHeaderHeight);
  } else {
    if (target > 0) target = kHeaderHeight;
    moveHeader(0);
  }
  // Stays set until the next touch begins, so the fling is not taken for a tap.
  mIsScrolling = true;
  animateScrollY(target, kSettleSeconds, Transition::kEaseOut);
}

void AppScreen::onRowTouchBegan(const display::TouchEvent& touches) {
  const std::vector<const display::Touch*> began =
      touches.getTouches(mRowLayer.get(), TouchPhase::kBegan);
  if (began.empty()) return;
  cancelHoldTimer();
  const int row = rowAt(began.front()->location(this).y);
  if (row < 0 || began.size() != 1 || mIsScrolling || mIsScrollingX ||
      mScrollTween != display::kNoAnimation) {
    return;
  }
  mHoldTimer = juggler().delayCall(
      [this, row] {
        mHoldTimer = display::kNoAnimation;
        if (!mIsScrolling) onGestureTapAndHold(row);
      },
      kHoldSeconds, 1, this);
}

void AppScreen::onRowTouchEnded(const display::TouchEvent& touches) {
  const display::Touch* touch = touches.getTouch(mRowLayer.get(), TouchPhase::kEnded);
  if (!touch) return;
  cancelHoldTimer();
  const int row = rowAt(touch->location(this).y);
  if (row < 0 || mScrollX != 0) return;
  const display::Point tap = touch->location(mRowLayer.get());
  onGestureTapItem(row, tap.x, tap.y);
}

// ---------------------------------------------------------------------------------------
// The mouse wheel: the notches of one turn scroll like one drag, released when they stop.

void AppScreen::onScrollWheel(display::Event& event) {
  const auto* wheel = dynamic_cast<const display::ScrollWheelEvent*>(&event);
  if (!wheel || wheel->deltaY() == 0) return;
  cancelScrollTween();
  if (mWheelSettle == display::kNoAnimation) {
    mWheelStartTime = nowMs();
    mWheelTravel = 0;
    cancelHoldTimer();
  }
  mIsScrolling = true;
  mWheelTravel += wheel->deltaY();
  setScrollY(mScrollY + wheel->deltaY());
  if (mWheelSettle == display::kNoAnimation ||
      !juggler().reschedule(mWheelSettle, kWheelQuietSeconds)) {
    mWheelSettle = juggler().delayCall([this] { settleWheel(); }, kWheelQuietSeconds, 1, this);
  }
}

void AppScreen::settleWheel() {
  mWheelSettle = display::kNoAnimation;
  // No momentum: the list stays where the wheel left it, unless it is past an edge.
  releaseVerticalScroll(nowMs() - mWheelStartTime, 0, mWheelTravel < 0);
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
  const auto consume = [&event] {
    event.preventDefault();
    event.stopImmediatePropagation();
  };

  if (closeOverlay && closeOverlay()) {
    consume();
    return;
  }

  const ScreenParams::Value* history = params.find("HISTORY");
  const nlohmann::json* record = params.json("HISTORY");
  if (!history || (record && record->is_null())) return;  // the system's Back applies
  consume();
  stopListeningForKeys();
  if (const ScreenClass* screenClass = params.screenClass("HISTORY"); screenClass && *screenClass) {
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
  return false;
}

bool AppScreen::onGestureSwipeRight() {
  return false;
}

bool AppScreen::onGestureSwipeLeft() {
  return false;
}
