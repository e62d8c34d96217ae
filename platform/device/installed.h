#pragma once
// The one object of a kind that the runtime has installed, for the code below the runtime
// that looks a service up when it runs (a text field its fonts, a delete its main queue): the
// runtime's scope (platform/runtime/runtime.h) installs here each service that code needs, for
// as long as the scope lasts, and puts back the one before. It names no service itself, so a
// file of any tier may look one up without reaching up to the runtime that gathers them all.

namespace platform {

template <typename T>
class Installed {
public:
  // The installed object; nullptr when none is.
  static T* get() { return slot_ != nullptr ? *slot_ : nullptr; }

  // Installs the object that slot holds for its lifetime, and puts the previous slot back
  // after. The slot is read at each look-up, so an object set into it later is the one found.
  class Scope {
  public:
    explicit Scope(T* const& slot) : previous_(slot_) { slot_ = &slot; }
    ~Scope() { slot_ = previous_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    T* const* previous_;
  };

private:
  static inline T* const* slot_ = nullptr;
};

}  // namespace platform
