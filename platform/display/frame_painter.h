#pragma once
// The painter of a frame: collects quads in device pixels and hands them to the renderer as
// few draw calls as the scene allows: one per run of quads that share a texture and a clip.
// Its buffers are kept from frame to frame, so a frame like the last allocates nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/display/painter.h"
#include "platform/render/renderer.h"

namespace platform::display {

class FramePainter : public Painter {
public:
  void begin();
  void drawQuad(const std::shared_ptr<TextureSource>& texture, const QuadCorners& corners) override;
  void pushClip(const Rectangle& rect) override;
  void popClip() override;
  // Issues the draw calls. Returns how many there were.
  int finish(render::Renderer& renderer);
  // Whether the quads painted since begin() are those of the frame last kept (same pictures,
  // corners, colours and clips, in the same order); and keeping them as that frame.
  bool sameAsKept() const;
  void keep();

  std::size_t quadCount() const { return vertices_.size() / 4; }

private:
  struct Run {
    TextureSource* texture;
    std::uint64_t serial;  // the picture's, 0 without one
    std::optional<render::PixelRect> clip;
    std::size_t firstVertex;
    std::size_t vertexCount;
  };
  std::vector<render::Vertex> vertices_;
  std::vector<Run> runs_;
  // The frame kept by keep(); reused buffers, so a frame like the last allocates nothing.
  std::vector<render::Vertex> keptVertices_;
  std::vector<Run> keptRuns_;
  bool anyKept_ = false;
  std::vector<int> indices_;
  // The clip in force: none, or a rectangle in device pixels (possibly empty).
  std::vector<std::optional<Rectangle>> clips_;
  std::optional<render::PixelRect> pixelClip_;
  bool clipEmpty_ = false;
};

}  // namespace platform::display
