// The list screen's keyboard focus: which buttons and rows take it, the keys that move it and
// work it, Page Up and Page Down, and the ring that shows it.

#include <algorithm>
#include <cmath>

#include "Application.h"
#include "display/ImageButton.h"
#include "platform/display/display_object_container.h"
#include "platform/display/event.h"
#include "platform/display/input_events.h"
#include "platform/display/quad.h"
#include "platform/display/quad_batch.h"
#include "platform/display/sprite.h"
#include "platform/display/touch.h"
#include "screens/AppScreen.h"
#include "screens/FocusRing.h"
#include "screens/ScreenStyles.h"

namespace display = platform::display;
namespace key_code = display::key_code;

namespace {

using namespace screen_styles;

// A row cut down to less than this by the header or the stage's edge shows no ring.
constexpr double kLeastRingHeight = 8;

bool isInside(const display::DisplayObject& object, const display::DisplayObject* ancestor) {
  if (!ancestor) return false;
  for (const display::DisplayObject* at = &object; at; at = at->parent()) {
    if (at == ancestor) return true;
  }
  return false;
}

template <typename Visit>
void visitButtons(const display::DisplayObjectContainer& container, const Visit& visit) {
  for (const std::shared_ptr<display::DisplayObject>& child : container.children()) {
    if (!child->visible() || !child->touchable()) continue;
    if (auto button = std::dynamic_pointer_cast<ImageButton>(child)) {
      visit(button);
    } else if (auto* inner = dynamic_cast<const display::DisplayObjectContainer*>(child.get())) {
      visitButtons(*inner, visit);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Targets

bool AppScreen::rowsTakeFocus() const {
  // Rows take the focus exactly when they take taps.
  return hasEventListener(display::event_type::kTouch, this);
}

bool AppScreen::takesFocus(const ImageButton& button) const {
  for (const display::DisplayObject* at = &button; at && at != this; at = at->parent()) {
    if (!at->visible() || !at->touchable()) return false;
  }
  if (!isInside(button, this)) return false;
  display::Rectangle box = button.boundsIn(this);
  // A header that scrolled away still offers its buttons: focusing one brings it back.
  if (mHeader && isInside(button, mHeader.get())) box.y -= mHeader->y();
  const display::Rectangle shown{0, 0, static_cast<double>(Application::STAGE_WIDTH),
                                 static_cast<double>(Application::STAGE_HEIGHT)};
  return !box.intersection(shown).isEmpty();
}

std::vector<AppScreen::FocusTarget> AppScreen::focusTargets() const {
  std::vector<FocusTarget> targets;
  visitButtons(*this, [&](const std::shared_ptr<ImageButton>& button) {
    if (!takesFocus(*button)) return;
    display::Rectangle box = button->boundsIn(this);
    if (mHeader && isInside(*button, mHeader.get())) box.y -= mHeader->y();
    targets.push_back({.box = box, .row = -1, .button = button});
  });
  std::stable_sort(targets.begin(), targets.end(), [](const FocusTarget& a, const FocusTarget& b) {
    if (a.box.y != b.box.y) return a.box.y < b.box.y;
    return a.box.x < b.box.x;
  });
  if (rowsTakeFocus()) {
    const double width = Application::STAGE_WIDTH;
    for (int row = 0; row < rowCount(); ++row) {
      if (!rowExists(row)) continue;
      targets.push_back({.box = {mScrollX, mScrollY + row * kRowHeight, width, kRowHeight},
                         .row = row,
                         .button = nullptr});
    }
  }
  return targets;
}

// ---------------------------------------------------------------------------------------
// Keys

void AppScreen::handleFocusKeys(display::Event& event) {
  const auto* key = dynamic_cast<const display::KeyboardEvent*>(&event);
  if (!key || Application::instance().getScreen() != this) return;
  // The map overlay lies over the screen and keeps its keys.
  if (Application::overlayShown()) return;
  switch (key->keyCode()) {
    case key_code::kTab:
      moveFocus(key->shiftKey() ? FocusMove::kPrevious : FocusMove::kNext);
      break;
    case key_code::kUp:
      moveFocus(FocusMove::kUp);
      break;
    case key_code::kDown:
      moveFocus(FocusMove::kDown);
      break;
    case key_code::kLeft:
      moveFocus(FocusMove::kLeft);
      break;
    case key_code::kRight:
      moveFocus(FocusMove::kRight);
      break;
    case key_code::kEnter:
    case key_code::kSpace:
      // Without the ring Enter keeps the meaning a screen gives it (the search keypad's OK).
      if (!activateFocus()) return;
      break;
    case key_code::kPageUp:
      scrollPage(-1);
      break;
    case key_code::kPageDown:
      scrollPage(1);
      break;
    default:
      return;
  }
  // A key that changed screens must not reach the next screen's listener too.
  event.preventDefault();
  event.stopImmediatePropagation();
}

void AppScreen::hideFocusOnTouch(display::Event& event) {
  const auto* touches = dynamic_cast<const display::TouchEvent*>(&event);
  if (!touches) return;
  for (const display::Touch& touch : touches->touches()) {
    if (touch.phase() == display::TouchPhase::kBegan) {
      Application::instance().setKeyboardFocus(false);
      return;
    }
  }
}

void AppScreen::moveFocus(FocusMove move) {
  const std::vector<FocusTarget> targets = focusTargets();
  const std::shared_ptr<ImageButton> button = mFocusButton.lock();
  std::optional<std::size_t> current;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if ((button && targets[i].button == button) ||
        (!button && mFocusRow >= 0 && targets[i].row == mFocusRow)) {
      current = i;
      break;
    }
  }
  Application& app = Application::instance();
  if (current && !app.keyboardFocus()) {
    // The first key after a touch shows where the focus was, without moving it.
    app.setKeyboardFocus(true);
    focus(targets[*current]);
    return;
  }
  app.setKeyboardFocus(true);
  if (!current && (move == FocusMove::kDown || move == FocusMove::kUp)) {
    // An arrow with nothing focused starts in the rows in view, whole or not (a short window
    // may show none whole).
    const double top = focusBandTop(), bottom = focusBandBottom();
    const auto inView = [&](const FocusTarget& t) {
      return t.row >= 0 && t.box.bottom() > top + 0.5 && t.box.y < bottom - 0.5;
    };
    const auto found = move == FocusMove::kDown
                           ? std::find_if(targets.begin(), targets.end(), inView)
                           : std::find_if(targets.rbegin(), targets.rend(), inView).base();
    if (move == FocusMove::kDown && found != targets.end()) {
      focus(*found);
      return;
    }
    if (move == FocusMove::kUp && found != targets.begin()) {
      focus(*std::prev(found));
      return;
    }
  }
  std::vector<display::Rectangle> boxes;
  boxes.reserve(targets.size());
  for (const FocusTarget& target : targets) boxes.push_back(target.box);
  if (const std::optional<std::size_t> next = nextFocus(boxes, current, move)) {
    focus(targets[*next]);
  }
}

void AppScreen::focus(const FocusTarget& target) {
  mFocusButton = target.button;
  mFocusRow = target.button ? -1 : target.row;
  if (target.button) {
    if (mHeader && mHeader->y() != 0 && isInside(*target.button, mHeader.get())) {
      showHeaderWithWholeRows();
    }
  } else {
    bringRowIntoView(target.row);
  }
}

bool AppScreen::activateFocus() {
  if (!focusRingBox()) return false;
  if (const std::shared_ptr<ImageButton> button = mFocusButton.lock()) {
    // What a tap does, in its order; the button is held in case its click rebuilds it.
    button->onDown(button->data);
    button->onUp(button->data);
    button->onClick(button->data);
    return true;
  }
  if (!rowExists(mFocusRow)) return false;
  const int row = mFocusRow;
  bringRowIntoView(row);
  // The middle of the row, in the row layer's space: away from the boxes at either end that
  // some screens give a tap of their own.
  const double tapX = Application::STAGE_WIDTH / 2.0;
  const double tapY = mScrollY + (row + 0.5) * kRowHeight;
  onGestureTapItem(row, tapX, tapY);
  return true;
}

// ---------------------------------------------------------------------------------------
// Scrolling

double AppScreen::focusBandTop() const {
  return mHeader ? std::max(0.0, mHeader->y() + STYLES::HEADER_HEIGHT) : 0.0;
}

double AppScreen::focusBandBottom() const {
  return Application::STAGE_HEIGHT - STYLES::FOOTER_HEIGHT;
}

void AppScreen::bringRowIntoView(int row) {
  if (!rowExists(row)) return;
  const double top = mScrollY + row * kRowHeight;
  const double bandTop = focusBandTop(), bandBottom = focusBandBottom();
  double by = 0;
  if (top < bandTop) {
    by = bandTop - top;
  } else if (top + kRowHeight > bandBottom) {
    by = std::max(bandTop - top, bandBottom - (top + kRowHeight));
  }
  if (by == 0) return;
  cancelScrollTween();
  mScrollTween = display::kNoAnimation;
  setScrollY(mScrollY + by);
}

void AppScreen::scrollPage(int direction) {
  if (rowCount() == 0) return;
  const double band = focusBandBottom() - focusBandTop();
  const int rows = std::max(1, static_cast<int>(std::floor(band / kRowHeight)) - 1);
  cancelScrollTween();
  mScrollTween = display::kNoAnimation;
  setScrollY(mScrollY - direction * rows * kRowHeight);
  clampScroll(false);
  if (mFocusRow < 0 || !Application::instance().keyboardFocus()) return;
  // The focused row moves by as many rows as the list did, to the nearest row that exists.
  const int last = rowCount() - 1;
  int row = std::clamp(mFocusRow + direction * rows, 0, last);
  while (row >= 0 && row <= last && !rowExists(row)) row -= direction;
  if (rowExists(row)) {
    mFocusRow = row;
    bringRowIntoView(row);
  }
}

// ---------------------------------------------------------------------------------------
// The ring

std::optional<display::Rectangle> AppScreen::focusRingBox() const {
  if (!Application::instance().keyboardFocus() || Application::instance().getScreen() != this ||
      Application::overlayShown()) {
    return std::nullopt;
  }
  if (const std::shared_ptr<ImageButton> button = mFocusButton.lock()) {
    if (!takesFocus(*button)) return std::nullopt;
    return button->boundsIn(this);
  }
  if (!rowExists(mFocusRow) || !rowsTakeFocus()) return std::nullopt;
  const double top = std::max(mScrollY + mFocusRow * kRowHeight, focusBandTop());
  const double bottom = std::min(mScrollY + (mFocusRow + 1) * kRowHeight,
                                 static_cast<double>(Application::STAGE_HEIGHT));
  if (bottom - top < kLeastRingHeight) return std::nullopt;
  return display::Rectangle{mScrollX, top, static_cast<double>(Application::STAGE_WIDTH),
                            bottom - top};
}

void AppScreen::placeFocusRing() {
  const std::optional<display::Rectangle> box = focusRingBox();
  if (!box) {
    if (mFocusRing && mFocusRing->visible()) mFocusRing->setVisible(false);
    return;
  }
  if (!mFocusRing) mFocusRing = std::make_shared<FocusRing>();
  // The ring lies under the texts of what it frames, which may reach the very edge (a row's
  // code, the header's subtitle), so they stay whole over it: a row's ring right under the
  // text layer (the header covers it as it covers the row), a header button's in the header
  // right above its bar, any other button's above everything.
  display::DisplayObjectContainer* parent = this;
  const display::DisplayObject* under = nullptr;  // the ring goes right below it
  const display::DisplayObject* over = nullptr;   // or right above it
  display::Rectangle frame = *box;
  const std::shared_ptr<ImageButton> button = mFocusButton.lock();
  if (button && mHeader && mHeaderLine && isInside(*button, mHeader.get())) {
    parent = mHeader.get();
    over = mHeaderLine.get();
    frame = button->boundsIn(mHeader.get());
  } else if (!button && mTextLayer) {
    under = mTextLayer.get();
  }
  if (mFocusRing->parent() != parent) parent->addChild(mFocusRing);
  // Indexes among the other children, as setChildIndex counts them.
  const int ring = parent->childIndex(mFocusRing.get());
  const auto without = [ring](int index) { return index > ring ? index - 1 : index; };
  int wanted = parent->numChildren() - 1;
  if (under) wanted = without(parent->childIndex(under));
  if (over) wanted = without(parent->childIndex(over)) + 1;
  if (ring != wanted) parent->setChildIndex(mFocusRing.get(), wanted);
  mFocusRing->frame(frame);
  if (!mFocusRing->visible()) mFocusRing->setVisible(true);
}
