#pragma once
// How long an object (or one stretch of its life) lasts, for callbacks that may arrive after
// it: replies of services, delayed calls, events dispatched while their listener goes away.
// The owner holds a Lifetime; a callback holds a Token, or is wrapped with guard(), and does
// nothing once the Lifetime has ended.
//
//   platform::Lifetime life_;                          (a member, ends with its owner)
//   http.get(url, life_.guard([this](const Reply& r) { ... }));
//   auto token = life_.token(); ... if (token.alive()) ...
//
// end() ends a life early and renew() starts a fresh one, so one owner can stand for a
// series of lives (one per visit of a screen); tokens of an earlier life stay dead.

#include <memory>
#include <utility>

namespace platform {

class Lifetime {
public:
  // A copyable witness of one life: alive() until that life ends.
  class Token {
  public:
    Token() = default;
    bool alive() const { return !life_.expired(); }
    // This very life of `owner` (not an earlier one, not another owner's), still going on.
    bool of(const Lifetime& owner) const {
      return alive() && owner.life_ && !life_.owner_before(owner.life_) &&
             !owner.life_.owner_before(life_);
    }

  private:
    friend class Lifetime;
    explicit Token(std::weak_ptr<char> life) : life_(std::move(life)) {}
    std::weak_ptr<char> life_;
  };

  Lifetime() : life_(std::make_shared<char>()) {}
  ~Lifetime() = default;
  // A copy would share the life of another object: each owner has its own.
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;

  bool alive() const { return static_cast<bool>(life_); }
  Token token() const { return Token(life_); }

  // Ends the current life: its tokens and guarded callbacks go dead.
  void end() { life_.reset(); }
  // Ends the current life and starts a fresh one.
  void renew() { life_ = std::make_shared<char>(); }

  // Wraps `f` so that it runs only while the life that wrapped it lasts.
  template <class F>
  auto guard(F f) const {
    return [token = token(), f = std::move(f)](auto&&... args) {
      if (token.alive()) f(std::forward<decltype(args)>(args)...);
    };
  }

private:
  std::shared_ptr<char> life_;
};

}  // namespace platform
