/*
 * Draws, measures and hit-tests a container whose content may be cut by a clip rectangle and
 * replaced by a recorded batch. The recording affects drawing alone: bounds and hits still come
 * from the live children.
 */
#include "platform/display/sprite.h"

namespace platform::display {

Sprite::Sprite() = default;
Sprite::~Sprite() = default;

void Sprite::flatten() {
  auto batch = std::make_unique<QuadBatch>();
  BatchRecorder recorder(*batch);
  // Identity and full alpha record the children in the sprite's own space, so render() can apply
  // the sprite's current state on top without counting it twice.
  renderChildren(recorder, {Matrix::identity(), 1.0});
  flattened_ = std::move(batch);
}

void Sprite::unflatten() {
  flattened_.reset();
}

Rectangle Sprite::boundsIn(const DisplayObject* targetSpace) const {
  Rectangle content = DisplayObjectContainer::boundsIn(targetSpace);
  if (!clipRect_) return content;
  Rectangle clip = transformationMatrixTo(targetSpace).transformBounds(*clipRect_);
  if (numChildren() == 0) return {clip.x, clip.y, 0, 0};
  Rectangle cut = content.intersection(clip);
  return cut.isEmpty() ? Rectangle{clip.x, clip.y, 0, 0} : cut;
}

DisplayObject* Sprite::hitTest(Point local, bool forTouch) {
  if (forTouch && (!visible() || !touchable())) return nullptr;
  if (clipRect_ && !clipRect_->contains(local)) return nullptr;
  return hitTestChildren(local, forTouch);
}

void Sprite::render(Painter& painter, const RenderState& state) const {
  // The clip stays outside the recording, so it can change while flattened.
  if (clipRect_) painter.pushClip(state.matrix.transformBounds(*clipRect_));
  if (flattened_) {
    flattened_->render(painter, state);
  } else {
    renderChildren(painter, state);
  }
  if (clipRect_) painter.popClip();
}

}  // namespace platform::display
