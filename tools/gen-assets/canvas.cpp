/*
 * Paints coverage shapes onto an RGBA pixel buffer and saves such buffers as PNG files. A canvas
 * starts opaque in one colour, and paint blends further shapes over what is there, so the order of
 * calls decides what lies on top. whiteWithAlpha skips blending and puts the coverage straight
 * into the alpha channel.
 */
#include "canvas.h"

#include <stb/stb_image_write.h>

#include <system_error>

namespace gen_assets {

Canvas::Canvas(int w, int h, Colour background)
    : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4) {
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = background.r;
    rgba[i + 1] = background.g;
    rgba[i + 2] = background.b;
    rgba[i + 3] = 255;
  }
}

void Canvas::paint(const Coverage& shape, int x, int y, Colour colour) {
  const auto mix = [](std::uint8_t under, std::uint8_t over, unsigned alpha) {
    // Adding 127 rounds to the nearest value: 200 under 100 at alpha 128 gives (25400 + 12800 +
    // 127) / 255 = 150.
    return static_cast<std::uint8_t>((under * (255 - alpha) + over * alpha + 127) / 255);
  };
  for (int sy = 0; sy < shape.height; ++sy) {
    const int ty = y + sy;
    if (ty < 0 || ty >= height) continue;
    for (int sx = 0; sx < shape.width; ++sx) {
      const int tx = x + sx;
      const unsigned alpha = shape.at(sx, sy);
      if (tx < 0 || tx >= width || alpha == 0) continue;
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(ty) * width + tx) * 4];
      p[0] = mix(p[0], colour.r, alpha);
      p[1] = mix(p[1], colour.g, alpha);
      p[2] = mix(p[2], colour.b, alpha);
      // Alpha only grows towards 255, so an opaque pixel stays opaque.
      p[3] = static_cast<std::uint8_t>(p[3] + (255 - p[3]) * alpha / 255);
    }
  }
}

Canvas whiteWithAlpha(const Coverage& coverage) {
  Canvas canvas(coverage.width, coverage.height, Colour{255, 255, 255});
  for (std::size_t i = 0; i < coverage.values.size(); ++i) {
    // Both buffers run row by row at the same size, so coverage i belongs to the pixel at byte i *
    // 4.
    canvas.rgba[i * 4 + 3] = coverage.values[i];
  }
  return canvas;
}

Status writePng(const Canvas& canvas, const std::filesystem::path& path) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  // A bare file name has no folder to create, and ec then stays clear.
  if (ec) return Error{"cannot create '" + path.parent_path().string() + "': " + ec.message()};
  if (!stbi_write_png(path.c_str(), canvas.width, canvas.height, 4, canvas.rgba.data(),
                      canvas.width * 4)) {
    return Error{"cannot write '" + path.string() + "'"};
  }
  return success();
}

}  // namespace gen_assets
