#pragma once
// The simulator's "now". By default it is the real clock; it can start at a fixed moment and
// then run on with real time or stay frozen, and a control request can set or move it, so
// that a scripted run of the app and the simulator agree on the time. Requests are served on
// several threads, so every member is safe to call from any of them.

#include <functional>
#include <mutex>
#include <optional>

namespace sim {

struct ClockStart {
  std::optional<double> startMs;  // none: the real time
  bool frozen = false;            // stays where it is set instead of running on
};

class SimClock {
public:
  using RealTime = std::function<double()>;

  explicit SimClock(ClockStart start = {}, RealTime realTime = {});

  double nowMs() const;
  bool frozen() const;
  // Sets "now"; `frozen` switches between frozen and running, none keeps the current mode.
  void set(double ms, std::optional<bool> frozen = std::nullopt);
  void advance(double ms);
  // Back to the moment and mode the simulator started with.
  void reset();

private:
  double nowLocked() const;
  void restartLocked();

  mutable std::mutex mutex_;
  ClockStart start_;
  RealTime realTime_;
  bool frozen_ = false;
  double baseMs_ = 0;      // "now" at the moment realBaseMs_ was taken
  double realBaseMs_ = 0;  // the real clock at that moment
};

}  // namespace sim
