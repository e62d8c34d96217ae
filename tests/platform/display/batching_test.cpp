// How the scene reaches the renderer: draw calls per run of one texture and one clip, and
// flattening. A recording renderer stands in for the backend.
#include <gtest/gtest.h>

#include <vector>

#include "platform/display/image.h"
#include "platform/display/quad_batch.h"
#include "platform/display/sprite.h"
#include "platform/display/stage.h"
#include "platform/display/text_field.h"
#include "tests/support/display_fixtures.h"

namespace {

using namespace platform::display;
using platform::render::PixelRect;

// Notes each draw together with the clip in force at that moment, so the tests can count draw
// calls without a real backend. The calls list covers a single frame because beginFrame clears it,
// while uploads keeps adding up across frames.
class RecordingRenderer : public platform::render::Renderer {
public:
  struct Call {
    bool textured;
    std::size_t vertices;
    std::optional<PixelRect> clip;
  };
  std::vector<Call> calls;
  int uploads = 0;

  int pixelWidth() const override { return 200; }
  int pixelHeight() const override { return 200; }
  std::string describe() const override { return "recording"; }
  std::unique_ptr<platform::render::NativeTexture> createTexture(const platform::Bitmap&) override {
    ++uploads;
    return std::make_unique<platform::render::NativeTexture>();
  }
  void beginFrame(platform::render::Color8) override { calls.clear(); }
  void setClip(const std::optional<PixelRect>& c) override { clip_ = c; }
  void drawTriangles(platform::render::NativeTexture* texture,
                     std::span<const platform::render::Vertex> vertices,
                     std::span<const int> indices) override {
    // Four vertices make one quad, drawn as two triangles with six indices, so 2000 vertices must
    // come with 3000 indices.
    EXPECT_EQ(indices.size(), vertices.size() / 4 * 6);
    calls.push_back({texture != nullptr, vertices.size(), clip_});
  }
  void endFrame() override {}
  std::optional<platform::Bitmap> readPixels() override { return std::nullopt; }

private:
  std::optional<PixelRect> clip_;
};

TEST(Batching, OneDrawCallPerRunOfOneTexture) {
  auto atlas = testing_support::loadTestAtlas();
  auto font = testing_support::loadTestFont();
  Stage stage(100, 100);
  auto shapes = std::make_shared<QuadBatch>();
  auto glyphs = std::make_shared<QuadBatch>();
  Image quad(atlas->getTexture("QUAD"));
  TextField text(100, 20, "", font, 20, 0xFFFFFF);
  // Position and tint change from quad to quad, which must not split a run. The 500 images give
  // 500 * 4 = 2000 vertices, and the two letters added per pass give 500 * 2 * 4 = 4000.
  for (int i = 0; i < 500; ++i) {
    quad.setPosition(i % 10, i / 10);
    quad.setColor(static_cast<std::uint32_t>(i * 997));
    shapes->addQuad(quad);
    text.setText("AB");
    glyphs->addObject(text);
  }
  stage.addChild(shapes);
  stage.addChild(glyphs);
  RecordingRenderer renderer;
  stage.draw(renderer);
  ASSERT_EQ(renderer.calls.size(), 2u);
  EXPECT_EQ(renderer.calls[0].vertices, 2000u);
  EXPECT_EQ(renderer.calls[1].vertices, 4000u);
  EXPECT_EQ(renderer.uploads, 2) << "each picture is uploaded once";
  stage.draw(renderer);
  EXPECT_EQ(renderer.uploads, 2) << "and not again on the next frame";

  // Interleaving textures splits the runs; a plain quad is a run of its own.
  auto mixed = std::make_shared<Sprite>();
  // Both images come from the same atlas, but the untextured quad drawn between them keeps them
  // from joining, so three calls are expected rather than two.
  mixed->addChild(std::make_shared<Image>(atlas->getTexture("ICON_SQUARE.png")));
  mixed->addChild(std::make_shared<Quad>(5, 5));
  mixed->addChild(std::make_shared<Image>(atlas->getTexture("QUAD")));
  stage.removeChildren();
  stage.addChild(mixed);
  stage.draw(renderer);
  ASSERT_EQ(renderer.calls.size(), 3u);
  EXPECT_TRUE(renderer.calls[0].textured);
  EXPECT_FALSE(renderer.calls[1].textured);
}

TEST(Batching, ClipRectanglesInDevicePixels) {
  Stage stage(100, 100);
  // A 200 pixel viewport over a 100 unit stage doubles every coordinate, so the outer clip of 10,
  // 10, 50, 50 arrives as 20, 20, 100, 100.
  stage.setViewport({0, 0, 200, 200});
  auto outer = std::make_shared<Sprite>();
  outer->setClipRect(Rectangle{10, 10, 50, 50});
  auto inner = std::make_shared<Sprite>();
  inner->setPosition(40, 0);
  // The clip is in the sprite's own coordinates. Shifted by 40 it spans x 40 to 140 and y 20 to 30
  // on the stage; the outer clip ends at x 60, which leaves 40, 20, 20, 10, or 80, 40, 40, 20 in
  // pixels.
  inner->setClipRect(Rectangle{0, 20, 100, 10});  // reaches past the outer clip
  inner->addChild(std::make_shared<Quad>(100, 100));
  outer->addChild(std::make_shared<Quad>(100, 100));
  outer->addChild(inner);
  auto hidden = std::make_shared<Sprite>();
  hidden->setClipRect(Rectangle{0, 0, 0, 0});
  hidden->addChild(std::make_shared<Quad>(100, 100));
  stage.addChild(outer);
  stage.addChild(hidden);
  // Drawn after both clipped sprites, this quad shows that their clips are taken off again and do
  // not leak to later siblings.
  stage.addChild(std::make_shared<Quad>(1, 1));

  RecordingRenderer renderer;
  stage.draw(renderer);
  ASSERT_EQ(renderer.calls.size(), 3u) << "an empty clip draws nothing";
  EXPECT_EQ(renderer.calls[0].clip, (PixelRect{20, 20, 100, 100}));
  EXPECT_EQ(renderer.calls[1].clip, (PixelRect{80, 40, 40, 20})) << "nested clips intersect";
  EXPECT_EQ(renderer.calls[2].clip, std::nullopt);
}

TEST(Batching, FlatteningFreezesTheDrawingUntilUnflattened) {
  Stage stage(100, 100);
  auto layer = std::make_shared<Sprite>();
  auto a = std::make_shared<Quad>(10, 10);
  layer->addChild(a);
  layer->addChild(std::make_shared<Quad>(10, 10));
  stage.addChild(layer);
  // The snapshot is taken here with two quads. What follows edits the children behind it, and the
  // drawing must not notice.
  layer->flatten();
  ASSERT_TRUE(layer->isFlattened());
  EXPECT_EQ(layer->flattenedBatch()->numQuads(), 2u);

  layer->addChild(std::make_shared<Quad>(10, 10));
  a->setVisible(false);
  RecordingRenderer renderer;
  stage.draw(renderer);
  EXPECT_EQ(renderer.calls.at(0).vertices, 8u) << "changes wait for the next flatten";
  layer->setX(20);  // moving the layer moves the cached drawing
  EXPECT_EQ(layer->bounds().x, 20);

  layer->unflatten();
  stage.draw(renderer);
  // The vertex count equals the one before but for another reason: the children are now drawn
  // live, with the added quad in and the hidden one out.
  EXPECT_EQ(renderer.calls.at(0).vertices, 8u) << "two visible quads of three";
  layer->flatten();
  EXPECT_EQ(layer->flattenedBatch()->numQuads(), 2u);
  // The layer sits at x 20, so the point is (5, 5) inside it, where all three quads overlap. The
  // first is hidden and the last added lies on top, so child 2 is hit.
  EXPECT_EQ(stage.hitTest({25, 5}, true), layer->childAt(2)) << "touches still reach children";
}

TEST(Batching, BatchesCarryTransformTintAndAlpha) {
  auto atlas = testing_support::loadTestAtlas();
  QuadBatch batch;
  batch.addTexture(atlas->getTexture("ICON_SQUARE.png"), Matrix::translation(10, 20), 0x00FF00,
                   0.5);
  Quad background(50, 10, 0x123456);
  background.setAlpha(0.25);
  background.setPosition(0, 100);
  batch.addQuad(background);
  ASSERT_EQ(batch.numQuads(), 2u);
  // The union runs from the icon's top at y 20 to the background's bottom at 100 + 10 = 110, hence
  // a height of 90.
  EXPECT_EQ(batch.bounds(), (Rectangle{0, 20, 50, 90}));
  EXPECT_EQ(batch.hitTest({12, 22}), &batch);
  // The point lies within the joint bounds, so testing those alone would report a hit; each quad
  // has to be tested by itself.
  EXPECT_EQ(batch.hitTest({40, 50}), nullptr) << "between the quads nothing is hit";

  // Keeps the corners as they reach the painter, after transform and alpha are applied, and
  // ignores textures and clips.
  struct Sink : Painter {
    std::vector<QuadCorners> quads;
    void drawQuad(const std::shared_ptr<TextureSource>&, const QuadCorners& c) override {
      quads.push_back(c);
    }
    void pushClip(const Rectangle&) override {}
    void popClip() override {}
  } sink;
  batch.render(sink, {Matrix::scaling(2, 2), 0.5});
  ASSERT_EQ(sink.quads.size(), 2u);
  EXPECT_FLOAT_EQ(sink.quads[0][3].x, 52);
  // The alpha stored in the batch is multiplied by the one given to render: 0.5 * 0.5 * 255 rounds
  // to 64, and for the background 0.25 * 0.5 * 255 rounds to 32.
  EXPECT_EQ(sink.quads[0][0].color, (platform::render::Color8{0, 255, 0, 64}));
  EXPECT_EQ(sink.quads[1][0].color, (platform::render::Color8{0x12, 0x34, 0x56, 32}));
  batch.reset();
  EXPECT_TRUE(batch.empty());
}

}  // namespace
