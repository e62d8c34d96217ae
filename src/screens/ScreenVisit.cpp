/*
 * Keeps the ids of what a screen puts on the juggler between begin() and end(), so that end() can
 * remove them. Callbacks are covered by the lifetime token instead.
 */
#include "screens/ScreenVisit.h"

#include <algorithm>

#include "platform/runtime/runtime.h"

namespace {

// Null without a runtime, so that end(), which the destructor calls, works then too.
platform::display::Juggler* installedJuggler() {
  if (!platform::Runtime::installed()) return nullptr;
  return platform::Runtime::current().juggler;
}

}  // namespace

ScreenVisit::ScreenVisit() {
  // Ended at once: active() is false until begin().
  visit_.end();
}

ScreenVisit::~ScreenVisit() {
  end();
}

void ScreenVisit::begin() {
  end();
  visit_.renew();
}

void ScreenVisit::end() {
  // Comes before the juggler is looked up, so guarded callbacks go dead even when there is none.
  visit_.end();
  if (platform::display::Juggler* j = installedJuggler()) {
    for (platform::display::AnimationId id : scheduled_) j->remove(id);
  }
  scheduled_.clear();
}

platform::display::AnimationId ScreenVisit::delayCall(std::function<void()> call, double delay,
                                                      int repeatCount) {
  platform::display::Juggler* j = installedJuggler();
  if (!active() || !j) return platform::display::kNoAnimation;
  // Guarded as well as listed: the call is tied to the visit twice.
  platform::display::AnimationId id =
      j->delayCall(visit_.guard(std::move(call)), delay, repeatCount);
  keep(id);
  return id;
}

platform::display::AnimationId ScreenVisit::add(platform::display::Tween tween) {
  platform::display::Juggler* j = installedJuggler();
  if (!active() || !j) return platform::display::kNoAnimation;
  platform::display::AnimationId id = j->add(std::move(tween));
  keep(id);
  return id;
}

void ScreenVisit::keep(platform::display::AnimationId id) {
  // Finished ones are dropped as new ones come, so a long visit keeps a short list.
  if (platform::display::Juggler* j = installedJuggler()) {
    std::erase_if(scheduled_,
                  [j](platform::display::AnimationId old) { return !j->contains(old); });
  }
  scheduled_.push_back(id);
}
