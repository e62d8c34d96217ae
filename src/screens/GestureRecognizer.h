#pragma once
// Tells the list screens' gestures apart: from the touches of each touch event and the
// notches of the wheel it recognises presses, sideways drags, vertical scrolls and their
// release (with the pull-down), swipes, taps and holds, and reports each to its owner.
//
// The recogniser keeps only the fingers' state: which finger is followed, where it came down
// and when, whether it scrolls, the hold timer, the wheel's turn. Everything the list shows
// (scroll position, sideways offset, animations, rows) is the owner's; the recogniser asks
// for the little of it it needs (ListState, itemAt) and the owner answers the reports.
//
// Durations come from the device clock, the hold and the wheel's quiet time from the frame
// clock (the juggler), both those of the installed runtime. The delayed calls carry the
// owner's target, so cancelling the owner's calls (`removeByTarget(owner)`) cancels them.

#include <functional>
#include <span>
#include <vector>

#include "platform/display/geometry.h"
#include "platform/display/juggler.h"
#include "platform/display/touch.h"

class GestureRecognizer {
public:
  // A finger has to travel more than this (points) before it drags or scrolls; less is a
  // tap or a hold.
  static constexpr double kMoveThreshold = 2;
  // A sideways drag of this share of the list's width is a swipe, whatever its speed ...
  static constexpr double kSwipeDistance = 0.4;
  // ... and so is a release faster than this, in points per millisecond.
  static constexpr double kSwipeSpeed = 0.3;
  // A scroll released after this long with the list pulled this far down is a pull-down.
  static constexpr double kPullDownMs = 500;
  static constexpr double kPullDownDistance = 96;
  static constexpr double kHoldSeconds = 1;
  // The wheel arrives in notches; its turn is released once they have stopped this long.
  static constexpr double kWheelQuietSeconds = 0.2;

  // One touch of a touch event, as the owner sees it. Positions are stage points.
  struct Contact {
    int id;
    platform::display::TouchPhase phase;
    platform::display::Point at;
    platform::display::Point previous;  // where the touch was at its previous report
    bool onList;                        // it began on the list (anywhere on the screen)
    bool onItems;                       // it began on the rows
  };

  struct Gesture {
    enum class Kind {
      kPress,         // a finger came down on the list at `at`
      kDragSideways,  // it moved the rows sideways by `by.x`
      kScrollStart,   // it starts scrolling the list by `by.y`; false: the list stays
      kScroll,        // it scrolls on by `by.y`
      kWheel,         // a notch of the wheel, `by.y` (positive moves the content down)
      kSwipeRight,    // true: handled, the release ends there
      kSwipeLeft,     //
      kRelease,       // a finger left the list (not taken by a handled swipe)
      kScrollEnd,     // the finger or the wheel let go of a scroll; true: no fling follows
      kHold,          // `item` held for kHoldSeconds
      kTap,           // `item` tapped at `at`
    };
    Kind kind;
    platform::display::Point at{};
    platform::display::Point by{};
    int item = -1;
    // Of kScrollEnd: how long the scroll lasted, the speed it was let go at (points per ms,
    // signed as `by`), its direction, and whether it counts as a pull-down.
    double durationMs = 0;
    double speed = 0;
    bool movedUp = false;
    bool pullDown = false;
  };

  // What the recogniser asks of the list when a finger lifts or the wheel settles.
  struct ListState {
    double offsetX = 0;     // how far the rows lie dragged sideways
    double pulledBy = 0;    // how far the list's top lies below the header's top
    double width = 0;       // the list's width, points
    bool animated = false;  // a scroll animation began since the finger came down
  };

  struct Owner {
    // Answers a report; what the answer means is said by the kind (ignored where not).
    std::function<bool(const Gesture&)> onGesture;
    std::function<ListState()> state;
    // The item under a stage point, -1 for none.
    std::function<int(platform::display::Point)> itemAt;
    // The target of the recogniser's delayed calls.
    const void* target = nullptr;
  };

  explicit GestureRecognizer(Owner owner);
  ~GestureRecognizer();
  GestureRecognizer(const GestureRecognizer&) = delete;
  GestureRecognizer& operator=(const GestureRecognizer&) = delete;

  // Every touch of one touch event, whatever its target.
  void touch(std::span<const Contact> contacts);
  // One notch of the wheel; 0 is no notch.
  void wheel(double deltaY);

  // Scrolling vertically, by a finger or the wheel; after a fling until the next press.
  bool scrolling() const { return mScrolling; }
  void cancelHold();

private:
  struct TrackedTouch {
    int id;
    double x, y;  // where its movement was last taken into account, stage points
  };

  bool report(const Gesture& gesture) const;
  void onMoved(std::span<const Contact> contacts, bool& stop);
  void onBegan(std::span<const Contact> contacts);
  void onEnded(std::span<const Contact> contacts, bool& stop);
  void onItemBegan(std::span<const Contact> contacts);
  void onItemEnded(std::span<const Contact> contacts);
  // The end of a scroll; kScrollEnd's answer decides whether the recogniser still counts
  // the list as scrolling (a fling) until the next press.
  void endScroll(double durationMs, double speed, bool movedUp);
  void settleWheel();
  void cancelWheelSettle();

  // The movement of a touch since it was last taken into account; `take` makes the current
  // position the new reference.
  platform::display::Point movementOf(const Contact& contact) const;
  void takeMovement(const Contact& contact);
  void forgetTouch(int id);

  Owner mOwner;
  bool mScrolling = false;          // scrolling vertically
  bool mDraggingSideways = false;   // dragging horizontally
  double mStartTime = 0;            // device clock, ms
  platform::display::Point mStart;  // where the finger came down, stage points
  platform::display::AnimationId mHoldTimer = platform::display::kNoAnimation;
  std::vector<TrackedTouch> mTrackedTouches;

  // The wheel: its movement since the first notch, when that came, and the quiet-time call
  // that then ends its turn.
  double mWheelStartTime = 0;
  double mWheelTravel = 0;
  platform::display::AnimationId mWheelSettle = platform::display::kNoAnimation;
};
