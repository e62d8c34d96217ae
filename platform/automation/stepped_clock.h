#pragma once
// Time for driven runs: every frame moves the frame clock and the device clock by the same
// amount, so "wait 60" is 60 s of both. Frames run at once (headless runs never sleep),
// unless real-time pacing is asked for (a windowed run someone watches).
//
// Before each frame the clock lets outstanding work land: while the predicate says work is
// pending (a database statement, an HTTP request), it waits in real time and runs
// what reaches the main queue. Work may answer in steps (an HTTP reply's head, then its body;
// a statement that issues the next), so it keeps on until nothing is pending: replies have
// landed before the frame after the one that asked for them however slow the machine, and
// a run gives the same result every time. The real wait is bounded: settleLimit for each
// frame, or for all the frames between beginStep() and endStep() together (a scripted run
// brackets each of its steps so), so that a server that drips its reply costs a scripted step
// at most that long, not that long every frame.
//
// A stop predicate (a run asked to end) ends the frames of a step and the wait at once.
//
// An observer hears every device-clock change before the frame that follows it runs (the
// scripted run tells the simulator, so both keep one clock).

#include <chrono>
#include <functional>
#include <optional>

namespace platform {

class FakeClock;
class FrameLoop;
class MainQueue;

namespace automation {

class SteppedClock {
public:
  struct Options {
    bool realTime = false;
    // The longest real wait for pending work before one frame, or over one bracketed step.
    std::chrono::milliseconds settleLimit{10000};
  };

  SteppedClock(FakeClock& clock, FrameLoop& frameLoop, MainQueue& queue);
  SteppedClock(FakeClock& clock, FrameLoop& frameLoop, MainQueue& queue, Options options);

  void setWorkPending(std::function<bool()> pending) { pending_ = std::move(pending); }
  void setObserver(std::function<void(double nowMs)> observer) { observer_ = std::move(observer); }
  void setStopRequested(std::function<bool()> stop) { stop_ = std::move(stop); }
  bool stopRequested() const;

  // From beginStep() to endStep(), every frame shares one settleLimit (a scripted step of
  // many frames: a gesture, a wait for a text).
  void beginStep();
  void endStep();

  // One frame of `seconds`.
  void frame(double seconds);
  // Frames of `frameSeconds` (the last one shorter) until `seconds` have passed.
  void step(double seconds, double frameSeconds);
  // Frames at the native frame rate (1 per second in the background) for `seconds`.
  void wait(double seconds);
  // Sets the device clock; the frame clock does not move.
  void setDeviceTime(double ms);
  double deviceTime() const;
  // Seconds of one frame at the native frame rate.
  double nativeFrameSeconds() const;

private:
  struct Budget {
    using Duration = std::chrono::steady_clock::duration;
    Duration left;
  };
  void settle(Budget& budget);
  // The step's budget while one is open, else a fresh one in `own`.
  Budget& budgetFor(Budget& own);
  // One frame of `seconds` that leaves the device clock at deviceMs.
  void frameTo(double seconds, double deviceMs, Budget& budget);

  FakeClock& clock_;
  FrameLoop& frameLoop_;
  MainQueue& queue_;
  Options options_;
  std::function<bool()> pending_;
  std::function<void(double)> observer_;
  std::function<bool()> stop_;
  std::optional<Budget> stepBudget_;
  std::chrono::steady_clock::time_point lastFrame_{};
};

}  // namespace automation
}  // namespace platform
