/*
 * Keeps a quad's size apart from the texture it shows: construction and readjustSize() take the
 * texture's size, or 0 by 0 without one. corners() starts from the quad's coloured corners, then
 * replaces the texture coordinates and, for a framed texture, the positions too.
 */
#include "platform/display/image.h"

#include <utility>

namespace platform::display {

// The base is initialised before texture_, so the size is read before the pointer is moved away.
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
    // With frame x -10, frame width 100 and quad width 200, sx is 2 and the left edge lands at 20.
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
