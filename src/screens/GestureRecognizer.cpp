// The recogniser in the order a touch event is taken apart: the fingers' movement, then a
// move, a press, a release, a press on a row and a release on one; then the wheel.

#include "screens/GestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/device/clock.h"
#include "platform/runtime/runtime.h"

namespace display = platform::display;
using display::TouchPhase;
using Kind = GestureRecognizer::Gesture::Kind;

namespace {

// The first contact on the list (or on the rows) in `phase`.
const GestureRecognizer::Contact* find(std::span<const GestureRecognizer::Contact> contacts,
                                       TouchPhase phase, bool onItems = false) {
  for (const GestureRecognizer::Contact& contact : contacts) {
    if (contact.phase == phase && (onItems ? contact.onItems : contact.onList)) return &contact;
  }
  return nullptr;
}

}  // namespace

GestureRecognizer::GestureRecognizer(Owner owner) : mOwner(std::move(owner)) {
  // Room for every finger, so following touches never allocates.
  mTrackedTouches.reserve(10);
}

GestureRecognizer::~GestureRecognizer() {
  if (!platform::Runtime::installed() || !platform::Runtime::current().juggler) return;
  cancelHold();
  cancelWheelSettle();
}

bool GestureRecognizer::report(const Gesture& gesture) const {
  return mOwner.onGesture && mOwner.onGesture(gesture);
}

void GestureRecognizer::cancelHold() {
  if (mHoldTimer == display::kNoAnimation) return;
  platform::Runtime::juggler().remove(mHoldTimer);
  mHoldTimer = display::kNoAnimation;
}

void GestureRecognizer::cancelWheelSettle() {
  if (mWheelSettle == display::kNoAnimation) return;
  platform::Runtime::juggler().remove(mWheelSettle);
  mWheelSettle = display::kNoAnimation;
}

display::Point GestureRecognizer::movementOf(const Contact& contact) const {
  for (const TrackedTouch& tracked : mTrackedTouches) {
    if (tracked.id == contact.id) return {contact.at.x - tracked.x, contact.at.y - tracked.y};
  }
  return contact.at - contact.previous;
}

void GestureRecognizer::takeMovement(const Contact& contact) {
  for (TrackedTouch& tracked : mTrackedTouches) {
    if (tracked.id == contact.id) {
      tracked.x = contact.at.x;
      tracked.y = contact.at.y;
      return;
    }
  }
  mTrackedTouches.push_back({contact.id, contact.at.x, contact.at.y});
}

void GestureRecognizer::forgetTouch(int id) {
  std::erase_if(mTrackedTouches, [id](const TrackedTouch& tracked) { return tracked.id == id; });
}

void GestureRecognizer::touch(std::span<const Contact> contacts) {
  // A finger's movement is measured from where it was last taken into account, so that
  // many small reports (a mouse, a slow finger) add up instead of each falling under the
  // threshold.
  std::erase_if(mTrackedTouches, [contacts](const TrackedTouch& tracked) {
    return std::none_of(contacts.begin(), contacts.end(),
                        [&](const Contact& contact) { return contact.id == tracked.id; });
  });
  for (const Contact& contact : contacts) {
    if (contact.phase == TouchPhase::kBegan && contact.onList) {
      forgetTouch(contact.id);
      takeMovement(contact);
    }
  }

  bool stop = false;
  onMoved(contacts, stop);
  if (stop) return;
  onBegan(contacts);
  onEnded(contacts, stop);
  if (stop) return;
  onItemBegan(contacts);
  onItemEnded(contacts);
}

void GestureRecognizer::onMoved(std::span<const Contact> contacts, bool& stop) {
  const Contact* contact = find(contacts, TouchPhase::kMoved);
  if (!contact) return;
  const display::Point movement = movementOf(*contact);

  if (mScrolling) {
    takeMovement(*contact);
    report({.kind = Kind::kScroll, .by = {0, movement.y}});
    stop = true;
    return;
  }
  if (movement.length() <= kMoveThreshold) return;

  takeMovement(*contact);
  cancelHold();
  if (std::abs(movement.x) > std::abs(movement.y)) {
    report({.kind = Kind::kDragSideways, .by = {movement.x, 0}});
    mDraggingSideways = true;
    stop = true;
    return;
  }
  if (report({.kind = Kind::kScrollStart, .by = {0, movement.y}})) mScrolling = true;
  stop = true;
}

void GestureRecognizer::onBegan(std::span<const Contact> contacts) {
  const Contact* contact = find(contacts, TouchPhase::kBegan);
  if (!contact) return;
  mScrolling = false;
  mDraggingSideways = false;
  mStartTime = platform::Runtime::clock().nowMs();
  mStart = contact->at;
  cancelHold();
  report({.kind = Kind::kPress, .at = contact->at});
  // The finger takes over from a wheel turn that has not ended yet.
  cancelWheelSettle();
}

