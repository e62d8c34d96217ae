/*
 * Runs each frame in a fixed order: settle pending work, set the device clock, tell the observer,
 * then step the frame loop. frame(), step() and wait() all go through frameTo(), and budgetFor()
 * picks the budget that settling spends. Without a pending predicate there is no settling at all.
 */
#include "platform/automation/stepped_clock.h"

#include <algorithm>
#include <thread>

#include "platform/device/clock.h"
#include "platform/device/main_queue.h"
#include "platform/host/frame_loop.h"

namespace platform::automation {

SteppedClock::SteppedClock(FakeClock& clock, FrameLoop& frameLoop, MainQueue& queue)
    : SteppedClock(clock, frameLoop, queue, Options{}) {}

SteppedClock::SteppedClock(FakeClock& clock, FrameLoop& frameLoop, MainQueue& queue,
                           Options options)
    : clock_(clock), frameLoop_(frameLoop), queue_(queue), options_(options) {}

void SteppedClock::settle(Budget& budget) {
  if (!pending_) return;
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + budget.left;
  // The budget first: once it is spent, the predicate is not even asked.
  while (std::chrono::steady_clock::now() < deadline && !stopRequested() && pending_()) {
    // The wait is cut into 5 ms pieces because work can finish, or a stop be asked for, without
    // anything reaching the queue.
    if (queue_.empty()) queue_.waitFor(std::chrono::milliseconds(5));
    queue_.drain();
  }
  const auto spent = std::chrono::steady_clock::now() - start;
  budget.left = spent >= budget.left ? Budget::Duration::zero() : budget.left - spent;
}

bool SteppedClock::stopRequested() const {
  return stop_ && stop_();
}

void SteppedClock::beginStep() {
  stepBudget_ = Budget{options_.settleLimit};
}

void SteppedClock::endStep() {
  stepBudget_.reset();
}

// May return a reference to `own`, so the caller must keep that object alive for the frame. With a
// limit of 10 s, a bracketed step whose first frame waits 4 s leaves 6 s for the rest.
SteppedClock::Budget& SteppedClock::budgetFor(Budget& own) {
  if (stepBudget_) return *stepBudget_;
  own.left = options_.settleLimit;
  return own;
}

void SteppedClock::frame(double seconds) {
  Budget own{};
  frameTo(seconds, clock_.nowMs() + seconds * 1000.0, budgetFor(own));
}

void SteppedClock::frameTo(double seconds, double deviceMs, Budget& budget) {
  settle(budget);
  if (options_.realTime) {
    const auto due = lastFrame_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(seconds));
    // A zero lastFrame_ means no frame has run yet, so the first one starts without sleeping.
    if (lastFrame_.time_since_epoch().count() != 0) std::this_thread::sleep_until(due);
    lastFrame_ = std::chrono::steady_clock::now();
  }
  clock_.setMs(deviceMs);
  if (observer_) observer_(deviceMs);
  frameLoop_.step(seconds);
}

// The device clock lands exactly on start + seconds, whatever the rounding of the frames.
void SteppedClock::step(double seconds, double frameSeconds) {
  const double startMs = clock_.nowMs();
  double passed = 0;
  // The 1e-9 slack keeps rounding from adding a sliver of a frame. For 0.1 s in frames of 0.03 s,
  // it runs three full frames and one of 0.01 s.
  while (seconds - passed > 1e-9 && !stopRequested()) {
    const double dt = std::min(frameSeconds, seconds - passed);
    passed += dt;
    const bool last = seconds - passed <= 1e-9;
    Budget own{};
    frameTo(dt, last ? startMs + seconds * 1000.0 : startMs + passed * 1000.0, budgetFor(own));
  }
}

void SteppedClock::wait(double seconds) {
  const double startMs = clock_.nowMs();
  double passed = 0;
  while (seconds - passed > 1e-9 && !stopRequested()) {
    // The frame rate can change on the way (going to the background).
    const double dt = std::min(nativeFrameSeconds(), seconds - passed);
    passed += dt;
    const bool last = seconds - passed <= 1e-9;
    Budget own{};
    frameTo(dt, last ? startMs + seconds * 1000.0 : startMs + passed * 1000.0, budgetFor(own));
  }
}

void SteppedClock::setDeviceTime(double ms) {
  clock_.setMs(ms);
  if (observer_) observer_(ms);
}

double SteppedClock::deviceTime() const {
  return clock_.nowMs();
}

double SteppedClock::nativeFrameSeconds() const {
  const double rate = frameLoop_.frameRate();
  // A rate of zero or less falls back to 1/30 s, which avoids a division by zero and keeps wait()
  // moving forward.
  return rate > 0 ? 1.0 / rate : 1.0 / 30;
}

}  // namespace platform::automation
