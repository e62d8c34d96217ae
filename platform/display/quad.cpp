/*
 * Holds a size and four corner colours and turns them into vertices on demand. render() goes
 * through the virtual texture() and corners(), so a subclass changes the drawing by overriding
 * those; transformCorners() then moves the vertices into the painter's space and applies the
 * opacity.
 */
#include "platform/display/quad.h"

#include <utility>

namespace platform::display {

namespace {
// Needs static lifetime, as texture() returns a reference to it.
const std::shared_ptr<Texture> kNoTexture;
}

Quad::Quad(double width, double height, std::uint32_t color)
    : quadWidth_(width), quadHeight_(height) {
  colors_.fill(color);
}

void Quad::setQuadSize(double width, double height) {
  quadWidth_ = width;
  quadHeight_ = height;
}

const std::shared_ptr<Texture>& Quad::texture() const {
  return kNoTexture;
}

QuadCorners Quad::corners(double alpha) const {
  float w = static_cast<float>(quadWidth_), h = static_cast<float>(quadHeight_);
  QuadCorners c;
  c[0] = {0, 0, toVertexColor(colors_[0], alpha), 0, 0};
  c[1] = {w, 0, toVertexColor(colors_[1], alpha), 1, 0};
  c[2] = {0, h, toVertexColor(colors_[2], alpha), 0, 1};
  c[3] = {w, h, toVertexColor(colors_[3], alpha), 1, 1};
  return c;
}

Rectangle Quad::boundsIn(const DisplayObject* targetSpace) const {
  return transformationMatrixTo(targetSpace).transformBounds({0, 0, quadWidth_, quadHeight_});
}

void Quad::render(Painter& painter, const RenderState& state) const {
  const auto& tex = texture();
  // Corners are asked for at full opacity, so that the state's alpha is applied once, in
  // transformCorners().
  painter.drawQuad(tex ? tex->source() : nullptr,
                   transformCorners(corners(1.0), state.matrix, state.alpha));
}

QuadCorners transformCorners(const QuadCorners& corners, const Matrix& m, double alpha) {
  QuadCorners out = corners;
  for (auto& v : out) {
    Point p = m.transform({v.x, v.y});
    v.x = static_cast<float>(p.x);
    v.y = static_cast<float>(p.y);
    // Multiplies the opacity already there: 255 at alpha 0.5 gives 127.5, rounded to 128.
    if (alpha < 1.0) v.color.a = static_cast<std::uint8_t>(std::lround(v.color.a * alpha));
  }
  return out;
}

}  // namespace platform::display
