#pragma once
// The base of everything on the display: position, pivot, scale, rotation, opacity,
// visibility, touchability, a name and a parent. Its transform maps its own space to its
// parent's: the pivot is moved to the origin, then scaled, rotated (radians, clockwise on
// screen since y points down) and moved to (x, y).
//
// Display objects are shared: containers hold their children by shared_ptr, and the app may
// keep any object it wants to reuse after taking it out of the display. The parent link is
// non-owning.
//
// Events dispatched on a display object with bubbling travel up its parents.

#include <memory>
#include <string>

#include "platform/display/event_dispatcher.h"
#include "platform/display/geometry.h"
#include "platform/display/painter.h"

namespace platform::display {

class DisplayObjectContainer;
class Stage;

// Numeric properties that tweens reach by name.
enum class DisplayProperty {
  kX,
  kY,
  kPivotX,
  kPivotY,
  kScaleX,
  kScaleY,
  kScale,  // both scales; reads scaleX
  kRotation,
  kAlpha,
  kWidth,
  kHeight,
};

class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
public:
  ~DisplayObject() override;

  double x() const { return x_; }
  double y() const { return y_; }
  void setX(double v) { x_ = v; }
  void setY(double v) { y_ = v; }
  void setPosition(double x, double y) {
    x_ = x;
    y_ = y;
  }
  double pivotX() const { return pivotX_; }
  double pivotY() const { return pivotY_; }
  void setPivotX(double v) { pivotX_ = v; }
  void setPivotY(double v) { pivotY_ = v; }
  void setPivot(double x, double y) {
    pivotX_ = x;
    pivotY_ = y;
  }
  double scaleX() const { return scaleX_; }
  double scaleY() const { return scaleY_; }
  void setScaleX(double v) { scaleX_ = v; }
  void setScaleY(double v) { scaleY_ = v; }
  void setScale(double v) { scaleX_ = scaleY_ = v; }
  double rotation() const { return rotation_; }
  void setRotation(double radians) { rotation_ = radians; }
  // Opacity, kept within [0, 1]; it multiplies down the tree.
  double alpha() const { return alpha_; }
  void setAlpha(double v);
  bool visible() const { return visible_; }
  void setVisible(bool v) { visible_ = v; }
  bool touchable() const { return touchable_; }
  void setTouchable(bool v) { touchable_ = v; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // Size of the bounds in the parent's space. Setting one scales the object to reach it.
  double width() const;
  double height() const;
  void setWidth(double w);
  void setHeight(double h);

  double property(DisplayProperty p) const;
  void setProperty(DisplayProperty p, double value);

  DisplayObjectContainer* parent() const { return parent_; }
  // The top-most ancestor (the object itself without a parent).
  DisplayObject* root();
  const DisplayObject* root() const;
  // The stage this object is on, or null.
  Stage* stage() const;
  void removeFromParent();

  // The transform to the parent's space.
  Matrix transformationMatrix() const;
  // The transform from this object's space to `targetSpace`'s; null means the root's space
  // (the stage's, for an object on the stage).
  Matrix transformationMatrixTo(const DisplayObject* targetSpace) const;
  // Bounds of the object in `targetSpace` (null: the root's space).
  virtual Rectangle boundsIn(const DisplayObject* targetSpace) const = 0;
  Rectangle bounds() const;  // in the parent's space

  Point localToGlobal(Point local) const;
  Point globalToLocal(Point global) const;

  // The object under a point of this object's space, or null. For touches, invisible and
  // untouchable objects (and everything inside them) are passed over.
  virtual DisplayObject* hitTest(Point local, bool forTouch = false);

  // Draws the object; `state` maps its own space to the painter's.
  virtual void render(Painter& painter, const RenderState& state) const = 0;

  // The stage, for objects that are one; saves a cast on every climb of the tree.
  virtual Stage* asStage() { return nullptr; }

protected:
  DisplayObject() = default;
  EventDispatcher* bubbleParent() const override;

private:
  friend class DisplayObjectContainer;

  double x_ = 0, y_ = 0;
  double pivotX_ = 0, pivotY_ = 0;
  double scaleX_ = 1, scaleY_ = 1;
  double rotation_ = 0;
  double alpha_ = 1;
  bool visible_ = true;
  bool touchable_ = true;
  std::string name_;
  DisplayObjectContainer* parent_ = nullptr;
};

}  // namespace platform::display
