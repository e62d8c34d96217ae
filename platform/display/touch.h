#pragma once
// One finger (or the mouse) on the display, as the touch events report it. Positions are in
// stage points. The target is the object under the finger when it came down; it stays the
// touch's target until the finger lifts, wherever the finger goes meanwhile.

#include <memory>
#include <optional>
#include <vector>

#include "platform/display/event.h"
#include "platform/display/geometry.h"

namespace platform::display {

class DisplayObject;

enum class TouchPhase {
  kBegan,
  kMoved,
  kStationary,  // held without moving while other touches changed
  kEnded,
};

class Touch {
public:
  Touch(int id, double globalX, double globalY, DisplayObject* target);

  int id() const { return id_; }
  TouchPhase phase() const { return phase_; }
  double globalX() const { return globalX_; }
  double globalY() const { return globalY_; }
  double previousGlobalX() const { return previousX_; }
  double previousGlobalY() const { return previousY_; }
  // Seconds on the frame loop's clock when the touch last changed.
  double timestamp() const { return timestamp_; }
  // The object the touch began on; null when that object no longer exists.
  DisplayObject* target() const;

  // Positions in the space of `space` (null: the stage's).
  Point location(const DisplayObject* space) const;
  Point previousLocation(const DisplayObject* space) const;
  // The change since the previous report, in `space`.
  Point movement(const DisplayObject* space) const;
  // Whether the target is `object` or lies inside it.
  bool isTouching(const DisplayObject* object) const;

private:
  friend class TouchProcessor;

  int id_;
  TouchPhase phase_ = TouchPhase::kBegan;
  double globalX_, globalY_;
  double previousX_, previousY_;
  double timestamp_ = 0;
  std::weak_ptr<DisplayObject> shared_;  // for targets owned by shared_ptr
  DisplayObject* raw_;                   // for the others (a stage held by value)
  bool isShared_;
};

// The touches of one moment, dispatched with bubbling on the target of every current touch;
// an object on several targets' paths hears it once.
class TouchEvent : public Event {
public:
  TouchEvent(std::vector<Touch> touches, bool shiftKey = false, bool ctrlKey = false);

  // Every touch on the display at this moment, whatever its target.
  const std::vector<Touch>& touches() const { return touches_; }
  // The touches whose target is `target` or inside it, in `phase` when given.
  std::vector<const Touch*> getTouches(const DisplayObject* target,
                                       std::optional<TouchPhase> phase = std::nullopt) const;
  const Touch* getTouch(const DisplayObject* target,
                        std::optional<TouchPhase> phase = std::nullopt) const;
  bool interactsWith(const DisplayObject* target) const;
  bool shiftKey() const { return shift_; }
  bool ctrlKey() const { return ctrl_; }

private:
  std::vector<Touch> touches_;
  bool shift_, ctrl_;
};

}  // namespace platform::display
