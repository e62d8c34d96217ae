/*
 * Drives tweens and delayed calls by hand: time passes only through advanceTime, so expected
 * values can be worked out exactly. A tween reads its start through a getter and writes through a
 * setter, and the juggler holds it under an id and a target until it finishes or is removed. Many
 * tests change the juggler from inside its own callbacks, which has to work while an advance is
 * under way. The last test covers the waiting time that a frame loop can sleep by.
 */
#include "platform/display/juggler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/display_object.h"

namespace {

using platform::display::AnimationId;
using platform::display::applyTransition;
using platform::display::DisplayProperty;
using platform::display::Juggler;
using platform::display::Transition;
using platform::display::Tween;

// A tweenable value standing in for a property.
struct Value {
  double v = 0;
  // Both functions capture this, so a Value must stay in place and outlive the tweens that use it.
  Tween::Getter get() {
    return [this] { return v; };
  }
  Tween::Setter set() {
    return [this](double x) { v = x; };
  }
};

TEST(Transitions, CurvesAtChosenRatios) {
  struct Case {
    Transition transition;
    double at25, at50, at75;
  };
  // The eased rows are cubic. At 0.25, ease-in gives 0.25^3 = 0.015625, ease-out 1 - 0.75^3 =
  // 0.578125, and ease-in-out 4 * 0.25^3 = 0.0625.
  const Case cases[] = {
      {Transition::kLinear, 0.25, 0.5, 0.75},
      {Transition::kEaseIn, 0.015625, 0.125, 0.421875},
      {Transition::kEaseOut, 0.578125, 0.875, 0.984375},
      {Transition::kEaseInOut, 0.0625, 0.5, 0.9375},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.transition));
    // The ends are compared exactly, so that a finished tween lands on its end value without
    // rounding.
    EXPECT_EQ(applyTransition(c.transition, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(applyTransition(c.transition, 0.25), c.at25);
    EXPECT_DOUBLE_EQ(applyTransition(c.transition, 0.5), c.at50);
    EXPECT_DOUBLE_EQ(applyTransition(c.transition, 0.75), c.at75);
    EXPECT_EQ(applyTransition(c.transition, 1.0), 1.0);
  }
}

TEST(Tween, ValuesAtStartMiddleAndEndForEachTransition) {
  for (Transition t :
       {Transition::kLinear, Transition::kEaseIn, Transition::kEaseOut, Transition::kEaseInOut}) {
    SCOPED_TRACE(static_cast<int>(t));
    Juggler juggler;
    Value value{10};
    int completions = 0;
    juggler.add(Tween(&value, 2.0, t).animate(value.get(), value.set(), 30).onComplete([&] {
      ++completions;
    }));
    EXPECT_EQ(value.v, 10) << "nothing moves before the first advance";
    juggler.advanceTime(1.0);
    // Half of the 2 s has passed: linear gives 10 + 20 * 0.5 = 20, ease-in 10 + 20 * 0.125 = 12.5.
    EXPECT_DOUBLE_EQ(value.v, 10 + 20 * applyTransition(t, 0.5));
    EXPECT_EQ(completions, 0);
    juggler.advanceTime(1.0);
    EXPECT_EQ(value.v, 30);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(juggler.size(), 0u);
    // One more advance shows that completion is not reported twice.
    juggler.advanceTime(1.0);
    EXPECT_EQ(completions, 1);
  }
}

TEST(Tween, StartValueIsReadWhenTheDelayEnds) {
  Juggler juggler;
  Value value{0};
  juggler.add(Tween(&value, 1.0).animate(value.get(), value.set(), 100).setDelay(1.0));
  juggler.advanceTime(0.5);
  EXPECT_EQ(value.v, 0);
  value.v = 50;  // moved by someone else while the tween waits
  // The delay ends half-way into this frame; the other half counts into the tween.
  juggler.advanceTime(1.0);
  // Half-way from 50 to 100. Had the start been read when the tween was added, this would be 50.
  EXPECT_DOUBLE_EQ(value.v, 75);
}

TEST(Tween, RemovingATargetsTweensStopsThemMidWay) {
  Juggler juggler;
  Value a{0}, b{0}, c{0};
  bool aCompleted = false;
  juggler.add(Tween(&a, 1.0).animate(a.get(), a.set(), 10).onComplete([&] { aCompleted = true; }));
  // Moves c but is filed under a: removal goes by the target given to the tween, not by what its
  // setter writes.
  juggler.add(Tween(&a, 1.0).animate([&] { return c.v; }, [&](double x) { c.v = x; }, 10));
  juggler.add(Tween(&b, 1.0).animate(b.get(), b.set(), 10));
  AnimationId call = juggler.delayCall([] {}, 5.0, 1, &a);
  juggler.advanceTime(0.5);
  juggler.removeTweens(&a);
  EXPECT_FALSE(juggler.containsTweens(&a));
  EXPECT_TRUE(juggler.contains(call)) << "delayed calls of the target are not tweens";
  juggler.advanceTime(0.5);
  EXPECT_EQ(a.v, 5);
  EXPECT_EQ(c.v, 5);
  EXPECT_EQ(b.v, 10);
  EXPECT_FALSE(aCompleted);

  // Unlike removeTweens, this takes the target's delayed calls too.
  juggler.removeByTarget(&a);
  EXPECT_FALSE(juggler.contains(call));
}

TEST(Tween, CompletionMayStartTheNextTweenOfTheSameTarget) {
  Juggler juggler;
  Value value{0};
  juggler.add(Tween(&value, 1.0).animate(value.get(), value.set(), 10).onComplete([&] {
    // Added while the juggler is advancing. The new tween starts from the 10 just reached, so half
    // a second later it is at 5.
    juggler.add(Tween(&value, 1.0).animate(value.get(), value.set(), 0));
  }));
  juggler.advanceTime(1.0);
  EXPECT_EQ(value.v, 10);
  EXPECT_TRUE(juggler.containsTweens(&value));
  juggler.advanceTime(0.5);
  EXPECT_EQ(value.v, 5);
}

TEST(Tween, RepeatsForeverKeepingPhaseAndReverses) {
  Juggler juggler;
  Value turn{0}, swing{0};
  // A repeat count of 0 means forever, and a positive one is the total number of cycles. With the
  // last argument true, every second cycle runs backwards.
  juggler.add(Tween(&turn, 1.5).animate(turn.get(), turn.set(), 360).setRepeat(0));
  juggler.add(Tween(&swing, 1.0).animate(swing.get(), swing.set(), 1).setRepeat(3, 0, true));
  juggler.advanceTime(0.75);
  EXPECT_DOUBLE_EQ(turn.v, 180);
  EXPECT_DOUBLE_EQ(swing.v, 0.75);
  // 1.35 s in all, so swing is 0.35 into its second cycle: 1 - 0.35 = 0.65.
  juggler.advanceTime(0.6);
  EXPECT_DOUBLE_EQ(swing.v, 0.65) << "the second cycle runs backwards";
  juggler.advanceTime(0.9);  // 2.25 s: one turn done and half-way into the next
  EXPECT_DOUBLE_EQ(turn.v, 180);
  EXPECT_DOUBLE_EQ(swing.v, 0.25) << "the third cycle runs forwards again";
  juggler.advanceTime(100);
  EXPECT_TRUE(juggler.containsTweens(&turn));
  EXPECT_FALSE(juggler.containsTweens(&swing));
  EXPECT_EQ(swing.v, 1) << "three cycles: forward, back, forward";
}

TEST(Tween, CancellingItselfFromItsUpdateStopsIt) {
  Juggler juggler;
  Value value{0};
  // Declared ahead and captured by reference, because add returns the id only after the callback
  // has been built.
  AnimationId id = 0;
  int updates = 0;
  bool completed = false;
  id = juggler.add(Tween(&value, 1.0)
                       .animate(value.get(), value.set(), 10)
                       .onUpdate([&] {
                         if (++updates == 2) juggler.remove(id);
                       })
                       .onComplete([&] { completed = true; }));
  for (int i = 0; i < 10; ++i) juggler.advanceTime(0.25);
  EXPECT_EQ(updates, 2);
  // Two updates of 0.25 s bring the value half-way to 10; the eight later advances must not move
  // it.
  EXPECT_EQ(value.v, 5);
  EXPECT_FALSE(completed);
}

TEST(DelayedCall, FiresInTimeOrder) {
  Juggler juggler;
  std::vector<std::string> fired;
  juggler.delayCall([&] { fired.push_back("c@0.3"); }, 0.3);
  juggler.delayCall([&] { fired.push_back("a@0.1"); }, 0.1);
  juggler.delayCall([&] { fired.push_back("b@0.2"); }, 0.2);
  // Steps shorter than the gaps between the calls put each in a frame of its own, so the order
  // seen is that of time and not of adding.
  for (int i = 0; i < 10; ++i) juggler.advanceTime(0.05);
  EXPECT_EQ(fired, (std::vector<std::string>{"a@0.1", "b@0.2", "c@0.3"}));
  EXPECT_EQ(juggler.size(), 0u);
}

TEST(DelayedCall, RepeatCounts) {
  struct Case {
    int repeatCount;
    double advanceBy;
    int frames;
    int expectedRuns;
    bool stillThere;
  };
  // With a 1 s interval, a 3.5 s frame holds the runs due at 1, 2 and 3 s. A 10 s frame has ten
  // due, but a count of 5 stops it there.
  const Case cases[] = {
      {1, 1.0, 10, 1, false},  // once
      {3, 1.0, 10, 3, false},  // three times
      {0, 1.0, 10, 10, true},  // forever
      {0, 3.5, 1, 3, true},    // a long frame runs every call that fell due in it
      {5, 10.0, 1, 5, false},  // ... but no more than the count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.repeatCount);
    Juggler juggler;
    int runs = 0;
    AnimationId id = juggler.delayCall([&] { ++runs; }, 1.0, c.repeatCount);
    for (int i = 0; i < c.frames; ++i) juggler.advanceTime(c.advanceBy);
    EXPECT_EQ(runs, c.expectedRuns);
    EXPECT_EQ(juggler.contains(id), c.stillThere);
  }
}

TEST(DelayedCall, ForeverUntilCancelled) {
  Juggler juggler;
  int runs = 0;
  AnimationId id = juggler.delayCall([&] { ++runs; }, 5.0, 0);
  for (int i = 0; i < 30; ++i) juggler.advanceTime(1.0);
  // 30 s at one run every 5 s.
  EXPECT_EQ(runs, 6);
  EXPECT_TRUE(juggler.remove(id));
  // An id already removed is reported as not found.
  EXPECT_FALSE(juggler.remove(id));
  for (int i = 0; i < 30; ++i) juggler.advanceTime(1.0);
  EXPECT_EQ(runs, 6);
}

TEST(DelayedCall, RemainingTimeAndRescheduling) {
  Juggler juggler;
  // The three calls add 1, 10 and 100, so the total tells which of them ran and how often.
  int runs = 0;
  AnimationId pending = juggler.delayCall([&] { ++runs; }, 180.0);
  juggler.advanceTime(60.0);
  ASSERT_TRUE(juggler.remainingTime(pending).has_value());
  EXPECT_DOUBLE_EQ(*juggler.remainingTime(pending), 120.0);

  // Move it earlier: 10 s from now.
  EXPECT_TRUE(juggler.reschedule(pending, 10.0));
  // The new delay counts from the moment of rescheduling, not from when the call was added: 9 s is
  // still too early, 10 s is due.
  juggler.advanceTime(9.0);
  EXPECT_EQ(runs, 0);
  juggler.advanceTime(1.0);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(juggler.remainingTime(pending).has_value());

  // Fire another one at once.
  AnimationId other = juggler.delayCall([&] { runs += 10; }, 180.0);
  EXPECT_TRUE(juggler.fireNow(other));
  EXPECT_EQ(runs, 11);
  EXPECT_FALSE(juggler.contains(other));

  // A repeating call fired early starts its interval again.
  AnimationId tick = juggler.delayCall([&] { runs += 100; }, 5.0, 0);
  juggler.advanceTime(3.0);
  juggler.fireNow(tick);
  EXPECT_EQ(runs, 111);
  // 2 s were left of the interval before the early run; the full 5 s are left after it.
  EXPECT_DOUBLE_EQ(*juggler.remainingTime(tick), 5.0);

  Value v;
  AnimationId tween = juggler.add(Tween(&v, 1).animate(v.get(), v.set(), 1));
  // These three work on delayed calls only. The id of a live tween gets an empty or false answer.
  EXPECT_FALSE(juggler.remainingTime(tween).has_value());
  EXPECT_FALSE(juggler.reschedule(tween, 1));
  EXPECT_FALSE(juggler.fireNow(tween));
}

TEST(DelayedCall, CancellingAndAddingFromCallbacks) {
  Juggler juggler;
  std::vector<std::string> fired;
  AnimationId second = 0;
  AnimationId self = 0;
  juggler.delayCall(
      [&] {
        fired.push_back("first");
        juggler.remove(second);  // due in the same frame: must not run
        juggler.delayCall([&] { fired.push_back("added"); }, 0.0);
      },
      1.0);
  second = juggler.delayCall([&] { fired.push_back("second"); }, 1.0);
  self = juggler.delayCall(
      [&] {
        fired.push_back("self");
        juggler.remove(self);
      },
      0.5, 0);
  juggler.advanceTime(1.0);
  // Within a single advance the calls here run in the order they were added: "first" is due at 1.0
  // and "self" already at 0.5, yet "first" leads.
  EXPECT_EQ(fired, (std::vector<std::string>{"first", "self"}))
      << "a call added during the frame waits for the next advance; a self-cancelling "
         "repeat stops after its first run even in a long frame";
  // An advance of no time is enough for a call with no delay.
  juggler.advanceTime(0.0);
  EXPECT_EQ(fired.back(), "added");
  EXPECT_EQ(juggler.size(), 0u);
}

TEST(DelayedCall, PurgeFromInsideACallbackIsSafe) {
  Juggler juggler;
  int runs = 0;
  for (int i = 0; i < 5; ++i) {
    juggler.delayCall(
        [&] {
          ++runs;
          // Empties the juggler while it is still walking through the due calls, and drops the
          // very call that is running. The other four were due in the same frame and must not run.
          juggler.purge();
        },
        1.0);
  }
  juggler.advanceTime(2.0);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(juggler.size(), 0u);
}

TEST(Tween, ADisplayPropertyOfAPlainTargetIsABug) {
  // This style runs the dying statement in a freshly started copy of the test program instead of
  // only forking.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  int plain = 0;
  EXPECT_DEATH(Tween(&plain, 1.0).animate(DisplayProperty::kX, 10),
               "a tween of a plain target cannot animate display property");
}

}  // namespace

