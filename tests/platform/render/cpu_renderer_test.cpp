// The CPU rasteriser on its own: filtering, triangles that are not rectangles, edges shared
// by two triangles, vertex colours, and a new drawable size.

#include "platform/render/cpu_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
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

namespace {

// What a textured, tinted rectangle should look like, worked out pixel by pixel in doubles:
// the texture sampled bilinearly at each pixel centre (edges clamped), multiplied by the
// tint, blended over the frame by its alpha. The renderer works in integers and fixed point;
// it must land within one step of this on every channel.
struct Reference {
  const Bitmap& picture;
  double left, top, right, bottom;  // pixels
  double u0, v0, u1, v1;
  Color8 tint;

  double texel(int x, int y, int c) const {
    x = std::clamp(x, 0, picture.width - 1);
    y = std::clamp(y, 0, picture.height - 1);
    return picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4 + c];
  }
  // The blended channels at pixel (x, y) over `under` (RGBA).
  std::array<double, 4> at(int x, int y, const std::array<double, 4>& under) const {
    const double u = u0 + (x + 0.5 - left) / (right - left) * (u1 - u0);
    const double v = v0 + (y + 0.5 - top) / (bottom - top) * (v1 - v0);
    const double tx = u * picture.width - 0.5, ty = v * picture.height - 0.5;
    const int x0 = static_cast<int>(std::floor(tx)), y0 = static_cast<int>(std::floor(ty));
    const double fx = tx - x0, fy = ty - y0;
    std::array<double, 4> s{};
    const double tints[4] = {double(tint.r), double(tint.g), double(tint.b), double(tint.a)};
    for (int c = 0; c < 4; ++c) {
      const double upper = texel(x0, y0, c) * (1 - fx) + texel(x0 + 1, y0, c) * fx;
      const double lower = texel(x0, y0 + 1, c) * (1 - fx) + texel(x0 + 1, y0 + 1, c) * fx;
      s[c] = (upper * (1 - fy) + lower * fy) * tints[c] / 255;
    }
    const double k = s[3] / 255;
    if (s[3] < 0.5) return under;
    return {s[0] * k + under[0] * (1 - k), s[1] * k + under[1] * (1 - k),
            s[2] * k + under[2] * (1 - k), s[3] + under[3] * (1 - k)};
  }
};

// A picture of every kind of texel: opaque, translucent, clear, in varied colours.
Bitmap mottled(int width, int height, unsigned seed) {
  Bitmap b;
  b.width = width;
  b.height = height;
  for (int i = 0; i < width * height; ++i) {
    seed = seed * 1103515245u + 12345u;
    const auto r = static_cast<std::uint8_t>(seed >> 24);
    const auto g = static_cast<std::uint8_t>(seed >> 16);
    const auto bl = static_cast<std::uint8_t>(seed >> 8);
    const std::uint8_t alphas[] = {0, 255, 255, static_cast<std::uint8_t>(seed >> 3), 128, 1};
    b.rgba.insert(b.rgba.end(), {r, g, bl, alphas[(seed >> 4) % 6]});
  }
  return b;
}

struct TexturedCase {
  const char* name;
  float left, top, right, bottom;  // pixels
  float u0, v0, u1, v1;
  Color8 tint;
};

// One to one on pixel centres, one to one off them, enlarged (as 1x artwork at 1.5), reduced,
// part of an atlas, tinted, translucent, out past the frame and the clip.
const TexturedCase kTexturedCases[] = {
    {"one to one on centres", 3, 2, 19, 14, 0, 0, 1, 1, {255, 255, 255, 255}},
    {"one to one, tinted and faded", 3, 2, 19, 14, 0, 0, 1, 1, {200, 90, 30, 150}},
    {"one to one between centres", 3.3f, 2.6f, 19.3f, 14.6f, 0, 0, 1, 1, {255, 255, 255, 255}},
    {"enlarged by one and a half", 1.25f, 0.5f, 25.25f, 18.5f, 0, 0, 1, 1, {40, 220, 180, 255}},
    {"reduced", 2, 3, 12, 9, 0, 0, 1, 1, {255, 255, 255, 200}},
    {"a cell of an atlas",
     4.7f,
     1.2f,
     14.1f,
     7.9f,
     0.25f,
     0.125f,
     0.75f,
     0.625f,
     {255, 128, 255, 255}},
    {"past the frame's edges", -5.5f, -3, 34, 25.5f, 0, 0, 1, 1, {255, 255, 255, 255}},
};

