/*
 * Gathers quads between begin() and finish(), merging neighbours with the same texture and clip
 * into runs. Painting order is kept, so a texture that returns after another starts a new run. A
 * caller can compare the result with the kept frame through sameAsKept() before drawing; keep()
 * copies the frame, leaving it ready for finish().
 */
#include "platform/display/frame_painter.h"

#include <cmath>
#include <cstring>

#include "platform/display/texture.h"

namespace platform::display {

void FramePainter::begin() {
  vertices_.clear();
  runs_.clear();
  clips_.clear();
  pixelClip_.reset();
  clipEmpty_ = false;
}

void FramePainter::drawQuad(const std::shared_ptr<TextureSource>& texture,
                            const QuadCorners& corners) {
  // Nothing can show through an empty clip, so its quads never reach the buffers.
  if (clipEmpty_) return;
  bool transparent = corners[0].color.a == 0 && corners[1].color.a == 0 &&
                     corners[2].color.a == 0 && corners[3].color.a == 0;
  if (transparent) return;
  TextureSource* source = texture.get();
  if (runs_.empty() || runs_.back().texture != source || runs_.back().clip != pixelClip_) {
    // The run holds a raw pointer, so the texture must stay alive until finish() has used it.
    runs_.push_back(
        {source, source != nullptr ? source->serial() : 0, pixelClip_, vertices_.size(), 0});
  }
  vertices_.insert(vertices_.end(), corners.begin(), corners.end());
  runs_.back().vertexCount += 4;
}

void FramePainter::pushClip(const Rectangle& rect) {
  Rectangle clip = rect;
  // Nested clips can only narrow: each stored clip is already cut to those around it.
  if (!clips_.empty() && clips_.back()) clip = clips_.back()->intersection(rect);
  clips_.push_back(clip);
  // Whole pixels: an edge through the middle of a pixel takes the pixel whose centre it
  // passes, so abutting clips neither overlap nor leave a gap.
  int l = static_cast<int>(std::lround(clip.x)), t = static_cast<int>(std::lround(clip.y));
  int r = static_cast<int>(std::lround(clip.right())),
      b = static_cast<int>(std::lround(clip.bottom()));
  // Rounding can empty a thin clip: edges at 10.1 and 10.4 both become 10.
  clipEmpty_ = r <= l || b <= t;
  pixelClip_ = render::PixelRect{l, t, r - l, b - t};
}

void FramePainter::popClip() {
  if (!clips_.empty()) clips_.pop_back();
  if (clips_.empty()) {
    pixelClip_.reset();
    clipEmpty_ = false;
    return;
  }
  // Recompute the enclosing clip's pixels.
  Rectangle clip = *clips_.back();
  // Popped and pushed again to recompute the pixels; cutting it once more to its outer clip
  // changes nothing.
  clips_.pop_back();
  pushClip(clip);
}

bool FramePainter::sameAsKept() const {
  if (!anyKept_ || vertices_.size() != keptVertices_.size() || runs_.size() != keptRuns_.size()) {
    return false;
  }
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    const Run& a = runs_[i];
    const Run& b = keptRuns_[i];
    // Pictures are compared by serial, not by pointer, so kept texture pointers are never
    // followed.
    if (a.serial != b.serial || a.clip != b.clip || a.firstVertex != b.firstVertex ||
        a.vertexCount != b.vertexCount) {
      return false;
    }
  }
  // Vertices are plain numbers and bytes without padding.
  static_assert(sizeof(render::Vertex) == 5 * sizeof(float), "a vertex has no padding");
  return vertices_.empty() || std::memcmp(vertices_.data(), keptVertices_.data(),
                                          vertices_.size() * sizeof(render::Vertex)) == 0;
}

void FramePainter::keep() {
  keptVertices_.assign(vertices_.begin(), vertices_.end());
  keptRuns_.assign(runs_.begin(), runs_.end());
  anyKept_ = true;
}

int FramePainter::finish(render::Renderer& renderer) {
  std::size_t maxQuads = 0;
  for (const Run& run : runs_) maxQuads = std::max(maxQuads, run.vertexCount / 4);
  // The index pattern is the same for every run, since each passes vertices from its own first
  // one; it grows to the longest run and is reused.
  if (indices_.size() < maxQuads * 6) {
    std::size_t have = indices_.size() / 6;
    indices_.reserve(maxQuads * 6);
    for (std::size_t q = have; q < maxQuads; ++q) {
      int base = static_cast<int>(q * 4);
      // Two triangles sharing the edge between corners 1 and 2; the second quad gets 4, 5, 6 and
      // 5, 7, 6.
      indices_.insert(indices_.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
    }
  }
  int calls = 0;
  std::optional<render::PixelRect> current;
  bool first = true;
  for (const Run& run : runs_) {
    render::NativeTexture* native = nullptr;
    if (run.texture != nullptr) {
      native = run.texture->nativeFor(renderer);
      // A run without a native texture is skipped and not counted as a call.
      if (native == nullptr) continue;
    }
    // The first drawn run sets its clip even when it has none, replacing whatever the renderer had
    // before.
    if (first || run.clip != current) {
      renderer.setClip(run.clip);
      current = run.clip;
      first = false;
    }
    renderer.drawTriangles(
        native,
        std::span<const render::Vertex>(vertices_.data() + run.firstVertex, run.vertexCount),
        std::span<const int>(indices_.data(), run.vertexCount / 4 * 6));
    ++calls;
  }
  // Leaves the renderer unclipped for whatever draws next.
  if (!first && current) renderer.setClip(std::nullopt);
  return calls;
}

}  // namespace platform::display
