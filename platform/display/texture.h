#pragma once
// Textures: a picture in memory (TextureSource) uploaded to the renderer on first use, and
// Texture, a region of one in points. A texture made at scale s measures its pixels / s
// points, so a picture made for a 2x display draws at the same size as its 1x sibling.
// Textures have no mipmaps; they are sampled linearly.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/codec/bitmap.h"
#include "platform/device/lifetime.h"
#include "platform/display/geometry.h"
#include "platform/display/load_result.h"
#include "platform/render/renderer.h"

namespace platform::display {

class TextureSource {
public:
  explicit TextureSource(Bitmap pixels);
  TextureSource(const TextureSource&) = delete;
  TextureSource& operator=(const TextureSource&) = delete;

  int pixelWidth() const { return pixels_.width; }
  int pixelHeight() const { return pixels_.height; }
  const Bitmap& pixels() const { return pixels_; }
  // Unique to this picture in the process: a frame that names the same serials in the same
  // places shows the same pixels, even where a new picture took a freed one's address.
  std::uint64_t serial() const { return serial_; }

  // The renderer's copy, uploaded on first use; uploaded again when another renderer asks.
  // Null when the renderer refused the picture.
  render::NativeTexture* nativeFor(render::Renderer& renderer);

private:
  Bitmap pixels_;
  std::uint64_t serial_;
  std::unique_ptr<render::NativeTexture> native_;
  Lifetime::Token nativeOwner_;
  bool refused_ = false;
};

class Texture {
public:
  // The whole picture; `scale` is device pixels per point (a value of 0 or less counts as 1).
  static std::shared_ptr<Texture> fromBitmap(Bitmap pixels, double scale = 1.0);
  static LoadResult<std::shared_ptr<Texture>> fromFile(const std::string& path, double scale = 1.0);
  // A region of `parent`, in the parent's points. `frame` places the region inside a larger
  // logical picture (an atlas picture trimmed of its transparent border): its x and y are
  // the frame's offset from the region's corner (zero or negative), its size the picture's.
  static std::shared_ptr<Texture> fromTexture(const std::shared_ptr<Texture>& parent,
                                              const Rectangle& region,
                                              std::optional<Rectangle> frame = std::nullopt);

  // Size in points: the frame's when there is one, else the region's.
  double width() const;
  double height() const;
  double scale() const { return scale_; }
  const std::shared_ptr<TextureSource>& source() const { return source_; }
  // The region in the source's pixels.
  const Rectangle& pixelRegion() const { return pixelRegion_; }
  const std::optional<Rectangle>& frame() const { return frame_; }
  // Texture coordinates of the region: u0, v0, u1, v1.
  std::array<float, 4> uv() const;

  Texture(std::shared_ptr<TextureSource> source, Rectangle pixelRegion,
          std::optional<Rectangle> frame, double scale);

private:
  std::shared_ptr<TextureSource> source_;
  Rectangle pixelRegion_;
  std::optional<Rectangle> frame_;
  double scale_;
};

}  // namespace platform::display