class CpuRendererTextured : public ::testing::TestWithParam<TexturedCase> {};

TEST_P(CpuRendererTextured, LandsWithinOneStepOfExactFilteringAndBlending) {
  const TexturedCase& q = GetParam();
  const Bitmap picture = mottled(16, 12, 7);
  constexpr int kWidth = 30, kHeight = 22;
  CpuRenderer renderer(kWidth, kHeight);
  auto texture = renderer.createTexture(picture);
  ASSERT_NE(texture, nullptr);
  const Color8 ground{30, 60, 90, 255};
  renderer.beginFrame(ground);
  const PixelRect clip{1, 1, 27, 19};
  renderer.setClip(clip);
  const Vertex corners[] = {{q.left, q.top, q.tint, q.u0, q.v0},
                            {q.right, q.top, q.tint, q.u1, q.v0},
                            {q.left, q.bottom, q.tint, q.u0, q.v1},
                            {q.right, q.bottom, q.tint, q.u1, q.v1}};
  renderer.drawTriangles(texture.get(), corners, kQuad);
  renderer.endFrame();
  auto frame = renderer.readPixels();
  ASSERT_TRUE(frame.has_value());

  const Reference reference{picture, q.left, q.top, q.right, q.bottom,
                            q.u0,    q.v0,   q.u1,  q.v1,    q.tint};
  const std::array<double, 4> under{30, 60, 90, 255};
  int covered = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool inClip =
          x >= clip.x && x < clip.x + clip.width && y >= clip.y && y < clip.y + clip.height;
      const bool inQuad =
          x + 0.5 >= q.left && x + 0.5 < q.right && y + 0.5 >= q.top && y + 0.5 < q.bottom;
      const auto want = inClip && inQuad ? reference.at(x, y, under) : under;
      covered += inClip && inQuad;
      const std::uint32_t got = frame->pixel(x, y);
      for (int c = 0; c < 4; ++c) {
        const double channel = static_cast<double>((got >> (24 - 8 * c)) & 0xFF);
        ASSERT_NEAR(channel, want[static_cast<std::size_t>(c)], 1.0)
            << "channel " << c << " at " << x << "," << y;
      }
    }
  }
  EXPECT_GT(covered, 20);
}

