/*
 * Keeps tweens and delayed calls in one deque and moves them on by each frame's seconds, running
 * callbacks as they finish or fall due. Cancelling just flags an entry; compact() erases flagged
 * entries once no callback is running, so references held during an advance stay valid. Lookups
 * and counts treat a flagged entry as already gone. Handles come from one counter shared by both
 * kinds of entry.
 */
#include "platform/display/juggler.h"

#include <algorithm>
#include <utility>

namespace platform::display {

AnimationId Juggler::add(Tween tween) {
  AnimationId id = nextId_++;
  const void* target = tween.target();
  entries_.push_back(Entry{id, target, std::move(tween)});
  return id;
}

// A negative delay becomes 0, which makes the call due at every advance, and a negative repeat
// count becomes 0, which repeats until cancelled. An empty function takes no handle.
AnimationId Juggler::delayCall(Call call, double delay, int repeatCount, const void* target) {
  if (!call) return kNoAnimation;
  AnimationId id = nextId_++;
  entries_.push_back(Entry{
      id, target, DelayedCall{std::move(call), std::max(0.0, delay), 0, std::max(0, repeatCount)}});
  return id;
}

void Juggler::advanceTime(double seconds) {
  if (advancing_) return;
  advancing_ = true;
  ++busy_;
  elapsed_ += seconds;
  // Only what was there when the advance began moves now.
  std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entry& entry = entries_[i];
    if (entry.removed) continue;
    if (std::holds_alternative<Tween>(entry.animation)) {
      advanceTween(entry, seconds);
    } else {
      advanceCall(entry, seconds);
    }
  }
  advancing_ = false;
  --busy_;
  compact();
}

void Juggler::advanceTween(Entry& entry, double seconds) {
  Tween& tween = std::get<Tween>(entry.animation);
  // The flag is read again because code run by the advance may have cancelled this tween, in which
  // case its completion must not run.
  if (!tween.advance(seconds) || entry.removed) return;
  // Finished: it is gone before its completion runs, so the callback may start a new tween
  // on the same target without cancelling itself.
  entry.removed = true;
  Tween::Callback done = std::move(tween.onComplete_);
  if (done) done();
}

void Juggler::advanceCall(Entry& entry, double seconds) {
  DelayedCall& call = std::get<DelayedCall>(entry.animation);
  call.current += seconds;
  if (call.interval <= 0) {
    // Due every frame; running it more than once per frame would never end.
    if (runCall(entry)) std::get<DelayedCall>(entry.animation).current = 0;
    return;
  }
  // Time left over carries into the next interval: with an interval of 0.5 and 0.25 already
  // elapsed, a frame of 1.0 gives 1.25, so the call runs twice and 0.25 remains. The condition is
  // read afresh each round, so a callback that reschedules or cancels its own call takes effect at
  // once.
  while (!entry.removed && call.current >= call.interval) {
    call.current -= call.interval;
    if (!runCall(entry)) return;
  }
}

bool Juggler::runCall(Entry& entry) {
  DelayedCall& call = std::get<DelayedCall>(entry.animation);
  // A count of 3 drops to 2, then 1, and the third run ends here; 0 never reaches this branch. The
  // entry is flagged first, so inside its last run the call's handle is already unknown.
  if (call.repeatCount == 1) {
    entry.removed = true;
    Call last = std::move(call.call);
    last();
    return false;
  }
  if (call.repeatCount > 1) --call.repeatCount;
  // A copy runs, so the call may cancel itself without destroying the running function.
  Call copy = call.call;
  copy();
  return !entry.removed;
}

Juggler::Entry* Juggler::find(AnimationId id) {
  if (id == kNoAnimation) return nullptr;
  for (Entry& e : entries_) {
    if (e.id == id) return e.removed ? nullptr : &e;
  }
  return nullptr;
}

const Juggler::Entry* Juggler::find(AnimationId id) const {
  return const_cast<Juggler*>(this)->find(id);
}

void Juggler::cancel(Entry& entry) {
  entry.removed = true;
  if (auto* tween = std::get_if<Tween>(&entry.animation)) tween->cancelled_ = true;
}

bool Juggler::remove(AnimationId id) {
  Entry* entry = find(id);
  if (entry == nullptr) return false;
  cancel(*entry);
  compact();
  return true;
}

void Juggler::removeTweens(const void* target) {
  for (Entry& e : entries_) {
    if (!e.removed && e.target == target && std::holds_alternative<Tween>(e.animation)) cancel(e);
  }
  compact();
}

// A null target matches every delayed call added without one.
void Juggler::removeDelayedCalls(const void* target) {
  for (Entry& e : entries_) {
    if (!e.removed && e.target == target && std::holds_alternative<DelayedCall>(e.animation)) {
      cancel(e);
    }
  }
  compact();
}

void Juggler::removeByTarget(const void* target) {
  for (Entry& e : entries_) {
    if (!e.removed && e.target == target) cancel(e);
  }
  compact();
}

void Juggler::purge() {
  for (Entry& e : entries_) cancel(e);
  compact();
}

bool Juggler::contains(AnimationId id) const {
  return find(id) != nullptr;
}

bool Juggler::containsTweens(const void* target) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return !e.removed && e.target == target && std::holds_alternative<Tween>(e.animation);
  });
}

std::size_t Juggler::size() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.removed; }));
}

std::optional<double> Juggler::secondsUntilDue() const {
  std::optional<double> due;
  for (const Entry& entry : entries_) {
    if (entry.removed) continue;
    const auto* call = std::get_if<DelayedCall>(&entry.animation);
    // A tween settles the answer at once, since nothing can be due sooner than 0.
    if (call == nullptr) return 0.0;
    const double left = std::max(0.0, call->interval - call->current);
    if (!due || left < *due) due = left;
  }
  return due;
}

std::optional<double> Juggler::remainingTime(AnimationId id) const {
  const Entry* entry = find(id);
  if (entry == nullptr) return std::nullopt;
  const auto* call = std::get_if<DelayedCall>(&entry->animation);
  if (call == nullptr) return std::nullopt;
  return std::max(0.0, call->interval - call->current);
}

bool Juggler::reschedule(AnimationId id, double seconds) {
  Entry* entry = find(id);
  if (entry == nullptr) return false;
  auto* call = std::get_if<DelayedCall>(&entry->animation);
  if (call == nullptr) return false;
  // With an interval of 5, asking for 2 seconds sets the elapsed part to 3; asking for 8 sets it
  // to -3, so a wait longer than the interval works too.
  call->current = call->interval - std::max(0.0, seconds);
  return true;
}

bool Juggler::fireNow(AnimationId id) {
  Entry* entry = find(id);
  if (entry == nullptr) return false;
  auto* call = std::get_if<DelayedCall>(&entry->animation);
  if (call == nullptr) return false;
  // Restarts the interval, so a repeating call next runs one full interval from now.
  call->current = 0;
  ++busy_;
  runCall(*entry);
  --busy_;
  compact();
  return true;
}

void Juggler::compact() {
  // Entries may still be referenced by a callback in progress; they are dropped after it.
  if (busy_ > 0) return;
  std::erase_if(entries_, [](const Entry& e) { return e.removed; });
}

}  // namespace platform::display
