// The CPU rasteriser on its own: filtering, triangles that are not rectangles, edges shared
// by two triangles, vertex colours, and a new drawable size.

#include "platform/render/cpu_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using platform::Bitmap;
using namespace platform::render;

constexpr Color8 kBlack{0, 0, 0, 255};

int red(const Bitmap& frame, int x, int y) {
  return static_cast<int>(frame.pixel(x, y) >> 24);
}

Bitmap picture(int width, int height, const std::vector<std::uint8_t>& greys) {
  Bitmap b;
  b.width = width;
  b.height = height;
  for (std::uint8_t g : greys) b.rgba.insert(b.rgba.end(), {g, g, g, 255});
  return b;
}

// A quad's corners in the painter's order (top left, top right, bottom left, bottom right)
// and its two triangles.
const std::vector<int> kQuad = {0, 1, 2, 1, 3, 2};

TEST(CpuRenderer, StretchedPicturesAreFilteredBilinearlyAndClampedAtTheEdges) {
  CpuRenderer renderer(20, 1);
  auto texture = renderer.createTexture(picture(2, 1, {0, 255}));
  ASSERT_NE(texture, nullptr);
  renderer.beginFrame(kBlack);
  const Vertex corners[] = {
      {0, 0, {}, 0, 0}, {20, 0, {}, 1, 0}, {0, 1, {}, 0, 1}, {20, 1, {}, 1, 1}};
  renderer.drawTriangles(texture.get(), corners, kQuad);
  renderer.endFrame();
  auto frame = renderer.readPixels();
  ASSERT_TRUE(frame.has_value());
  // Texel centres at 5 and 15 pixels; clamped outside them, blended between.
  EXPECT_EQ(red(*frame, 0, 0), 0);
  EXPECT_EQ(red(*frame, 4, 0), 0);
  EXPECT_NEAR(red(*frame, 9, 0), 255 * 0.45, 1.5);
  EXPECT_NEAR(red(*frame, 10, 0), 255 * 0.55, 1.5);
  EXPECT_EQ(red(*frame, 15, 0), 255);
  EXPECT_EQ(red(*frame, 19, 0), 255);
}

TEST(CpuRenderer, ATurnedQuadCoversItsDiamondAndItsSharedEdgeOnce) {
  CpuRenderer renderer(40, 40);
  renderer.beginFrame(kBlack);
  // A square turned by 45 degrees about (20.5, 20.5), half-transparent white. The diagonal
  // both triangles share runs through the centres of row 20's pixels: each is blended once.
  const Color8 half{255, 255, 255, 128};
  const Vertex corners[] = {{20.5f, 4.5f, half, 0, 0},
                            {36.5f, 20.5f, half, 1, 0},
                            {4.5f, 20.5f, half, 0, 1},
                            {20.5f, 36.5f, half, 1, 1}};
  renderer.drawTriangles(nullptr, corners, kQuad);
  renderer.endFrame();
  auto frame = renderer.readPixels();
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(red(*frame, 20, 20), 128) << "the centre, on the shared diagonal";
  EXPECT_EQ(red(*frame, 28, 12), 128) << "on the diagonal, away from the centre";
  EXPECT_EQ(red(*frame, 14, 24), 128) << "inside, off the diagonal";
  EXPECT_EQ(red(*frame, 6, 6), 0) << "the bounding box's corner stays clear";
  EXPECT_EQ(red(*frame, 33, 33), 0);
}

TEST(CpuRenderer, VertexColoursBlendAcrossATriangle) {
  CpuRenderer renderer(30, 30);
  renderer.beginFrame(kBlack);
  const Vertex triangle[] = {
      {0, 0, {255, 0, 0, 255}, 0, 0}, {30, 0, {0, 0, 0, 255}, 0, 0}, {0, 30, {0, 0, 0, 255}, 0, 0}};
  const int indices[] = {0, 1, 2};
  renderer.drawTriangles(nullptr, triangle, indices);
  renderer.endFrame();
  auto frame = renderer.readPixels();
  ASSERT_TRUE(frame.has_value());
  EXPECT_GT(red(*frame, 0, 0), 240) << "at the red corner";
  EXPECT_NEAR(red(*frame, 14, 0), 255 * (1 - 14.5 / 30 - 0.5 / 30), 2) << "half way along";
  EXPECT_EQ(red(*frame, 29, 29), 0) << "outside the triangle";
}

TEST(CpuRenderer, DrawsAtANewSizeAfterAResize) {
  CpuRenderer renderer(10, 10);
  renderer.resize(24, 12);
  EXPECT_EQ(renderer.pixelWidth(), 24);
  EXPECT_EQ(renderer.pixelHeight(), 12);
  renderer.beginFrame({9, 8, 7, 255});
  renderer.endFrame();
  auto frame = renderer.readPixels();
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->width, 24);
  EXPECT_EQ(frame->height, 12);
  EXPECT_EQ(frame->pixel(23, 11), 0x090807FFu);
}

}  // namespace

namespace {

// An opaque fill is copied in rather than blended, to the same pixels: the colour itself over
// whatever was there, on exactly the pixels whose centres it covers, inside the clip.
TEST(CpuRenderer, AnOpaqueFillReplacesThePixelsItCoversInsideTheClip) {
  CpuRenderer renderer(12, 6);
  renderer.beginFrame(kBlack);
  auto quad = [&](float left, float top, float right, float bottom, Color8 colour) {
    const Vertex corners[] = {{left, top, colour, 0, 0},
                              {right, top, colour, 0, 0},
                              {left, bottom, colour, 0, 0},
                              {right, bottom, colour, 0, 0}};
    renderer.drawTriangles(nullptr, corners, kQuad);
  };
  quad(0, 0, 12, 6, {200, 100, 50, 128});  // translucent, blended over black
  renderer.setClip(PixelRect{0, 0, 12, 4});
  quad(2.5f, 1.5f, 7.5f, 5.5f, {10, 20, 30, 255});
  renderer.setClip(std::nullopt);
  renderer.endFrame();
  auto frame = renderer.readPixels();
  ASSERT_TRUE(frame.has_value());
  const std::uint32_t under = frame->pixel(0, 0);
  EXPECT_NE(under, 0x000000FFu);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 12; ++x) {
      const bool covered = x >= 2 && x < 7 && y >= 1 && y < 4;  // rows 4 and 5 are clipped
      EXPECT_EQ(frame->pixel(x, y), covered ? 0x0A141EFFu : under) << x << "," << y;
    }
  }
}

}  // namespace