INSTANTIATE_TEST_SUITE_P(Rectangles, CpuRendererTextured, ::testing::ValuesIn(kTexturedCases),
                         [](const ::testing::TestParamInfo<TexturedCase>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c != '\0'; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

// Texels that map one to one onto pixel centres come through as they are, untouched by
// their neighbours: the picture itself, tinted.
TEST(CpuRenderer, TexelsOnPixelCentresAreCopiedAsTheyAre) {
  Bitmap picture = mottled(8, 5, 3);
  for (std::size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
  CpuRenderer renderer(12, 9);
  auto texture = renderer.createTexture(picture);
  ASSERT_NE(texture, nullptr);
  renderer.beginFrame(kBlack);
  const Vertex corners[] = {
      {2, 3, {}, 0, 0}, {10, 3, {}, 1, 0}, {2, 8, {}, 0, 1}, {10, 8, {}, 1, 1}};
  renderer.drawTriangles(texture.get(), corners, kQuad);
  renderer.endFrame();
  auto frame = renderer.readPixels();
  ASSERT_TRUE(frame.has_value());
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(frame->pixel(x + 2, y + 3), picture.pixel(x, y));
  }
}

}  // namespace

namespace {

// Cells of one colour stretched over many pixels (the painter's plain fills are one texel
// stretched) come out as that colour exactly; a cell that reaches past the colour's edge is
// filtered across it as any other.
TEST(CpuRenderer, CellsOfOneColourFillAndCellsAcrossAnEdgeBlend) {
  Bitmap picture;
  picture.width = 8;
  picture.height = 8;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (x < 4)
        picture.rgba.insert(picture.rgba.end(), {200, 40, 10, 255});
      else
        picture.rgba.insert(picture.rgba.end(), {20, 180, 250, 90});
    }
  }
  struct Cell {
    float u0, u1;
    Color8 tint;
    std::optional<std::uint32_t> every;  // the one pixel expected everywhere, if one
  };
  const Color8 white{255, 255, 255, 255};
  const Cell cells[] = {
      {0.5f / 8, 2.5f / 8, white, 0xC8280AFFu},
      {1.5f / 8, 1.5f / 8, {128, 255, 255, 255}, 0x64280AFFu},  // one texel, tinted
      {5.5f / 8, 6.5f / 8, white, std::nullopt},                // translucent: blended
      {2.5f / 8, 5.5f / 8, white, std::nullopt},                // across the edge
      {3.9f / 8, 3.9f / 8, white, std::nullopt},                // a point beside the edge
  };
  for (const Cell& cell : cells) {
    CpuRenderer renderer(48, 36);
    auto texture = renderer.createTexture(picture);
    ASSERT_NE(texture, nullptr);
    renderer.beginFrame(kBlack);
    const Vertex corners[] = {{2, 3, cell.tint, cell.u0, 0.25f},
                              {46, 3, cell.tint, cell.u1, 0.25f},
                              {2, 33, cell.tint, cell.u0, 0.75f},
                              {46, 33, cell.tint, cell.u1, 0.75f}};
    renderer.drawTriangles(texture.get(), corners, kQuad);
    renderer.endFrame();
    auto frame = renderer.readPixels();
    ASSERT_TRUE(frame.has_value());
    const Reference reference{picture, 2, 3, 46, 33, cell.u0, 0.25f, cell.u1, 0.75f, cell.tint};
    for (int y = 3; y < 33; ++y) {
      for (int x = 2; x < 46; ++x) {
        const std::uint32_t got = frame->pixel(x, y);
        if (cell.every) {
          ASSERT_EQ(got, *cell.every) << "u " << cell.u0 << " at " << x << "," << y;
          continue;
        }
        const auto want = reference.at(x, y, {0, 0, 0, 255});
        for (int c = 0; c < 4; ++c) {
          ASSERT_NEAR(static_cast<double>((got >> (24 - 8 * c)) & 0xFF),
                      want[static_cast<std::size_t>(c)], 1.0)
              << "u " << cell.u0 << " channel " << c << " at " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace

namespace {

// A picture its caller keeps is read where it lies, not copied: what the caller's pixels are
// at the draw is what is drawn.
TEST(CpuRenderer, APictureInPlaceIsReadFromTheCallersPixels) {
  CpuRenderer renderer(4, 1);
  Bitmap kept = picture(1, 1, {40});
  auto inPlace = renderer.createTextureInPlace(kept);
  auto copied = renderer.createTexture(kept);
  ASSERT_NE(inPlace, nullptr);
  ASSERT_NE(copied, nullptr);
  kept.rgba[0] = 220;
  renderer.beginFrame(kBlack);
  auto quad = [&](NativeTexture* texture, float left) {
    const Vertex corners[] = {
        {left, 0, {}, 0, 0}, {left + 2, 0, {}, 1, 0}, {left, 1, {}, 0, 1}, {left + 2, 1, {}, 1, 1}};
    renderer.drawTriangles(texture, corners, kQuad);
  };
  quad(inPlace.get(), 0);
  quad(copied.get(), 2);
  renderer.endFrame();
  auto frame = renderer.readPixels();
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(red(*frame, 0, 0), 220);
  EXPECT_EQ(red(*frame, 3, 0), 40);
}

}  // namespace

namespace {

// Texture coordinates no picture reaches (not numbers, or far beyond it) draw nothing, and
// never overflow the renderer's fixed point.
TEST(CpuRenderer, CoordinatesBeyondAnyPictureDrawNothing) {
  const float far[] = {std::nanf(""), 1e30f, -1e12f, std::numeric_limits<float>::infinity()};
  for (const float u : far) {
    CpuRenderer renderer(6, 4);
    auto texture = renderer.createTexture(picture(2, 1, {90, 200}));
    ASSERT_NE(texture, nullptr);
    renderer.beginFrame(kBlack);
    const Vertex corners[] = {
        {0, 0, {}, 0, 0}, {6, 0, {}, u, 0}, {0, 4, {}, 0, 1}, {6, 4, {}, u, 1}};
    renderer.drawTriangles(texture.get(), corners, kQuad);
    renderer.endFrame();
    auto frame = renderer.readPixels();
    ASSERT_TRUE(frame.has_value());
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 6; ++x) EXPECT_EQ(frame->pixel(x, y), 0x000000FFu) << u;
    }
  }
}

}  // namespace
