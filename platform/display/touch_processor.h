#pragma once
// Turns raw finger reports (in stage points) into touch events on the stage's objects.
//
// Reports are queued as the OS delivers them and dispatched once per frame, in rounds: a
// round takes queued reports until one touch would repeat, so a press and a release within
// one frame still arrive as two events. Touches not reported in a round are stationary.

#include <deque>
#include <vector>

#include "platform/display/touch.h"

namespace platform::display {

class Stage;

class TouchProcessor {
public:
  explicit TouchProcessor(Stage& stage) : stage_(stage) {}

  // `phase` is kBegan, kMoved or kEnded; moves and ends of unknown touches are dropped.
  void enqueue(int id, TouchPhase phase, double stageX, double stageY);
  void setModifiers(bool shift, bool ctrl) {
    shift_ = shift;
    ctrl_ = ctrl;
  }
  // Dispatches everything queued; `timestamp` (seconds) stamps the touches changed.
  void process(double timestamp);
  // Ends every touch where it is, at once (the app left the foreground mid-gesture).
  void endAll(double timestamp);

  const std::vector<Touch>& touches() const { return touches_; }
  bool hasPending() const { return !queue_.empty(); }

private:
  struct Report {
    int id;
    TouchPhase phase;
    double x, y;
  };
  void runRound(const std::vector<Report>& round, double timestamp);
  void dispatch();

  Stage& stage_;
  std::deque<Report> queue_;
  std::vector<Touch> touches_;
  bool shift_ = false, ctrl_ = false;
};

}  // namespace platform::display
