// The gesture recogniser on its own: sequences of touch events, waits and wheel notches, and
// the gestures it reports for each. The owner is a stand-in list: its sideways offset and
// pull follow the drags and scrolls it is told of, items are bands 100 points high from
// y = 0 to 500, and it answers the reports as each case says.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/device/clock.h"
#include "platform/display/juggler.h"
#include "platform/runtime/runtime.h"
#include "screens/GestureRecognizer.h"

namespace gesture_recognizer_test {
namespace {

namespace display = platform::display;
using display::Point;
using display::TouchPhase;
using Gesture = GestureRecognizer::Gesture;
using Kind = Gesture::Kind;
using Log = std::vector<std::string>;

// Frames of 1/64 s, so that every wait below is a whole number of frames and every time an
// exact number of milliseconds.
constexpr double kFrameSeconds = 1.0 / 64;

// One scripted input. Only the fields its `op` needs are read: `at` and `id` for touches, `amount`
// for waits and notches. `onItems` counts only on a kDown, since the finger keeps it until it
// lifts.
struct Step {
  enum class Op { kDown, kMove, kUp, kWait, kWheel } op;
  Point at{};
  int id = 1;
  bool onItems = true;  // began on the rows (else elsewhere on the list: the header)
  // Sent in one event with the next step.
  bool withNext = false;
  // Waits should be multiples of 1/64 s, because run() plays whole frames; 0.125 is 8 frames.
  double amount = 0;  // seconds of a wait, points of a notch
};

Step down(double x, double y, int id = 1) {
  return {.op = Step::Op::kDown, .at = {x, y}, .id = id};
}
// Only the flag makes this a header touch: a press at y = 20 still falls in item 0's band for
// itemAt(), so TapOnTheHeader shows that the flag alone is enough to report no tap.
Step downOnHeader(double x, double y, int id = 1) {
  return {.op = Step::Op::kDown, .at = {x, y}, .id = id, .onItems = false};
}
Step move(double x, double y, int id = 1) {
  return {.op = Step::Op::kMove, .at = {x, y}, .id = id};
}
Step up(double x, double y, int id = 1) {
  return {.op = Step::Op::kUp, .at = {x, y}, .id = id};
}
Step wait(double seconds) {
  return {.op = Step::Op::kWait, .amount = seconds};
}
// A positive `deltaY` pulls the content down, the same sign as a finger moving down.
Step notch(double deltaY) {
  return {.op = Step::Op::kWheel, .amount = deltaY};
}
// Marks a copy of the step so that run() applies it without sending. The step after it must be
// another touch, as only a touch step sends the event that carries both.
Step together(Step step) {
  step.withNext = true;
  return step;
}

// Turns a gesture into the text the cases compare. Numbers go through the stream's default six
// significant digits, so 150 points in 484.375 ms reads 0.309677; expected texts must be rounded
// the same way.
std::string describe(const Gesture& g) {
  std::ostringstream out;
  switch (g.kind) {
    case Kind::kPress:
      out << "press " << g.at.x << "," << g.at.y;
      break;
    case Kind::kDragSideways:
      out << "sideways " << g.by.x;
      break;
    // The distance here is all the movement since the press, not just the last report: one-point
    // moves from 300 to 297 give "scroll start -3", and the next point gives "scroll -1".
    case Kind::kScrollStart:
      out << "scroll start " << g.by.y;
      break;
    case Kind::kScroll:
      out << "scroll " << g.by.y;
      break;
    case Kind::kWheel:
      out << "wheel " << g.by.y;
      break;
    case Kind::kSwipeRight:
      out << "swipe right";
      break;
    case Kind::kSwipeLeft:
      out << "swipe left";
      break;
    case Kind::kRelease:
      out << "release";
      break;
    case Kind::kScrollEnd:
      // The speed is signed, in points per millisecond: 100 points up in 250 ms is -0.4. The
      // direction is printed separately because a wheel turn ends with speed 0 and still has one.
      out << "scroll end " << g.durationMs << " ms " << g.speed << (g.movedUp ? " up" : " down")
          << (g.pullDown ? " pull-down" : "");
      break;
    case Kind::kHold:
      out << "hold " << g.item;
      break;
    case Kind::kTap:
      out << "tap " << g.item << " at " << g.at.x << "," << g.at.y;
      break;
  }
  return out.str();
}

struct Answers {
  bool swipeHandled = false;
  bool pullDownHandled = false;
  bool animated = false;  // the list reports a scroll animation begun since the press
};

// A recogniser on a fake device clock and a frame clock of its own, fed like a frame loop
// feeds the app: one event per step, every touch of the moment in it.
class Harness {
public:
  // The callbacks hold `this`, and the scope holds the addresses of the clock and juggler, so a
  // Harness must stay where it was built.
  explicit Harness(Answers answers)
      : answers_(answers),
        scope_({.clock = &clock_, .juggler = &juggler_}),
        recognizer_({.onGesture = [this](const Gesture& g) { return answer(g); },
                     .state = [this] { return state(); },
                     .itemAt = [](Point at) { return itemAt(at); },
                     .target = this}) {}

