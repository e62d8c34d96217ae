// Texture atlas descriptors (the icons' XML).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/codec/bitmap.h"
#include "platform/display/texture.h"
#include "platform/display/texture_atlas.h"

// Parses the input as an atlas over one opaque white 64 by 64 picture, then looks up the texture
// of each name that a successful parse lists.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::display;
  // Built on the first call and kept for the later ones.
  static std::shared_ptr<Texture> picture = [] {
    platform::Bitmap pixels{64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 0xFF)};
    return Texture::fromBitmap(std::move(pixels));
  }();
  auto atlas = TextureAtlas::fromXml(picture, {reinterpret_cast<const char*>(data), size});
  if (atlas.ok()) {
    for (const auto& name : atlas.value->getNames()) (void)atlas.value->getTexture(name);
  }
  return 0;
}
