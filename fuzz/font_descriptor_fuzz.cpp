// Bitmap font descriptors (BMFont XML), loaded over a small page and then used to lay out a
// text in a box, shrinking to fit.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/codec/bitmap.h"
#include "platform/display/bitmap_font.h"
#include "platform/display/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::display;
  static std::shared_ptr<Texture> page = [] {
    platform::Bitmap pixels{64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 0xFF)};
    return Texture::fromBitmap(std::move(pixels));
  }();
  auto font = BitmapFont::fromXml(page, {reinterpret_cast<const char*>(data), size});
  if (font.ok()) {
    TextFormat format;
    format.size = font.value->size() * 3;
    format.autoScale = true;
    (void)font.value->layout("Dhoby Ghaut \xE2\x80\x94 Orchard Rd", 120, 40, format);
  }
  return 0;
}