  // Plays the steps in order. Only waits move time on: touches and notches happen at the current
  // moment, which is why a press, move and release without a wait lasts 0 ms.
  void run(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      switch (step.op) {
        case Step::Op::kWait:
          // The small tolerance keeps a rounding remainder from adding a frame; a real remainder
          // would cost a whole one.
          for (double left = step.amount; left > 1e-9; left -= kFrameSeconds) frame();
          break;
        case Step::Op::kWheel:
          // Goes straight to the recogniser without a touch event, so fingers that are down keep
          // their state for the next send().
          recognizer_.wheel(step.amount);
          break;
        case Step::Op::kDown:
        case Step::Op::kMove:
        case Step::Op::kUp:
          change(step);
          // A held-back change stays in `fingers_`, and the next touch step sends both, as when
          // two fingers land in one event.
          if (!step.withNext) send();
          break;
      }
    }
  }

  const Log& log() const { return log_; }
  bool scrolling() const { return recognizer_.scrolling(); }

private:
  struct Finger {
    Point at, previous;
    TouchPhase phase;
    bool onItems;
  };

  // Bands include their top edge and not their bottom one: y = 100 is item 1, y = 499 is item 4
  // and y = 500 is no item. The x position does not matter.
  static int itemAt(Point at) {
    if (at.y < 0 || at.y >= 500) return -1;
    return static_cast<int>(std::floor(at.y / 100));
  }

  void frame() {
    // The clock moves before the juggler, so that a delayed call fired by the juggler reads the
    // time of the frame it fires in. A frame is exactly 15.625 ms.
    clock_.advanceMs(kFrameSeconds * 1000);
    juggler_.advanceTime(kFrameSeconds);
  }

  // Records a step in the finger's state without telling the recogniser; send() does that.
  void change(const Step& step) {
    if (step.op == Step::Op::kDown) {
      fingers_[step.id] = {step.at, step.at, TouchPhase::kBegan, step.onItems};
      return;
    }
    // at() throws for an id that is not down, so a move or release without its press fails the
    // test instead of inventing a finger.
    Finger& finger = fingers_.at(step.id);
    // Must come before `at` is overwritten, or every move would report no distance.
    finger.previous = finger.at;
    finger.at = step.at;
    finger.phase = step.op == Step::Op::kUp ? TouchPhase::kEnded : TouchPhase::kMoved;
  }

  // Reports every finger that is down, in order of id, including those that did not change since
  // the last event.
  void send() {
    std::vector<GestureRecognizer::Contact> contacts;
    for (const auto& [id, finger] : fingers_) {
      contacts.push_back({.id = id,
                          .phase = finger.phase,
                          .at = finger.at,
                          .previous = finger.previous,
                          .onList = true,
                          .onItems = finger.onItems});
    }
    recognizer_.touch(contacts);
    // A lifted finger is reported once as ended and then forgotten, so the same id can be pressed
    // again later.
    std::erase_if(fingers_,
                  [](const auto& entry) { return entry.second.phase == TouchPhase::kEnded; });
    // The remaining fingers become stationary with no distance left to report; otherwise the next
    // event would repeat their last press or move.
    for (auto& [id, finger] : fingers_) {
      finger.phase = TouchPhase::kStationary;
      finger.previous = finger.at;
    }
  }

  // Built afresh on each call, so the recogniser sees the drags and scrolls that answer() has
  // already applied.
  GestureRecognizer::ListState state() const {
    return {
        .offsetX = offsetX_, .pulledBy = pulledBy_, .width = 320, .animated = answers_.animated};
  }

  // Logs the gesture first, then replies as the list would. The offsets add up and are not put
  // back on release, which is harmless while each case has its own Harness.
  bool answer(const Gesture& g) {
    log_.push_back(describe(g));
    switch (g.kind) {
      case Kind::kDragSideways:
        offsetX_ += g.by.x;
        return true;
      case Kind::kScrollStart:
        // As a list does: rows dragged sideways do not scroll.
        if (offsetX_ != 0) {
          // Marks the refusal in the entry just logged. After a refusal the next move asks to
          // start again with its own distance: -70, then -80 for the move from 180 to 100.
          log_.back() += " (refused)";
          return false;
        }
        pulledBy_ += g.by.y;
        return true;
      case Kind::kScroll:
      case Kind::kWheel:
        // Wheel notches add to the same pull as finger scrolls: four of 40 make 160, beyond the 96
        // of a pull-down.
        pulledBy_ += g.by.y;
        return true;
      case Kind::kSwipeRight:
      case Kind::kSwipeLeft:
        // The reply shows in the log: a handled swipe is the last entry, while an unhandled one is
        // followed by "release".
        return answers_.swipeHandled;
      case Kind::kScrollEnd:
        // True ends the scroll, so scrolling() is false afterwards; a scroll end without a
        // pull-down is never claimed.
        return g.pullDown && answers_.pullDownHandled;
      default:
        return true;
    }
  }

