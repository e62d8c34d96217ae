#pragma once
// A display object holding others, drawn in child order: index 0 is the bottom-most child,
// the last index the top-most. A child has one parent; adding it elsewhere moves it.
//
// Adding dispatches "added" (bubbling) on the child and, when it lands on the stage,
// "addedToStage" on it and everything inside it; removing dispatches "removed" and
// "removedFromStage" likewise.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/display/display_object.h"

namespace platform::display {

class DisplayObjectContainer : public DisplayObject {
public:
  DisplayObjectContainer() = default;
  ~DisplayObjectContainer() override;

  int numChildren() const { return static_cast<int>(children_.size()); }
  const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }

  // On top of the others.
  void addChild(std::shared_ptr<DisplayObject> child);
  // At `index` (clamped to 0..numChildren); 0 puts it below every other child.
  void addChildAt(std::shared_ptr<DisplayObject> child, int index);
  // The removed child, or null when it was not a child of this container.
  std::shared_ptr<DisplayObject> removeChild(DisplayObject* child);
  std::shared_ptr<DisplayObject> removeChildAt(int index);
  // Children from `begin` up to but not including `end` (-1: to the last).
  void removeChildren(int begin = 0, int end = -1);

  DisplayObject* childAt(int index) const;  // null when out of range
  std::shared_ptr<DisplayObject> sharedChildAt(int index) const;
  DisplayObject* childByName(std::string_view name) const;  // the first with that name
  int childIndex(const DisplayObject* child) const;         // -1 when not a child
  void setChildIndex(DisplayObject* child, int index);
  void swapChildrenAt(int a, int b);
  // Whether `object` is this container or lies anywhere inside it.
  bool contains(const DisplayObject* object) const;

  // A touch group is hit as one: a touch on any part of it targets the container itself.
  bool touchGroup() const { return touchGroup_; }
  void setTouchGroup(bool v) { touchGroup_ = v; }

  Rectangle boundsIn(const DisplayObject* targetSpace) const override;
  DisplayObject* hitTest(Point local, bool forTouch = false) override;
  void render(Painter& painter, const RenderState& state) const override;

protected:
  void renderChildren(Painter& painter, const RenderState& state) const;
  DisplayObject* hitTestChildren(Point local, bool forTouch);

private:
  void attach(const std::shared_ptr<DisplayObject>& child, int index);
  std::vector<std::shared_ptr<DisplayObject>> children_;
  bool touchGroup_ = false;
};

// Dispatches a copy of `event` on `object` and on everything inside it, parents first.
void broadcastEvent(DisplayObject& object, const Event& event);

}  // namespace platform::display