namespace {

// What the frame loop sleeps by: nothing, the nearest delayed call, or now while a tween runs.
TEST(JugglerDueTest, TheNearestCallOrNowWhileATweenRuns) {
  platform::display::Juggler juggler;
  EXPECT_EQ(juggler.secondsUntilDue(), std::nullopt);
  const auto late = juggler.delayCall([] {}, 5.0);
  // Repeats forever every 2 s, so it comes due before the single call at 5 s.
  juggler.delayCall([] {}, 2.0, 0);
  EXPECT_DOUBLE_EQ(*juggler.secondsUntilDue(), 2.0);
  juggler.advanceTime(1.5);
  EXPECT_DOUBLE_EQ(*juggler.secondsUntilDue(), 0.5);
  // A repeating call is due again a whole interval after it ran.
  juggler.advanceTime(0.5);
  EXPECT_DOUBLE_EQ(*juggler.secondsUntilDue(), 2.0);
  juggler.advanceTime(2.5);
  // At 4.5 s the repeating call has run at 2 and 4 s and is next due at 6 s, so the single call at
  // 5 s is nearer. With that one removed, 1.5 s remain.
  EXPECT_DOUBLE_EQ(*juggler.secondsUntilDue(), 0.5);
  juggler.remove(late);
  EXPECT_DOUBLE_EQ(*juggler.secondsUntilDue(), 1.5);
  double value = 0;
  const auto tween =
      juggler.add(platform::display::Tween(&value, 10.0)
                      .animate([&] { return value; }, [&](double v) { value = v; }, 1)
                      .setDelay(3));
  // A tween still waiting out its delay counts as running: the answer is 0, not the 3 s of the
  // delay.
  EXPECT_DOUBLE_EQ(*juggler.secondsUntilDue(), 0.0);
  juggler.remove(tween);
  juggler.purge();
  EXPECT_EQ(juggler.secondsUntilDue(), std::nullopt);
}

}  // namespace
