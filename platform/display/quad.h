#pragma once
// A rectangle of colour. Each corner may have its own colour (0xRRGGBB); opacity comes from
// the object's alpha. Image (image.h) is a quad showing a texture.

#include <array>
#include <cstdint>
#include <memory>

#include "platform/display/display_object.h"
#include "platform/display/texture.h"

namespace platform::display {

class Quad : public DisplayObject {
public:
  Quad(double width, double height, std::uint32_t color = 0xFFFFFF);

  std::uint32_t color() const { return colors_[0]; }
  void setColor(std::uint32_t rgb) { colors_.fill(rgb); }
  // Corners: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
  std::uint32_t vertexColor(int corner) const { return colors_[static_cast<size_t>(corner & 3)]; }
  void setVertexColor(int corner, std::uint32_t rgb) {
    colors_[static_cast<size_t>(corner & 3)] = rgb;
  }

  // The rectangle's own size, before scaling (width() and height() include the scale).
  double quadWidth() const { return quadWidth_; }
  double quadHeight() const { return quadHeight_; }
  void setQuadSize(double width, double height);

  // The texture drawn; none for a plain quad.
  virtual const std::shared_ptr<Texture>& texture() const;
  // Corners in the quad's own space, coloured with `alpha`.
  virtual QuadCorners corners(double alpha) const;

  Rectangle boundsIn(const DisplayObject* targetSpace) const override;
  void render(Painter& painter, const RenderState& state) const override;

private:
  double quadWidth_;
  double quadHeight_;
  std::array<std::uint32_t, 4> colors_;
};

// Maps corners through a matrix and scales their opacity.
QuadCorners transformCorners(const QuadCorners& corners, const Matrix& matrix, double alpha);

}  // namespace platform::display
