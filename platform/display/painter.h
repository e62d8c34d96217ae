#pragma once
// Where display objects draw themselves: a sink of textured quads and clip rectangles in its
// own coordinate space. The frame painter turns them into the renderer's draw calls; a batch
// recorder keeps them in a QuadBatch (batching a subtree, flattening a sprite).

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/display/geometry.h"
#include "platform/render/renderer.h"

namespace platform::display {

class TextureSource;

// Corners of a quad: top left, top right, bottom left, bottom right.
using QuadCorners = std::array<render::Vertex, 4>;

// The transform from an object's own space to the painter's space, and the opacity the
// object inherits.
struct RenderState {
  Matrix matrix;
  double alpha = 1.0;
};

class Painter {
public:
  virtual ~Painter() = default;
  // A null texture draws the vertex colours alone.
  virtual void drawQuad(const std::shared_ptr<TextureSource>& texture,
                        const QuadCorners& corners) = 0;
  // Clips what follows to a rectangle of the painter's space (within the current clip).
  virtual void pushClip(const Rectangle& rect) = 0;
  virtual void popClip() = 0;
};

// 0xRRGGBB and an opacity in [0, 1] as a vertex colour.
inline render::Color8 toVertexColor(std::uint32_t rgb, double alpha) {
  double a = alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha);
  return {static_cast<std::uint8_t>((rgb >> 16) & 0xFF),
          static_cast<std::uint8_t>((rgb >> 8) & 0xFF), static_cast<std::uint8_t>(rgb & 0xFF),
          static_cast<std::uint8_t>(std::lround(a * 255))};
}

}  // namespace platform::display
