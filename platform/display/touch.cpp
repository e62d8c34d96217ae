/*
 * Keeps a finger's state as a plain value and looks up its target anew at each question, because
 * the object may be destroyed while the finger is down. Hit questions walk up the parents from
 * that target, and the event's filters are built on that walk. Coordinates stay in stage points
 * and are converted only when a caller names a space.
 */
#include "platform/display/touch.h"

#include <utility>

#include "platform/display/display_object.h"
#include "platform/display/display_object_container.h"

namespace platform::display {

Touch::Touch(int id, double globalX, double globalY, DisplayObject* target)
    : id_(id),
      globalX_(globalX),
      globalY_(globalY),
      previousX_(globalX),
      previousY_(globalY),
      raw_(target),
      isShared_(false) {
  if (target != nullptr) {
    // For an object that no shared_ptr owns, weak_from_this gives a pointer that is expired from
    // the start; isShared_ tells this apart from one that expires later.
    shared_ = target->weak_from_this();
    isShared_ = !shared_.expired();
  }
}

DisplayObject* Touch::target() const {
  if (!isShared_) return raw_;
  return shared_.expired() ? nullptr : raw_;
}

Point Touch::location(const DisplayObject* space) const {
  return space ? space->globalToLocal({globalX_, globalY_}) : Point{globalX_, globalY_};
}

Point Touch::previousLocation(const DisplayObject* space) const {
  return space ? space->globalToLocal({previousX_, previousY_}) : Point{previousX_, previousY_};
}

Point Touch::movement(const DisplayObject* space) const {
  // Both points go through the space's present transform, so a shift of the space itself since the
  // last report does not count.
  return location(space) - previousLocation(space);
}

bool Touch::isTouching(const DisplayObject* object) const {
  if (object == nullptr) return false;
  for (const DisplayObject* d = target(); d != nullptr; d = d->parent()) {
    if (d == object) return true;
  }
  return false;
}

TouchEvent::TouchEvent(std::vector<Touch> touches, bool shiftKey, bool ctrlKey)
    : Event(std::string(event_type::kTouch), true),
      touches_(std::move(touches)),
      shift_(shiftKey),
      ctrl_(ctrlKey) {}

std::vector<const Touch*> TouchEvent::getTouches(const DisplayObject* target,
                                                 std::optional<TouchPhase> phase) const {
  std::vector<const Touch*> out;
  for (const Touch& t : touches_) {
    // The pointers lead into touches_, so they are valid only as long as this event.
    if ((!phase || t.phase() == *phase) && t.isTouching(target)) out.push_back(&t);
  }
  return out;
}

const Touch* TouchEvent::getTouch(const DisplayObject* target,
                                  std::optional<TouchPhase> phase) const {
  for (const Touch& t : touches_) {
    if ((!phase || t.phase() == *phase) && t.isTouching(target)) return &t;
  }
  return nullptr;
}

bool TouchEvent::interactsWith(const DisplayObject* target) const {
  return getTouch(target) != nullptr;
}

}  // namespace platform::display
