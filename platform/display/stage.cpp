/*
 * Maps stage points to device pixels, paints the tree into a painter and presents the result
 * through a renderer. paint() has to run before present(), which draws the painted quads and keeps
 * them along with the renderer, size and colour they were drawn for. drawIfChanged compares a new
 * painting with that record to decide whether to present.
 */
#include "platform/display/stage.h"

#include "platform/display/input_events.h"

namespace platform::display {

Stage::Stage(double width, double height)
    : width_(width), height_(height), viewport_{0, 0, width, height}, touches_(*this) {}

void Stage::setStageSize(double width, double height) {
  width_ = width;
  height_ = height;
  if (!viewportSet_) viewport_ = {0, 0, width, height};
}

void Stage::setViewport(const Rectangle& pixels) {
  viewport_ = pixels;
  viewportSet_ = true;
}

double Stage::contentScaleFactor() const {
  return width_ > 0 ? viewport_.width / width_ : 1.0;
}

Point Stage::pixelsToStage(Point pixels) const {
  double sx = viewport_.width > 0 ? width_ / viewport_.width : 1.0;
  double sy = viewport_.height > 0 ? height_ / viewport_.height : 1.0;
  // Inverse of the matrix in paint(). With a viewport 640 pixels wide starting at x = 10 and a
  // stage 320 points wide, pixel 330 becomes (330 - 10) * 0.5 = 160.
  return {(pixels.x - viewport_.x) * sx, (pixels.y - viewport_.y) * sy};
}

void Stage::advanceFrame(double passedSeconds) {
  EnterFrameEvent event(passedSeconds);
  dispatchEvent(event);
}

int Stage::draw(render::Renderer& renderer) {
  paint();
  return present(renderer);
}

void Stage::paint() {
  painter_.begin();
  double sx = width_ > 0 ? viewport_.width / width_ : 1.0;
  double sy = height_ > 0 ? viewport_.height / height_ : 1.0;
  Matrix toPixels{sx, 0, 0, sy, viewport_.x, viewport_.y};
  render(painter_, {toPixels, alpha()});
}

int Stage::present(render::Renderer& renderer) {
  renderer.beginFrame(toVertexColor(color_, 1.0));
  int calls = painter_.finish(renderer);
  renderer.endFrame();
  painter_.keep();
  keptFor_ = renderer.lifetime().token();
  keptWidth_ = renderer.pixelWidth();
  keptHeight_ = renderer.pixelHeight();
  keptColor_ = color_;
  return calls;
}

bool Stage::drawIfChanged(render::Renderer& renderer, bool force) {
  paint();
  // Equal quads are not enough: another renderer, a resized target or a new background colour also
  // calls for a new frame.
  const bool same = keptFor_.of(renderer.lifetime()) && keptWidth_ == renderer.pixelWidth() &&
                    keptHeight_ == renderer.pixelHeight() && keptColor_ == color_ &&
                    painter_.sameAsKept();
  if (same && !force) return false;
  present(renderer);
  return true;
}

DisplayObject* Stage::hitTest(Point local, bool forTouch) {
  if (DisplayObject* hit = DisplayObjectContainer::hitTest(local, forTouch)) return hit;
  return this;
}

}  // namespace platform::display
