#include "platform/display/quad.h"

#include <utility>

namespace platform::display {

namespace {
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
  painter.drawQuad(tex ? tex->source() : nullptr,
                   transformCorners(corners(1.0), state.matrix, state.alpha));
}

QuadCorners transformCorners(const QuadCorners& corners, const Matrix& m, double alpha) {
  QuadCorners out = corners;
  for (auto& v : out) {
    Point p = m.transform({v.x, v.y});
    v.x = static_cast<float>(p.x);
    v.y = static_cast<float>(p.y);
    if (alpha < 1.0) v.color.a = static_cast<std::uint8_t>(std::lround(v.color.a * alpha));
  }
  return out;
}

Image::Image(std::shared_ptr<Texture> texture)
    : Quad(texture ? texture->width() : 0, texture ? texture->height() : 0),
      texture_(std::move(texture)) {}

void Image::setTexture(std::shared_ptr<Texture> texture) {
  texture_ = std::move(texture);
}

void Image::readjustSize() {
  setQuadSize(texture_ ? texture_->width() : 0, texture_ ? texture_->height() : 0);
}

QuadCorners Image::corners(double alpha) const {
  QuadCorners c = Quad::corners(alpha);
  if (!texture_) return c;
  auto [u0, v0, u1, v1] = texture_->uv();
  c[0].u = u0, c[0].v = v0;
  c[1].u = u1, c[1].v = v0;
  c[2].u = u0, c[2].v = v1;
  c[3].u = u1, c[3].v = v1;
  if (const auto& frame = texture_->frame()) {
    // A trimmed picture: the drawn region sits inside the logical frame that sizes the image.
    double sx = frame->width > 0 ? quadWidth() / frame->width : 1;
    double sy = frame->height > 0 ? quadHeight() / frame->height : 1;
    double rw = texture_->pixelRegion().width / texture_->scale();
    double rh = texture_->pixelRegion().height / texture_->scale();
    float l = static_cast<float>(-frame->x * sx), t = static_cast<float>(-frame->y * sy);
    float r = static_cast<float>((-frame->x + rw) * sx),
          b = static_cast<float>((-frame->y + rh) * sy);
    c[0].x = l, c[0].y = t;
    c[1].x = r, c[1].y = t;
    c[2].x = l, c[2].y = b;
    c[3].x = r, c[3].y = b;
  }
  return c;
}

}  // namespace platform::display
