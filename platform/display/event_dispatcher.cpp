/*
 * Stores listeners and delivers events to them in the order they were added. Each dispatch becomes
 * a list of steps, fixed before the first handler runs, which run() walks and invoke() carries out
 * on one object. Handlers may remove listeners or destroy dispatchers, so removal only marks
 * entries while a dispatch is active, and lifetime tokens tell whether an object still exists
 * before it is touched again.
 */
#include "platform/display/event_dispatcher.h"

#include <algorithm>
#include <array>
#include <unordered_set>
#include <utility>

namespace platform::display {

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::addEventListener(std::string_view type, const void* owner, Handler handler) {
  // A second registration of the same pair keeps the first handler; the new one is dropped.
  if (!handler || hasEventListener(type, owner)) return;
  entries_.push_back(std::make_shared<Entry>(Entry{std::string(type), owner, std::move(handler)}));
}

void EventDispatcher::removeEventListener(std::string_view type, const void* owner) {
  for (auto& entry : entries_) {
    // The mark is on the shared entry, so a running dispatch that already holds it sees the
    // removal too.
    if (!entry->removed && entry->owner == owner && entry->type == type) entry->removed = true;
  }
  compact();
}

void EventDispatcher::removeEventListeners(const void* owner) {
  for (auto& entry : entries_) {
    if (entry->owner == owner) entry->removed = true;
  }
  compact();
}

void EventDispatcher::removeAllEventListeners(std::string_view type) {
  for (auto& entry : entries_) {
    if (entry->type == type) entry->removed = true;
  }
  compact();
}

void EventDispatcher::removeAllEventListeners() {
  for (auto& entry : entries_) entry->removed = true;
  compact();
}

bool EventDispatcher::hasEventListener(std::string_view type) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const auto& e) { return !e->removed && e->type == type; });
}

bool EventDispatcher::hasEventListener(std::string_view type, const void* owner) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) {
    return !e->removed && e->owner == owner && e->type == type;
  });
}

void EventDispatcher::compact() {
  // Entries are only marked while a dispatch may still hold the list; dropped afterwards.
  if (dispatching_ > 0) {
    needsCompaction_ = true;
    return;
  }
  std::erase_if(entries_, [](const auto& e) { return e->removed; });
  needsCompaction_ = false;
}

std::vector<EventDispatcher*> EventDispatcher::bubblePath() {
  std::vector<EventDispatcher*> path;
  for (EventDispatcher* d = this; d != nullptr; d = d->bubbleParent()) path.push_back(d);
  return path;
}

void EventDispatcher::dispatchEvent(Event& event) {
  if (!event.bubbles()) {
    // The common case, every frame: no path to build.
    Step self{this, this, life_.token()};
    run(event, std::span<const Step>(&self, 1));
    return;
  }
  std::vector<Step> steps;
  // Tokens are taken now, while each object on the path is known to exist.
  for (EventDispatcher* d : bubblePath()) steps.push_back({d, this, d->life_.token()});
  run(event, steps);
}

void EventDispatcher::dispatchEventWith(std::string type, bool bubbles, std::any data) {
  Event event(std::move(type), bubbles, std::move(data));
  dispatchEvent(event);
}

// Joins the paths into one list of steps. Paths A, P, S and B, P, S give A, P, S, B: P and S run
// once, with A as target, and stopping at P also keeps the event from B.
void EventDispatcher::dispatchAlongPaths(Event& event,
                                         const std::vector<std::vector<EventDispatcher*>>& paths) {
  std::vector<Step> steps;
  std::unordered_set<EventDispatcher*> seen;
  for (const auto& path : paths) {
    if (path.empty()) continue;
    for (EventDispatcher* d : path) {
      if (seen.insert(d).second) steps.push_back({d, path.front(), d->life_.token()});
    }
  }
  run(event, steps);
}

void EventDispatcher::run(Event& event, std::span<const Step> steps) {
  event.stopsPropagation_ = false;
  event.stopsImmediately_ = false;
  event.defaultPrevented_ = false;
  for (const Step& step : steps) {
    // Checked before the pointer is used, as an earlier handler may have destroyed this object.
    if (!step.life.alive()) continue;
    event.target_ = step.target;
    event.currentTarget_ = step.object;
    step.object->invoke(event);
    if (event.stopsPropagation_) break;
  }
  event.currentTarget_ = nullptr;
}

bool EventDispatcher::invoke(Event& event) {
  if (entries_.empty()) return true;
  // A copy on the stack, because life_ itself goes away with the object.
  const Lifetime::Token life = life_.token();
  // The listeners as they stand now; changes made by a listener apply to later dispatches.
  // Holding the entries keeps a handler that removes itself alive while it runs. The first
  // few are held on the stack, so that the usual dispatch (the per-frame event with a few
  // listeners) allocates nothing.
  constexpr std::size_t kHeld = 8;
  std::array<std::shared_ptr<Entry>, kHeld> held;
  std::size_t count = 0;
  std::vector<std::shared_ptr<Entry>> more;
  for (const auto& entry : entries_) {
    if (entry->removed || entry->type != event.type()) continue;
    if (count < kHeld) {
      held[count++] = entry;
    } else {
      more.push_back(entry);
    }
  }
  // The vector fills only after the array is full, so a zero count means no listener matched.
  if (count == 0) return true;
  // A count, not a flag: a handler may dispatch on this same object, and entries must stay until
  // the outermost dispatch ends.
  ++dispatching_;
  auto call = [&](const std::shared_ptr<Entry>& entry) {
    // An earlier handler in this same dispatch may have removed this entry.
    if (entry->removed) return true;
    entry->handler(event);
    return life.alive();
  };
  for (std::size_t i = 0; i < count && !event.stopsImmediately_; ++i) {
    // The object is gone, so return without touching its members, dispatching_ included.
    if (!call(held[i])) return false;
  }
  for (const auto& entry : more) {
    if (event.stopsImmediately_) break;
    if (!call(entry)) return false;
  }
  --dispatching_;
  if (dispatching_ == 0 && needsCompaction_) compact();
  return true;
}

}  // namespace platform::display
