/*
 * Places an object in a tree of display objects and converts between the spaces of that tree. The
 * conversions chain transformationMatrix, one step up to the parent, along the parent links; size,
 * bounds and hit tests rest on the subclass's boundsIn. No matrix is cached here, so a changed
 * position or parent counts from the next call.
 */
#include "platform/display/display_object.h"

#include <algorithm>
#include <cmath>

#include "platform/display/display_object_container.h"
#include "platform/display/stage.h"

namespace platform::display {

DisplayObject::~DisplayObject() = default;

void DisplayObject::setAlpha(double v) {
  alpha_ = std::clamp(v, 0.0, 1.0);
}

double DisplayObject::width() const {
  return bounds().width;
}
double DisplayObject::height() const {
  return bounds().height;
}

// Works by ratio: at scaleX_ 0.5 and a width of 50, asking for 100 doubles the scale to 1. An
// object of no width has no such ratio, and the division is skipped.
void DisplayObject::setWidth(double w) {
  // A scale of 0 hides the size the object would have; start again from 1.
  if (scaleX_ == 0) scaleX_ = 1;
  double current = width();
  if (current != 0) scaleX_ *= w / current;
}

void DisplayObject::setHeight(double h) {
  if (scaleY_ == 0) scaleY_ = 1;
  double current = height();
  if (current != 0) scaleY_ *= h / current;
}

double DisplayObject::property(DisplayProperty p) const {
  switch (p) {
    case DisplayProperty::kX:
      return x_;
    case DisplayProperty::kY:
      return y_;
    case DisplayProperty::kPivotX:
      return pivotX_;
    case DisplayProperty::kPivotY:
      return pivotY_;
    case DisplayProperty::kScaleX:
    case DisplayProperty::kScale:
      return scaleX_;
    case DisplayProperty::kScaleY:
      return scaleY_;
    case DisplayProperty::kRotation:
      return rotation_;
    case DisplayProperty::kAlpha:
      return alpha_;
    case DisplayProperty::kWidth:
      return width();
    case DisplayProperty::kHeight:
      return height();
  }
  return 0;
}

void DisplayObject::setProperty(DisplayProperty p, double value) {
  switch (p) {
    case DisplayProperty::kX:
      x_ = value;
      break;
    case DisplayProperty::kY:
      y_ = value;
      break;
    case DisplayProperty::kPivotX:
      pivotX_ = value;
      break;
    case DisplayProperty::kPivotY:
      pivotY_ = value;
      break;
    case DisplayProperty::kScaleX:
      scaleX_ = value;
      break;
    case DisplayProperty::kScaleY:
      scaleY_ = value;
      break;
    case DisplayProperty::kScale:
      scaleX_ = scaleY_ = value;
      break;
    case DisplayProperty::kRotation:
      rotation_ = value;
      break;
    case DisplayProperty::kAlpha:
      // Goes through the setter, so a value outside the range is clamped as elsewhere.
      setAlpha(value);
      break;
    case DisplayProperty::kWidth:
      setWidth(value);
      break;
    case DisplayProperty::kHeight:
      setHeight(value);
      break;
  }
}

DisplayObject* DisplayObject::root() {
  DisplayObject* d = this;
  while (d->parent_ != nullptr) d = d->parent_;
  return d;
}

const DisplayObject* DisplayObject::root() const {
  const DisplayObject* d = this;
  while (d->parent_ != nullptr) d = d->parent_;
  return d;
}

// Only the root is asked, so a tree that is not on a stage gives null. The cast is needed because
// asStage is not const.
Stage* DisplayObject::stage() const {
  return const_cast<DisplayObject*>(root())->asStage();
}

void DisplayObject::removeFromParent() {
  if (parent_ != nullptr) parent_->removeChild(this);
}

// The order matters. With pivot (10, 0), scale 2, a quarter turn and position (100, 50), the point
// (15, 0) becomes (5, 0), (10, 0), (0, 10) and at last (100, 60).
Matrix DisplayObject::transformationMatrix() const {
  Matrix m = Matrix::translation(-pivotX_, -pivotY_);
  if (scaleX_ != 1 || scaleY_ != 1) m = m.then(Matrix::scaling(scaleX_, scaleY_));
  if (rotation_ != 0) {
    double c = std::cos(rotation_), s = std::sin(rotation_);
    m = m.then(Matrix{c, s, -s, c, 0, 0});
  }
  return m.then(Matrix::translation(x_, y_));
}

Matrix DisplayObject::transformationMatrixTo(const DisplayObject* targetSpace) const {
  // Up the parents: done when the target is one of them; else on to the global space (the
  // root's parent space) and back down into the target.
  Matrix up;
  for (const DisplayObject* d = this; d != nullptr; d = d->parent_) {
    // Tested before the first step, so an object's own space as the target gives the identity.
    if (d == targetSpace) return up;
    up = up.then(d->transformationMatrix());
  }
  if (targetSpace == nullptr) return up;
  Matrix targetUp;
  for (const DisplayObject* d = targetSpace; d != nullptr; d = d->parent_) {
    targetUp = targetUp.then(d->transformationMatrix());
  }
  // With plain offsets, 130 up from this object and 20 up from the target leave 110 in the
  // target's space.
  return up.then(targetUp.inverted());
}

Rectangle DisplayObject::bounds() const {
  return boundsIn(parent_);
}

Point DisplayObject::localToGlobal(Point local) const {
  return transformationMatrixTo(nullptr).transform(local);
}

Point DisplayObject::globalToLocal(Point global) const {
  return transformationMatrixTo(nullptr).inverted().transform(global);
}

// Tests the bounding box in the object's own space, so its position, scale and rotation play no
// part, and blank corners of the box count as hits.
DisplayObject* DisplayObject::hitTest(Point local, bool forTouch) {
  if (forTouch && (!visible_ || !touchable_)) return nullptr;
  return boundsIn(this).contains(local) ? this : nullptr;
}

EventDispatcher* DisplayObject::bubbleParent() const {
  return parent_;
}

}  // namespace platform::display
