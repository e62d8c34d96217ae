#pragma once
// What one visit of a screen has scheduled: delayed calls and tweens on the frame clock, and
// callbacks handed to services (database, HTTP, location, extension events). Leaving the
// screen ends the visit: every call and tween is cancelled, and every guarded callback that
// arrives later does nothing, so a left screen never re-arms a timer or asks for more.
//
// Use: one member per screen, `ScreenVisit mVisit;`
//   restart():  mVisit.begin();                       (ends any earlier visit first)
//   schedule:   mVisit.delayCall([this] { ... }, 0.25);
//               mVisit.add(std::move(tween));
//   callbacks:  SQL::instance().run(text, params, mVisit.guard([this](const json& r) {...}));
//   exit():     mVisit.end();
// A reply whose data must still reach a cache after the screen is left is wrapped with
// guardScreen() instead, or passes that part outside the guard:
// `[this, visit = mVisit.token()](...) { cache(...); if (visit.alive()) ...}`.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/device/lifetime.h"
#include "platform/display/juggler.h"

class ScreenVisit {
public:
  // A copyable witness of one visit: alive() until that visit ends.
  using Token = platform::Lifetime::Token;

  ScreenVisit();
  ~ScreenVisit();
  ScreenVisit(const ScreenVisit&) = delete;
  ScreenVisit& operator=(const ScreenVisit&) = delete;

  void begin();
  // Cancels what this visit scheduled; guarded callbacks of this visit turn into no-ops.
  void end();
  bool active() const { return visit_.alive(); }
  Token token() const { return visit_.token(); }

  // Scheduled on the runtime's juggler and cancelled by end(); outside a visit nothing is
  // scheduled and kNoAnimation comes back.
  platform::display::AnimationId delayCall(std::function<void()> call, double delay,
                                           int repeatCount = 1);
  platform::display::AnimationId add(platform::display::Tween tween);

  // Wraps `f` so that it runs only while the visit that wrapped it lasts.
  template <class F>
  auto guard(F f) const {
    return visit_.guard(std::move(f));
  }
  // Wraps `f` so that it runs as long as the screen exists, visit or not: for replies that
  // fill what the screen keeps for its next visit. Such a reply schedules through this
  // visit, so that outside a visit it arms nothing.
  template <class F>
  auto guardScreen(F f) const {
    return screen_.guard(std::move(f));
  }

private:
  void keep(platform::display::AnimationId id);

  platform::Lifetime screen_;
  platform::Lifetime visit_;
  std::vector<platform::display::AnimationId> scheduled_;
};
