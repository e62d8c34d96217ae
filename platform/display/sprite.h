#pragma once
// The general container: children, plus an optional clip rectangle and flattening.
//
// The clip rectangle (in the sprite's own space) limits both drawing and touches to it; the
// sprite's bounds are cut to it as well. It is meant for unrotated sprites: under rotation
// the clip becomes the rectangle around the rotated one.
//
// Flattening records the children's drawing, as it is at that moment, into one static
// batch that is drawn instead of them until unflatten() or the next flatten(). Touches still
// reach the children.

#include <memory>
#include <optional>

#include "platform/display/display_object_container.h"
#include "platform/display/quad_batch.h"

namespace platform::display {

class Sprite : public DisplayObjectContainer {
public:
  Sprite();
  ~Sprite() override;

  const std::optional<Rectangle>& clipRect() const { return clipRect_; }
  void setClipRect(std::optional<Rectangle> rect) { clipRect_ = rect; }

  void flatten();
  void unflatten();
  bool isFlattened() const { return flattened_ != nullptr; }
  // The recorded batch while flattened (for inspection), else null.
  const QuadBatch* flattenedBatch() const { return flattened_.get(); }

  Rectangle boundsIn(const DisplayObject* targetSpace) const override;
  DisplayObject* hitTest(Point local, bool forTouch = false) override;
  void render(Painter& painter, const RenderState& state) const override;

private:
  std::optional<Rectangle> clipRect_;
  std::unique_ptr<QuadBatch> flattened_;
};

}  // namespace platform::display
