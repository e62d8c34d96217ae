/*
 * Records textured quads and replays them later as one object. The adding methods work out corners
 * in the batch's space and end in addCorners, whole objects by drawing themselves into a
 * BatchRecorder. Clips are stored as marks between quads, so render can put them back in the
 * recorded order. Bounds and hit tests read the same stored corners.
 */
#include "platform/display/quad_batch.h"

#include "platform/display/image.h"

namespace platform::display {

namespace {

double cross(Point o, Point a, Point b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The three cross products share a sign when the point is inside, whichever way the corners wind;
// a point on an edge gives zero and still counts. For (0,0), (10,0), (0,10), the point (2,2) gives
// 20, 60, 20, while (8,8) gives a mixed 80 and -60 and is outside.
bool inTriangle(Point p, Point a, Point b, Point c) {
  double d1 = cross(p, a, b), d2 = cross(p, b, c), d3 = cross(p, c, a);
  bool negative = d1 < 0 || d2 < 0 || d3 < 0;
  bool positive = d1 > 0 || d2 > 0 || d3 > 0;
  return !(negative && positive);
}

}  // namespace

void QuadBatch::reset() {
  quads_.clear();
  textureOf_.clear();
  textures_.clear();
  clips_.clear();
  labels_.clear();
  localBounds_.reset();
}

void QuadBatch::addLabel(std::string_view text, const Rectangle& bounds, double size) {
  labels_.push_back({std::string(text), bounds, size});
}

std::uint16_t QuadBatch::textureIndex(const std::shared_ptr<TextureSource>& texture) {
  // Must run before the new index is appended, since it compares with the previous quad's texture.
  // Null takes a slot like any texture: A, A, null, A gives indices 0, 0, 1, 0.
  if (!textureOf_.empty() && textures_[textureOf_.back()] == texture) return textureOf_.back();
  for (std::size_t i = 0; i < textures_.size(); ++i) {
    if (textures_[i] == texture) return static_cast<std::uint16_t>(i);
  }
  textures_.push_back(texture);
  return static_cast<std::uint16_t>(textures_.size() - 1);
}

void QuadBatch::addCorners(const std::shared_ptr<TextureSource>& texture,
                           const QuadCorners& corners) {
  textureOf_.push_back(textureIndex(texture));
  quads_.push_back(corners);
  localBounds_.reset();
}

void QuadBatch::pushClip(const Rectangle& rect) {
  // A clip pushed after two quads is marked 2, so it takes effect before the third.
  clips_.push_back({quads_.size(), rect});
}

void QuadBatch::popClip() {
  clips_.push_back({quads_.size(), std::nullopt});
}

void QuadBatch::addQuad(const Quad& quad) {
  addQuad(quad, quad.transformationMatrix(), quad.alpha());
}

void QuadBatch::addQuad(const Quad& quad, const Matrix& matrix, double alpha) {
  const auto& texture = quad.texture();
  // Corners are taken at full opacity so that alpha is applied once, by transformCorners; the
  // quad's own alpha plays no part here.
  addCorners(texture ? texture->source() : nullptr,
             transformCorners(quad.corners(1.0), matrix, alpha));
}

void QuadBatch::addObject(const DisplayObject& object) {
  addObject(object, object.transformationMatrix(), object.alpha());
}

void QuadBatch::addObject(const DisplayObject& object, const Matrix& matrix, double alpha) {
  if (!object.visible() || alpha <= 0) return;
  BatchRecorder recorder(*this);
  // The state already holds the object's own placement and opacity, which is what render expects.
  object.render(recorder, {matrix, alpha});
}

void QuadBatch::addTexture(const std::shared_ptr<Texture>& texture, const Matrix& matrix,
                           std::uint32_t tint, double alpha) {
  if (!texture) return;
  Image image(texture);
  image.setColor(tint);
  addQuad(image, matrix, alpha);
}

void QuadBatch::addRectangle(const Rectangle& rect, std::uint32_t color, double alpha) {
  Quad quad(rect.width, rect.height, color);
  addQuad(quad, Matrix::translation(rect.x, rect.y), alpha);
}

Rectangle QuadBatch::boundsIn(const DisplayObject* targetSpace) const {
  Matrix m = transformationMatrixTo(targetSpace);
  if (quads_.empty()) {
    Point origin = m.transform({0, 0});
    return {origin.x, origin.y, 0, 0};
  }
  // The cache serves the batch's own space alone, because bounds elsewhere change with the
  // transforms in between.
  if (targetSpace == this && localBounds_) return *localBounds_;
  double l = 0, t = 0, r = 0, b = 0;
  bool first = true;
  for (const auto& q : quads_) {
    for (const auto& v : q) {
      Point p = m.transform({v.x, v.y});
      // Starting from the first corner keeps the origin out of the box when the quads lie away
      // from it.
      if (first) {
        l = r = p.x;
        t = b = p.y;
        first = false;
      }
      l = std::min(l, p.x);
      r = std::max(r, p.x);
      t = std::min(t, p.y);
      b = std::max(b, p.y);
    }
  }
  Rectangle result{l, t, r - l, b - t};
  if (targetSpace == this) localBounds_ = result;
  return result;
}

DisplayObject* QuadBatch::hitTest(Point local, bool forTouch) {
  if (forTouch && (!visible() || !touchable())) return nullptr;
  if (!boundsIn(this).contains(local)) return nullptr;
  for (const auto& q : quads_) {
    Point p0{q[0].x, q[0].y}, p1{q[1].x, q[1].y}, p2{q[2].x, q[2].y}, p3{q[3].x, q[3].y};
    // The two triangles share the diagonal from top right to bottom left, so rotated quads are
    // tested by their real shape.
    if (inTriangle(local, p0, p1, p2) || inTriangle(local, p1, p3, p2)) return this;
  }
  return nullptr;
}

void QuadBatch::render(Painter& painter, const RenderState& state) const {
  std::size_t clip = 0;
  // Runs one step past the last quad so that a pop recorded after it is still replayed.
  for (std::size_t i = 0; i <= quads_.size(); ++i) {
    for (; clip < clips_.size() && clips_[clip].at == i; ++clip) {
      if (clips_[clip].push) {
        painter.pushClip(state.matrix.transformBounds(*clips_[clip].push));
      } else {
        painter.popClip();
      }
    }
    if (i == quads_.size()) break;
    painter.drawQuad(textures_[textureOf_[i]],
                     transformCorners(quads_[i], state.matrix, state.alpha));
  }
}

}  // namespace platform::display
