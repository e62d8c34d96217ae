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
// A reply whose data must still reach a shared cache after the screen is left passes that
// part outside the guard: `[this, visit = mVisit.token()](...) { cache(...); if (visit.live())
// ...}`.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/display/juggler.h"

class ScreenVisit {
public:
  // A copyable witness of one visit: live() until that visit ends.
  class Token {
  public:
    Token() = default;
    bool live() const { return !alive_.expired(); }

  private:
    friend class ScreenVisit;
    explicit Token(std::weak_ptr<char> alive) : alive_(std::move(alive)) {}
    std::weak_ptr<char> alive_;
  };

  ScreenVisit() = default;
  ~ScreenVisit();
  ScreenVisit(const ScreenVisit&) = delete;
  ScreenVisit& operator=(const ScreenVisit&) = delete;

  void begin();
  // Cancels what this visit scheduled; guarded callbacks of this visit turn into no-ops.
  void end();
  bool active() const { return static_cast<bool>(alive_); }
  Token token() const { return Token(alive_); }

  // Scheduled on the runtime's juggler and cancelled by end(); outside a visit nothing is
  // scheduled and kNoAnimation comes back.
  platform::display::AnimationId delayCall(std::function<void()> call, double delay,
                                           int repeatCount = 1);
  platform::display::AnimationId add(platform::display::Tween tween);

  // Wraps `f` so that it runs only while the visit that wrapped it lasts.
  template <class F>
  auto guard(F f) const {
    return [alive = std::weak_ptr<char>(alive_), f = std::move(f)](auto&&... args) {
      if (!alive.expired()) f(std::forward<decltype(args)>(args)...);
    };
  }

private:
  void keep(platform::display::AnimationId id);

  std::shared_ptr<char> alive_;
  std::vector<platform::display::AnimationId> scheduled_;
};
