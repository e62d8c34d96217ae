#pragma once
// The frame clock. Each frame advances it by the frame's dt, which moves every tween and
// delayed call it holds. Everything added gets a handle (an AnimationId, never 0) that
// cancels it, and a target identity that cancels all of one target's tweens or calls.
//
// Callbacks run inside advanceTime and may add and cancel anything, themselves included:
// what they add starts moving at the next advance; what they cancel stops at once.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <variant>

#include "platform/display/tween.h"

namespace platform::display {

using AnimationId = std::uint64_t;
inline constexpr AnimationId kNoAnimation = 0;

class Juggler {
public:
  using Call = std::function<void()>;

  Juggler() = default;
  Juggler(const Juggler&) = delete;
  Juggler& operator=(const Juggler&) = delete;

  // Moves the clock on by `seconds`. A call made from inside a callback does nothing.
  void advanceTime(double seconds);
  // Seconds advanced since the juggler was made.
  double elapsedTime() const { return elapsed_; }

  AnimationId add(Tween tween);

  // Calls `call` after `delay` seconds, then again every `delay` seconds until it has run
  // `repeatCount` times; 0 repeats it until cancelled. A frame longer than the interval
  // runs every call that fell due in it, in order.
  AnimationId delayCall(Call call, double delay, int repeatCount = 1, const void* target = nullptr);

  // Cancels one tween or call; false when it is not running (finished, cancelled, unknown).
  bool remove(AnimationId id);
  void removeTweens(const void* target);
  void removeDelayedCalls(const void* target);
  void removeByTarget(const void* target);  // tweens and calls
  void purge();                             // everything

  bool contains(AnimationId id) const;
  bool containsTweens(const void* target) const;
  std::size_t size() const;

  // Seconds until the next advance would change anything: 0 while a tween runs (it moves
  // every frame), the nearest delayed call's remaining time otherwise; nullopt when empty.
  std::optional<double> secondsUntilDue() const;
  // Of a delayed call: seconds until it next runs; nullopt for anything else.
  std::optional<double> remainingTime(AnimationId id) const;
  // Of a delayed call: makes it next run `seconds` from now (later runs keep the interval).
  bool reschedule(AnimationId id, double seconds);
  // Of a delayed call: runs it now, as if it had fallen due, counting one run.
  bool fireNow(AnimationId id);

private:
  struct DelayedCall {
    Call call;
    double interval;
    double current = 0;
    int repeatCount;
  };
  struct Entry {
    AnimationId id;
    const void* target;
    std::variant<Tween, DelayedCall> animation;
    bool removed = false;
  };

  Entry* find(AnimationId id);
  const Entry* find(AnimationId id) const;
  void cancel(Entry& entry);
  void advanceTween(Entry& entry, double seconds);
  void advanceCall(Entry& entry, double seconds);
  // Runs a due call once; returns false when that was its last run.
  bool runCall(Entry& entry);
  void compact();

  // A deque keeps entries in place while callbacks add more during an advance.
  std::deque<Entry> entries_;
  AnimationId nextId_ = 1;
  double elapsed_ = 0;
  bool advancing_ = false;
  int busy_ = 0;  // callbacks running: entries must stay where they are
};

}  // namespace platform::display
