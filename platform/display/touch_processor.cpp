/*
 * Keeps the list of current touches and changes it one round at a time. process cuts the queue
 * into rounds; runRound applies one to touches_, marks the rest stationary, dispatches, and then
 * drops the ended touches. endAll sends reports of its own making down the same path.
 */
#include "platform/display/touch_processor.h"

#include <algorithm>

#include "platform/display/stage.h"

namespace platform::display {

void TouchProcessor::enqueue(int id, TouchPhase phase, double stageX, double stageY) {
  if (phase == TouchPhase::kStationary) return;
  queue_.push_back({id, phase, stageX, stageY});
}

void TouchProcessor::process(double timestamp) {
  // An id already in the round closes it: began 1, moved 1, began 2 gives {began 1}, then {moved
  // 1, began 2}. Each round starts empty and so takes at least one report. Reports queued by a
  // listener meanwhile are handled in this same call.
  while (!queue_.empty()) {
    std::vector<Report> round;
    auto seen = [&](int id) {
      return std::any_of(round.begin(), round.end(), [&](const Report& r) { return r.id == id; });
    };
    while (!queue_.empty() && !seen(queue_.front().id)) {
      round.push_back(queue_.front());
      queue_.pop_front();
    }
    runRound(round, timestamp);
  }
}

void TouchProcessor::endAll(double timestamp) {
  // Waiting reports are discarded, so a press not yet dispatched never becomes a touch.
  queue_.clear();
  if (touches_.empty()) return;
  std::vector<Report> round;
  for (const Touch& t : touches_)
    round.push_back({t.id(), TouchPhase::kEnded, t.globalX(), t.globalY()});
  runRound(round, timestamp);
}

void TouchProcessor::runRound(const std::vector<Report>& round, double timestamp) {
  std::vector<int> updated;
  for (const Report& r : round) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.id() == r.id; });
    if (r.phase == TouchPhase::kBegan) {
      // A finger that comes down again without having been lifted starts afresh.
      if (it != touches_.end()) touches_.erase(it);
      Touch touch(r.id, r.x, r.y, stage_.hitTest({r.x, r.y}, true));
      touch.timestamp_ = timestamp;
      touches_.push_back(touch);
    } else {
      if (it == touches_.end()) continue;
      it->previousX_ = it->globalX_;
      it->previousY_ = it->globalY_;
      it->globalX_ = r.x;
      it->globalY_ = r.y;
      it->phase_ = r.phase;
      it->timestamp_ = timestamp;
    }
    updated.push_back(r.id);
  }
  if (updated.empty()) return;
  for (Touch& t : touches_) {
    if (std::find(updated.begin(), updated.end(), t.id()) != updated.end()) continue;
    // Previous is set to current so that an unreported touch shows no movement.
    t.phase_ = TouchPhase::kStationary;
    t.previousX_ = t.globalX_;
    t.previousY_ = t.globalY_;
  }
  dispatch();
  // Ended touches go only after the dispatch, so listeners still find them with phase kEnded.
  std::erase_if(touches_, [](const Touch& t) { return t.phase() == TouchPhase::kEnded; });
}

void TouchProcessor::dispatch() {
  std::vector<std::vector<EventDispatcher*>> paths;
  // A touch whose target is gone adds no path but is still listed in the event.
  for (const Touch& t : touches_) {
    if (DisplayObject* target = t.target()) paths.push_back(target->bubblePath());
  }
  TouchEvent event(touches_, shift_, ctrl_);
  EventDispatcher::dispatchAlongPaths(event, paths);
}

}  // namespace platform::display
