/*
 * Turns bitmaps into drawable regions and uploads their pixels when a renderer first asks for
 * them. Textures cut from one another share a single source, so a sub-region costs no pixel copy
 * and no second upload. Regions are stored in source pixels, while sizes and requested regions are
 * in points, with the scale converting between them.
 */
#include "platform/display/texture.h"

#include <atomic>
#include <utility>

namespace platform::display {

namespace {

// Relaxed order is enough because the numbers need only be distinct; the atomic increment keeps
// two threads from drawing the same one.
std::uint64_t nextSourceSerial() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

TextureSource::TextureSource(Bitmap pixels)
    : pixels_(std::move(pixels)), serial_(nextSourceSerial()) {}

render::NativeTexture* TextureSource::nativeFor(render::Renderer& renderer) {
  if (!nativeOwner_.of(renderer.lifetime())) {
    native_.reset();
    refused_ = false;
  }
  // A refusal is remembered so that later calls for the same renderer return null without another
  // upload attempt; a change of renderer clears it above.
  if (!native_ && !refused_) {
    // The pixels never change and outlive the native texture (declared after them).
    native_ = renderer.createTextureInPlace(pixels_);
    nativeOwner_ = renderer.lifetime().token();
    refused_ = native_ == nullptr;
  }
  return native_.get();
}

Texture::Texture(std::shared_ptr<TextureSource> source, Rectangle pixelRegion,
                 std::optional<Rectangle> frame, double scale)
    : source_(std::move(source)),
      pixelRegion_(pixelRegion),
      frame_(frame),
      scale_(scale > 0 ? scale : 1.0) {}

std::shared_ptr<Texture> Texture::fromBitmap(Bitmap pixels, double scale) {
  // The size must be read before the pixels are moved away.
  Rectangle region{0, 0, static_cast<double>(pixels.width), static_cast<double>(pixels.height)};
  auto source = std::make_shared<TextureSource>(std::move(pixels));
  return std::make_shared<Texture>(std::move(source), region, std::nullopt, scale);
}

LoadResult<std::shared_ptr<Texture>> Texture::fromFile(const std::string& path, double scale) {
  auto bitmap = loadImageFile(path);
  if (!bitmap) {
    return LoadResult<std::shared_ptr<Texture>>::failure("cannot read a picture from '" + path +
                                                         "'");
  }
  return LoadResult<std::shared_ptr<Texture>>::success(fromBitmap(std::move(*bitmap), scale));
}

std::shared_ptr<Texture> Texture::fromTexture(const std::shared_ptr<Texture>& parent,
                                              const Rectangle& region,
                                              std::optional<Rectangle> frame) {
  // The child inherits the parent's scale. With scale 2 and a parent region at x 10, a request for
  // x 5 and width 20 becomes pixel x 20 and width 40.
  double s = parent->scale_;
  Rectangle pixels{parent->pixelRegion_.x + region.x * s, parent->pixelRegion_.y + region.y * s,
                   region.width * s, region.height * s};
  return std::make_shared<Texture>(parent->source_, pixels, frame, s);
}

double Texture::width() const {
  return frame_ ? frame_->width : pixelRegion_.width / scale_;
}
double Texture::height() const {
  return frame_ ? frame_->height : pixelRegion_.height / scale_;
}

std::array<float, 4> Texture::uv() const {
  // An empty picture divides by 1 instead of 0.
  double w = source_->pixelWidth() > 0 ? source_->pixelWidth() : 1;
  double h = source_->pixelHeight() > 0 ? source_->pixelHeight() : 1;
  return {static_cast<float>(pixelRegion_.x / w), static_cast<float>(pixelRegion_.y / h),
          static_cast<float>(pixelRegion_.right() / w),
          static_cast<float>(pixelRegion_.bottom() / h)};
}

}  // namespace platform::display
