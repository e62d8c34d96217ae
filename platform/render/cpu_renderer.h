#pragma once
// The CPU backend for headless runs: a small rasteriser of textured, vertex-coloured
// triangles into a frame in memory, with bilinear filtering and straight-alpha blending, as
// the GPU backend draws them. It loads no graphics driver (no EGL, no GPU emulation), needs
// no display server, and the same scene gives the same pixels on every machine.
//
// Nearly every quad is an axis-aligned rectangle of one colour, and those take fast paths:
// a picture of one colour where it is sampled (a plain fill is one texel stretched) is a flat
// fill, copied row by row when opaque; other pictures are sampled in fixed point, tinted and
// blended in integers, texel for pixel where texels fall on pixel centres. They stay within
// one step per channel of filtering and blending in floats.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/render/renderer.h"

namespace platform::render {

class CpuRenderer final : public Renderer {
public:
  CpuRenderer(int width, int height);

  int pixelWidth() const override { return width_; }
  int pixelHeight() const override { return height_; }
  std::string describe() const override;
  std::unique_ptr<NativeTexture> createTexture(const Bitmap& pixels) override;
  std::unique_ptr<NativeTexture> createTextureInPlace(const Bitmap& pixels) override;
  void beginFrame(Color8 clearColor) override;
  void setClip(const std::optional<PixelRect>& clip) override;
  void drawTriangles(NativeTexture* texture, std::span<const Vertex> vertices,
                     std::span<const int> indices) override;
  void endFrame() override;
  std::optional<Bitmap> readPixels() override;
  std::optional<BitmapView> framePixels() const override;
  void resize(int width, int height) override;
  // The frame as drawn so far (the last one once it ended), RGBA, top row first: read in
  // place by a backend that shows it.
  std::span<const std::uint8_t> pixels() const { return frame_; }

private:
  struct Bounds {
    int left, top, right, bottom;  // pixels, right and bottom excluded
  };
  class Texture;
  void fillTriangle(const Texture* texture, const Vertex& a, const Vertex& b, const Vertex& c);
  // Two triangles that make an axis-aligned rectangle with one colour and straight texture
  // coordinates: nearly every quad of a frame. False when the quad is not one.
  bool fillRectangle(const Texture* texture, const Vertex* corners, const int* indices);
  // The pixels of `pixels` (already clipped) covered by one colour.
  void fillFlat(Color8 colour, const Bounds& pixels);
  // Such a rectangle with a picture, over `pixels` (already clipped): sampled in fixed point,
  // tinted and blended in integers, texel for pixel where they map one to one.
  void drawTexturedRectangle(const Texture& texture, const Vertex& tl, const Vertex& tr,
                             const Vertex& bl, const Bounds& pixels);
  Bounds drawArea() const;

  int width_, height_;
  std::vector<std::uint8_t> frame_;  // RGBA, top row first
  std::optional<PixelRect> clip_;
};

// A headless renderer: the CPU backend at `width` × `height` device pixels.
std::unique_ptr<CpuRenderer> createCpuRenderer(int width, int height);

}  // namespace platform::render