void GestureRecognizer::onEnded(std::span<const Contact> contacts, bool& stop) {
  const Contact* contact = find(contacts, TouchPhase::kEnded);
  if (!contact) return;
  cancelHold();
  const double duration = platform::Runtime::clock().nowMs() - mStartTime;
  // Speeds over a release in the very millisecond of the press: as fast as one ms allows,
  // never a division by zero.
  const double elapsed = std::max(duration, 1.0);

  const ListState list = mOwner.state ? mOwner.state() : ListState{};
  if (!mScrolling && !list.animated) {
    const double swipeDistance = kSwipeDistance * list.width;
    if (list.offsetX >= swipeDistance) {
      if (report({.kind = Kind::kSwipeRight})) {
        stop = true;
        return;
      }
    } else if (list.offsetX <= -swipeDistance) {
      if (report({.kind = Kind::kSwipeLeft})) {
        stop = true;
        return;
      }
    }
    const double speedX = (contact->at.x - mStart.x) / elapsed;
    if (speedX > kSwipeSpeed) {
      if (report({.kind = Kind::kSwipeRight})) {
        stop = true;
        return;
      }
    } else if (speedX < -kSwipeSpeed) {
      if (report({.kind = Kind::kSwipeLeft})) {
        stop = true;
        return;
      }
    }
  }

  report({.kind = Kind::kRelease, .at = contact->at});

  if (mScrolling) {
    const double speedY = (contact->at.y - mStart.y) / elapsed;
    endScroll(duration, speedY, speedY < 0);
    stop = true;
  }
}

void GestureRecognizer::endScroll(double durationMs, double speed, bool movedUp) {
  mScrolling = false;
  const ListState list = mOwner.state ? mOwner.state() : ListState{};
  const bool pullDown = durationMs >= kPullDownMs && list.pulledBy >= kPullDownDistance;
  // Stays set after a fling until the next press, so the fling is not taken for a tap.
  if (!report({.kind = Kind::kScrollEnd,
               .durationMs = durationMs,
               .speed = speed,
               .movedUp = movedUp,
               .pullDown = pullDown})) {
    mScrolling = true;
  }
}

void GestureRecognizer::onItemBegan(std::span<const Contact> contacts) {
  const Contact* first = nullptr;
  int count = 0;
  for (const Contact& contact : contacts) {
    if (contact.phase != TouchPhase::kBegan || !contact.onItems) continue;
    if (!first) first = &contact;
    ++count;
  }
  if (!first) return;
  cancelHold();
  const int item = mOwner.itemAt ? mOwner.itemAt(first->at) : -1;
  const ListState list = mOwner.state ? mOwner.state() : ListState{};
  if (item < 0 || count != 1 || mScrolling || mDraggingSideways || list.animated) return;
  mHoldTimer = platform::Runtime::juggler().delayCall(
      [this, item] {
        mHoldTimer = display::kNoAnimation;
        if (!mScrolling) report({.kind = Kind::kHold, .item = item});
      },
      kHoldSeconds, 1, mOwner.target);
}

void GestureRecognizer::onItemEnded(std::span<const Contact> contacts) {
  const Contact* contact = find(contacts, TouchPhase::kEnded, /*onItems=*/true);
  if (!contact) return;
  cancelHold();
  const int item = mOwner.itemAt ? mOwner.itemAt(contact->at) : -1;
  if (item < 0) return;
  // Rows dragged sideways are not tapped.
  const ListState list = mOwner.state ? mOwner.state() : ListState{};
  if (list.offsetX != 0) return;
  report({.kind = Kind::kTap, .at = contact->at, .item = item});
}

// ---------------------------------------------------------------------------------------
// The mouse wheel: the notches of one turn scroll like one drag, released when they stop.

void GestureRecognizer::wheel(double deltaY) {
  if (deltaY == 0) return;
  if (mWheelSettle == display::kNoAnimation) {
    mWheelStartTime = platform::Runtime::clock().nowMs();
    mWheelTravel = 0;
    cancelHold();
  }
  mScrolling = true;
  mWheelTravel += deltaY;
  report({.kind = Kind::kWheel, .by = {0, deltaY}});
  display::Juggler& juggler = platform::Runtime::juggler();
  if (mWheelSettle == display::kNoAnimation ||
      !juggler.reschedule(mWheelSettle, kWheelQuietSeconds)) {
    mWheelSettle =
        juggler.delayCall([this] { settleWheel(); }, kWheelQuietSeconds, 1, mOwner.target);
  }
}

void GestureRecognizer::settleWheel() {
  mWheelSettle = display::kNoAnimation;
  // No momentum: the list stays where the wheel left it, unless it is past an edge.
  endScroll(platform::Runtime::clock().nowMs() - mWheelStartTime, 0, mWheelTravel < 0);
}
