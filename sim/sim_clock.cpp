/*
 * Derives the simulated time from two readings taken together, one simulated and one real. A
 * running clock adds the real time passed since then; a frozen one returns the simulated reading.
 * Public methods take the mutex, and the Locked helpers rely on it being held.
 */
#include "sim/sim_clock.h"

#include <chrono>

namespace sim {

namespace {

double systemNowMs() {
  using namespace std::chrono;
  return static_cast<double>(
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace

SimClock::SimClock(ClockStart start, RealTime realTime)
    : start_(start), realTime_(realTime ? std::move(realTime) : RealTime(systemNowMs)) {
  restartLocked();
}

void SimClock::restartLocked() {
  realBaseMs_ = realTime_();
  baseMs_ = start_.startMs.value_or(realBaseMs_);
  frozen_ = start_.frozen;
}

double SimClock::nowLocked() const {
  if (frozen_) return baseMs_;
  return baseMs_ + (realTime_() - realBaseMs_);
}

double SimClock::nowMs() const {
  std::lock_guard lock(mutex_);
  return nowLocked();
}

bool SimClock::frozen() const {
  std::lock_guard lock(mutex_);
  return frozen_;
}

void SimClock::set(double ms, std::optional<bool> frozen) {
  std::lock_guard lock(mutex_);
  if (frozen) frozen_ = *frozen;
  baseMs_ = ms;
  realBaseMs_ = realTime_();
}

void SimClock::advance(double ms) {
  std::lock_guard lock(mutex_);
  // Must precede the new real reading: 1000 with 200 elapsed, advanced by 50, gives 1250.
  baseMs_ = nowLocked() + ms;
  realBaseMs_ = realTime_();
}

void SimClock::reset() {
  std::lock_guard lock(mutex_);
  restartLocked();
}

}  // namespace sim
