#pragma once
// A batch of textured rectangles drawn as one object: what is added is copied in (corners,
// colours, texture), so the objects used to fill it can be changed and added again at once.
// List screens refill two batches (shapes, glyphs) on each redraw; flattened sprites keep
// one. Consecutive quads of one texture reach the renderer as one draw call, so a batch
// that uses one atlas costs one call however many quads it holds.
//
// A touch hits a batch where one of its quads lies.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/display_object.h"
#include "platform/display/texture.h"

namespace platform::display {

class Quad;

class QuadBatch : public DisplayObject {
public:
  QuadBatch() = default;

  // Empties the batch; its memory is kept for the next fill.
  void reset();
  std::size_t numQuads() const { return quads_.size(); }
  bool empty() const { return quads_.empty(); }

  // A quad or image placed by its own transform and opacity.
  void addQuad(const Quad& quad);
  // ... or by a given transform (to the batch's space) and opacity.
  void addQuad(const Quad& quad, const Matrix& matrix, double alpha = 1.0);
  // Any display object with what it holds (quads, images, text fields, containers, other
  // batches), placed by its own transform and opacity, or by given ones. Invisible objects
  // add nothing.
  void addObject(const DisplayObject& object);
  void addObject(const DisplayObject& object, const Matrix& matrix, double alpha = 1.0);
  // A texture at its natural size (or a plain white rectangle of `size` without one),
  // mapped by `matrix`, tinted and faded.
  void addTexture(const std::shared_ptr<Texture>& texture, const Matrix& matrix,
                  std::uint32_t tint = 0xFFFFFF, double alpha = 1.0);
  // A plain rectangle of colour.
  void addRectangle(const Rectangle& rect, std::uint32_t color, double alpha = 1.0);

  // Raw corners in the batch's space.
  void addCorners(const std::shared_ptr<TextureSource>& texture, const QuadCorners& corners);
  // A text drawn into the batch and where it stands (the batch's space), so that whoever
  // drives the app from outside finds a row's text as it finds a text field's. Kept until
  // the next reset.
  // `size` is the font size the text was set in (the batch's space; 0 when not known).
  struct Label {
    std::string text;
    Rectangle bounds;
    double size = 0;
  };
  void addLabel(std::string_view text, const Rectangle& bounds, double size = 0);
  const std::vector<Label>& labels() const { return labels_; }

  // Clip rectangles (in the batch's space) around the quads added between push and pop.
  void pushClip(const Rectangle& rect);
  void popClip();

  Rectangle boundsIn(const DisplayObject* targetSpace) const override;
  DisplayObject* hitTest(Point local, bool forTouch = false) override;
  void render(Painter& painter, const RenderState& state) const override;

private:
  struct ClipMark {
    std::size_t at;                 // before the quad of this index
    std::optional<Rectangle> push;  // none: a pop
  };
  std::uint16_t textureIndex(const std::shared_ptr<TextureSource>& texture);

  std::vector<QuadCorners> quads_;
  std::vector<std::uint16_t> textureOf_;  // per quad, into textures_
  std::vector<std::shared_ptr<TextureSource>> textures_;
  std::vector<ClipMark> clips_;
  std::vector<Label> labels_;
  mutable std::optional<Rectangle> localBounds_;
};

// A painter that records into a batch, in the space the traversal starts from.
class BatchRecorder : public Painter {
public:
  explicit BatchRecorder(QuadBatch& batch) : batch_(batch) {}
  void drawQuad(const std::shared_ptr<TextureSource>& texture,
                const QuadCorners& corners) override {
    batch_.addCorners(texture, corners);
  }
  void pushClip(const Rectangle& rect) override { batch_.pushClip(rect); }
  void popClip() override { batch_.popClip(); }

private:
  QuadBatch& batch_;
};

}  // namespace platform::display
