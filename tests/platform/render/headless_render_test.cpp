/*
 * Draws small display trees through the headless renderer and checks the pixels that come back.
 * Each test makes a renderer, fills a stage, calls Stage::draw and then readPixels, and either
 * samples the frame with expectColor or compares whole frames byte for byte. Most tests share
 * buildScene, whose scale has to match the renderer's size, and a change to its layout moves the
 * points sampled below.
 */
#include "platform/render/headless_renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/display/image.h"
#include "platform/display/quad.h"
#include "platform/display/sprite.h"
#include "platform/display/stage.h"
#include "platform/display/text_field.h"
#include "tests/support/display_fixtures.h"
#include "tests/support/paths.h"

namespace {

using namespace platform::display;

// A function that returns a value cannot use the ASSERT macros, so a failure is only recorded here
// with its reason. Callers must still assert the pointer before they draw with it.
std::unique_ptr<platform::render::Renderer> headless(int w, int h) {
  std::string error;
  auto renderer = platform::render::createHeadlessRenderer(w, h, &error);
  EXPECT_TRUE(renderer) << error;
  return renderer;
}

struct Rgb {
  int r, g, b;
};

// A pixel is packed with red in the highest byte and alpha in the lowest, which is dropped:
// 0x1A1A1AFF reads as 26, 26, 26.
Rgb at(const platform::Bitmap& frame, int x, int y) {
  std::uint32_t p = frame.pixel(x, y);
  return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xFF),
          static_cast<int>((p >> 8) & 0xFF)};
}

// The default tolerance of one step absorbs rounding in blending. Each channel has its own check,
// so the failure shows which one is off.
void expectColor(const platform::Bitmap& frame, int x, int y, Rgb expected, int tolerance = 1) {
  Rgb got = at(frame, x, y);
  EXPECT_NEAR(got.r, expected.r, tolerance) << "at " << x << "," << y;
  EXPECT_NEAR(got.g, expected.g, tolerance) << "at " << x << "," << y;
  EXPECT_NEAR(got.b, expected.b, tolerance) << "at " << x << "," << y;
}

// A 100 × 100 point stage drawn at twice the resolution: a red-tinted atlas square, a green
// letter, a blue band clipped to a strip, and a half-transparent white square.
void buildScene(Stage& stage, int scale) {
  // The stage is laid out in points and the viewport in pixels. At scale 2 the point (60, 60)
  // lands on pixel (120, 120), so the renderer must be 100 times the scale on each side.
  stage.setStageSize(100, 100);
  stage.setViewport({0, 0, 100.0 * scale, 100.0 * scale});
  stage.setColor(0x1A1A1A);
  auto atlas = testing_support::loadTestAtlas(scale);
  auto font = testing_support::loadTestFont(scale);

  auto icon = std::make_shared<Image>(atlas->getTexture("ICON_SQUARE.png"));
  icon->setPosition(10, 10);
  icon->setColor(0xFF0000);
  stage.addChild(icon);

  auto text = std::make_shared<TextField>(20, 20, "A", font, 20, 0x00FF00);
  text->setHAlign(HAlign::kLeft);
  text->setVAlign(VAlign::kTop);
  text->setPosition(50, 10);
  stage.addChild(text);

  auto strip = std::make_shared<Sprite>();
  // The strip stays at the origin, so its clip covers x 0 to 50 and y 60 to 80 in stage points
  // too. The band spans 0 to 100 by 50 to 90 and is therefore cut at the top, the right and the
  // bottom.
  strip->setClipRect(Rectangle{0, 60, 50, 20});
  auto band = std::make_shared<Quad>(100, 40, 0x0000FF);
  band->setY(50);
  strip->addChild(band);
  stage.addChild(strip);

  auto veil = std::make_shared<Quad>(30, 30, 0xFFFFFF);
  veil->setPosition(60, 60);
  veil->setAlpha(0.5);
  stage.addChild(veil);
}

