#pragma once
// Listeners by event type, keyed by an owner identity, and dispatch with bubbling.
//
// A listener is registered as (type, owner, handler). The owner is any address that names the
// subscriber (usually `this`; a subscriber with two handlers for one type uses two addresses,
// e.g. `this` and a member's address). Registering the same (type, owner) again is ignored, so
// a repeated subscription counts once, and removal needs only the pair.
//
// The dispatcher works on its own (services that are not on the display dispatch through it);
// display objects make events that bubble travel up their parents. Listeners may add and
// remove listeners, and even destroy dispatchers, from inside a dispatch: a listener removed
// during a dispatch does not run afterwards, one added during a dispatch runs from the next
// dispatch, and a destroyed dispatcher is skipped.

#include <any>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/lifetime.h"
#include "platform/display/event.h"

namespace platform::display {

class EventDispatcher {
public:
  using Handler = std::function<void(Event&)>;

  EventDispatcher();
  virtual ~EventDispatcher();
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

  void addEventListener(std::string_view type, const void* owner, Handler handler);
  void removeEventListener(std::string_view type, const void* owner);
  // Every listener of this owner, whatever its type.
  void removeEventListeners(const void* owner);
  // Every listener of this type, or every listener at all.
  void removeAllEventListeners(std::string_view type);
  void removeAllEventListeners();

  bool hasEventListener(std::string_view type) const;
  bool hasEventListener(std::string_view type, const void* owner) const;

  // Runs the listeners of this object and, when the event bubbles, of each object up the
  // bubble path (taken when the dispatch starts). The event's flags are reset first, so an
  // event object may be dispatched again.
  void dispatchEvent(Event& event);
  void dispatchEventWith(std::string type, bool bubbles = false, std::any data = {});

  // Dispatches one event along several bubble paths (one per touched object); an object on
  // more than one path hears the event once. Stopping propagation stops the whole dispatch.
  static void dispatchAlongPaths(Event& event,
                                 const std::vector<std::vector<EventDispatcher*>>& paths);

  // This object followed by its bubble parents, nearest first.
  std::vector<EventDispatcher*> bubblePath();

protected:
  // The next object up the bubble path; none for a dispatcher off the display.
  virtual EventDispatcher* bubbleParent() const { return nullptr; }

private:
  struct Entry {
    std::string type;
    const void* owner;
    Handler handler;
    bool removed = false;
  };
  struct Step {
    EventDispatcher* object;
    EventDispatcher* target;
    Lifetime::Token life;
  };

  static void run(Event& event, std::span<const Step> steps);
  // Runs this object's listeners of the event's type; false when the object died meanwhile.
  bool invoke(Event& event);
  void compact();

  std::vector<std::shared_ptr<Entry>> entries_;
  int dispatching_ = 0;
  bool needsCompaction_ = false;
  // Expires with the object, so a dispatch in progress notices a destroyed dispatcher.
  Lifetime life_;
};

}  // namespace platform::display