  Answers answers_;
  platform::FakeClock clock_{1000};
  display::Juggler juggler_;
  // Declared after the clock and juggler it points to and before the recogniser, so the recogniser
  // is built inside the scope and destroyed before it ends.
  platform::RuntimeScope scope_;
  GestureRecognizer recognizer_;
  std::map<int, Finger> fingers_;
  Log log_;
  double offsetX_ = 0;
  double pulledBy_ = 0;
};

// A sequence, the exact log it must give, and whether the recogniser still counts as scrolling
// after the last step.
struct Case {
  const char* name;
  std::vector<Step> steps;
  Log gestures;
  bool scrollingAfter = false;
  Answers answers{};
};

// Makes GoogleTest print the case's name in failure messages instead of the raw bytes of the
// struct.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class GestureRecognizerTest : public testing::TestWithParam<Case> {};

TEST_P(GestureRecognizerTest, ReportsTheGesturesOfTheSequence) {
  const Case& c = GetParam();
  Harness harness(c.answers);
  harness.run(c.steps);
  EXPECT_EQ(harness.log(), c.gestures);
  EXPECT_EQ(harness.scrolling(), c.scrollingAfter);
}

// Pairs of cases sit on either side of a limit. A hold comes at 64 frames and not at 60. A move of
// 2 points is still a tap, 2.5 is a drag. Sideways, 50 + 80 = 130 points is a swipe however slow,
// 127 is not; 60 points swipe in 125 ms but not in 250 ms. A wheel turn ends on the first frame
// past 0.2 s of quiet, the 13th: 125 + 203.125 = 328.125 ms.
const Case kCases[] = {
    // Taps and holds.
    {"Tap",
     {down(100, 150), wait(0.125), up(100, 150)},
     {"press 100,150", "release", "tap 1 at 100,150"}},
    {"TapAfterAMoveOfTwoPoints",
     {down(100, 150), move(102, 150), wait(0.125), up(102, 150)},
     {"press 100,150", "release", "tap 1 at 102,150"}},
    {"MoveOfTwoAndAHalfPointsIsADrag",
     {down(100, 150), move(102.5, 150), wait(0.125), up(102.5, 150)},
     {"press 100,150", "sideways 2.5", "release"}},
    {"TapOffTheItems", {down(100, 520), wait(0.125), up(100, 520)}, {"press 100,520", "release"}},
    {"TapOnTheHeader",
     {downOnHeader(100, 20), wait(0.125), up(100, 20)},
     {"press 100,20", "release"}},
    {"ReleasedBeforeTheSecondIsATap",
     {down(100, 250), wait(0.9375), up(100, 250), wait(1)},
     {"press 100,250", "release", "tap 2 at 100,250"}},
    {"HeldForASecond",
     {down(100, 250), wait(1), up(100, 250)},
     {"press 100,250", "hold 2", "release", "tap 2 at 100,250"}},
    {"HoldOfTheItemPressedEvenWhenReleasedElsewhere",
     {down(100, 250), wait(1), up(100, 350)},
     {"press 100,250", "hold 2", "release", "tap 3 at 100,350"}},
    {"AMoveCancelsTheHold",
     {down(100, 250), wait(0.5), move(100, 253), wait(1)},
     {"press 100,250", "scroll start 3"},
     true},
    {"TwoFingersInOneEventHoldNothing",
     {together(down(100, 250)), down(200, 250, 2), wait(1.5)},
     {"press 100,250"}},
    {"ANewFingerCancelsTheHold",
     {down(100, 250), wait(0.5), downOnHeader(200, 20, 2), wait(1)},
     {"press 100,250", "press 200,20"}},
    {"NoHoldWhileTheListAnimates",
     {down(100, 250), wait(1.5)},
     {"press 100,250"},
     false,
     {.animated = true}},

    // Scrolls.
    {"SmallReportsAddUpToAScroll",
     {down(160, 300), move(160, 299), move(160, 298), move(160, 297), move(160, 296)},
     {"press 160,300", "scroll start -3", "scroll -1"},
     true},
    {"ADragUpIsAScrollThenAFling",
     {down(160, 300), wait(0.25), move(160, 250), move(160, 200), up(160, 200)},
     {"press 160,300", "scroll start -50", "scroll -50", "release", "scroll end 250 ms -0.4 up"},
     true},
    {"AReleaseInTheMillisecondOfThePressCountsAsOneMillisecond",
     {down(160, 300), move(160, 290), up(160, 290)},
     {"press 160,300", "scroll start -10", "release", "scroll end 0 ms -10 up"},
     true},
    {"NoTapAfterAScroll",
     {down(160, 200), move(160, 210), wait(0.5), up(160, 210), wait(1)},
     {"press 160,200", "scroll start 10", "release", "scroll end 500 ms 0.02 down"},
     true},

    // The pull-down: scrolled down 96 points and let go after 500 ms or more.
    {"PullDownAtTheMark",
     {down(160, 100), move(160, 196), wait(0.5), up(160, 196)},
     {"press 160,100", "scroll start 96", "release", "scroll end 500 ms 0.192 down pull-down"},
     true},
    {"PullDownHandledEndsTheScroll",
     {down(160, 100), move(160, 250), wait(0.75), up(160, 250)},
     {"press 160,100", "scroll start 150", "release", "scroll end 750 ms 0.2 down pull-down"},
     false,
     {.pullDownHandled = true}},
    {"PulledShortOfTheMark",
     {down(160, 100), move(160, 195), wait(0.5), up(160, 195)},
     {"press 160,100", "scroll start 95", "release", "scroll end 500 ms 0.19 down"},
     true},
    {"LetGoTooSoonForAPullDown",
     {down(160, 100), move(160, 250), wait(0.484375), up(160, 250)},
     {"press 160,100", "scroll start 150", "release", "scroll end 484.375 ms 0.309677 down"},
     true},

    // Sideways drags and swipes.
    {"SwipeByDistance",
     {down(100, 250), move(150, 250), wait(2), move(230, 250), up(230, 250)},
     {"press 100,250", "sideways 50", "sideways 80", "swipe right", "release"}},
    {"SwipeByDistanceHandled",
     {down(100, 250), move(150, 250), wait(2), move(230, 250), up(230, 250)},
     {"press 100,250", "sideways 50", "sideways 80", "swipe right"},
     false,
     {.swipeHandled = true}},
    {"SwipeLeftByDistance",
     {down(250, 250), move(200, 250), wait(2), move(120, 250), up(120, 250)},
     {"press 250,250", "sideways -50", "sideways -80", "swipe left", "release"}},
    {"ShortOfTheDistanceAndSlow",
     {down(100, 250), move(150, 250), wait(2), move(227, 250), up(227, 250)},
     {"press 100,250", "sideways 50", "sideways 77", "release"}},
    {"SwipeBySpeed",
     {down(100, 250), move(160, 250), wait(0.125), up(160, 250)},
     {"press 100,250", "sideways 60", "swipe right", "release"}},
    {"SwipeLeftBySpeedHandled",
     {down(200, 250), move(140, 250), wait(0.125), up(140, 250)},
     {"press 200,250", "sideways -60", "swipe left"},
     false,
     {.swipeHandled = true}},
    {"TooSlowForASwipe",
     {down(100, 250), move(160, 250), wait(0.25), up(160, 250)},
     {"press 100,250", "sideways 60", "release"}},
    {"NoSwipeWhileTheListAnimates",
     {down(100, 250), move(160, 250), up(160, 250)},
     {"press 100,250", "sideways 60", "release"},
     false,
     {.swipeHandled = true, .animated = true}},
    {"NoScrollWhileTheRowsAreOffToTheSide",
     {down(100, 250), move(160, 250), move(163, 180), move(163, 100), wait(0.5), up(163, 100)},
     {"press 100,250", "sideways 60", "scroll start -70 (refused)", "scroll start -80 (refused)",
      "release"}},

    // The wheel: notches of one turn scroll like one drag, let go 0.2 s after the last.
    {"WheelTurnEndsWhenQuiet",
     {notch(-40), wait(0.125), notch(-40), wait(0.1875), wait(0.5)},
     {"wheel -40", "wheel -40", "scroll end 328.125 ms 0 up"},
     true},
    {"WheelTurnedUpLongEnoughIsAPullDown",
     {notch(40), wait(0.125), notch(40), wait(0.125), notch(40), wait(0.125), notch(40), wait(0.5)},
     {"wheel 40", "wheel 40", "wheel 40", "wheel 40", "scroll end 578.125 ms 0 down pull-down"},
     true},
    {"APressTakesOverFromTheWheel",
     {notch(-40), down(160, 250), wait(0.5)},
     {"wheel -40", "press 160,250"}},
    {"AFingerMovedDuringTheWheelScrollsOn",
     {down(160, 250), notch(-40), move(160, 251)},
     {"press 160,250", "wheel -40", "scroll 1"},
     true},
};

INSTANTIATE_TEST_SUITE_P(Sequences, GestureRecognizerTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           // The name becomes part of the test's name, so it must be unique in the
                           // table and use only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace gesture_recognizer_test