TEST(HeadlessRender, SmallSceneAtChosenPixels) {
  auto renderer = headless(200, 200);
  ASSERT_TRUE(renderer);
  Stage stage;
  buildScene(stage, 2);
  stage.draw(*renderer);
  auto frame = renderer->readPixels();
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->width, 200);
  ASSERT_EQ(frame->height, 200);

  // Sample positions are pixels, twice the points used in buildScene: (36, 36) is the point (18,
  // 18), inside the square that starts at (10, 10).
  const Rgb background{0x1A, 0x1A, 0x1A};
  expectColor(*frame, 2, 2, background);
  expectColor(*frame, 36, 36, {255, 0, 0});   // inside the tinted square
  expectColor(*frame, 56, 36, background);    // right of it
  expectColor(*frame, 110, 40, {0, 255, 0});  // inside the letter's box (x 51..59, y 12..28)
  expectColor(*frame, 124, 40, background);   // past the letter
  expectColor(*frame, 40, 140, {0, 0, 255});  // band inside the clip
  expectColor(*frame, 40, 110, background);   // band above the clip
  expectColor(*frame, 110, 140, background);  // band right of the clip
  // White at half alpha over the background gives 26 + 229 / 2 = 140 in integer arithmetic. The
  // wider tolerance leaves room for the way alpha and the blend are rounded.
  int half = 0x1A + (255 - 0x1A) / 2;
  expectColor(*frame, 150, 150, {half, half, half}, 2);  // half-transparent white
}

TEST(HeadlessRender, SameSceneSamePixelsAndFlatteningChangesNothing) {
  Stage first, second;
  buildScene(first, 2);
  buildScene(second, 2);
  auto a = headless(200, 200);
  auto b = headless(200, 200);
  ASSERT_TRUE(a && b);
  first.draw(*a);
  second.draw(*b);
  auto frameA = a->readPixels(), frameB = b->readPixels();
  ASSERT_TRUE(frameA && frameB);
  EXPECT_TRUE(frameA->rgba == frameB->rgba) << "two runs of one scene differ";

  // The same scene inside a flattened sprite.
  Stage wrapped;
  buildScene(wrapped, 2);
  // Adding a child to the holder takes it off the stage, which is what ends the loop and makes
  // index 0 the next child each time. Taking them from the front keeps the drawing order.
  auto holder = std::make_shared<Sprite>();
  while (wrapped.numChildren() > 0) holder->addChild(wrapped.sharedChildAt(0));
  wrapped.addChild(holder);
  holder->flatten();
  // This renderer has already drawn a frame, so the comparison also shows that nothing of the
  // earlier frame is left behind.
  wrapped.draw(*b);
  auto flat = b->readPixels();
  ASSERT_TRUE(flat);
  EXPECT_TRUE(flat->rgba == frameA->rgba) << "a flattened layer draws differently";
}

TEST(HeadlessRender, ScreenshotWritesAPng) {
  auto renderer = headless(100, 100);
  ASSERT_TRUE(renderer);
  Stage stage;
  buildScene(stage, 1);
  stage.draw(*renderer);
  auto frame = renderer->readPixels();
  ASSERT_TRUE(frame);
  testing_support::TempDir dir;
  auto path = (dir.path() / "frame.png").string();
  ASSERT_TRUE(platform::writePngFile(*frame, path));
  auto back = platform::loadImageFile(path);
  ASSERT_TRUE(back);
  // PNG is lossless, so the bytes read back must match exactly, with no tolerance.
  EXPECT_EQ(back->rgba, frame->rgba);
}

TEST(HeadlessRender, TextureOutlivingItsRendererIsUploadedToTheNext) {
  // The texture is held outside the loop while the renderer and the stage die at the end of each
  // round. The second round fails if the texture still relies on what the first renderer had
  // uploaded.
  auto texture = testing_support::loadTestAtlas()->getTexture("ICON_SQUARE.png");
  for (int round = 0; round < 2; ++round) {
    auto renderer = headless(32, 32);
    ASSERT_TRUE(renderer);
    Stage stage(32, 32);
    auto image = std::make_shared<Image>(texture);
    image->setColor(0x00FFFF);
    stage.addChild(image);
    stage.draw(*renderer);
    auto frame = renderer->readPixels();
    ASSERT_TRUE(frame);
    expectColor(*frame, 8, 8, {0, 255, 255});
  }
}

}  // namespace
