#pragma once
// An 8-bit RGBA picture to paint coverage shapes on in colour, and the PNG files the
// generator writes.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "coverage.h"
#include "tools/gen-assets/step_result.h"

namespace gen_assets {

struct Colour {
  std::uint8_t r = 0, g = 0, b = 0;
  static constexpr Colour fromHex(std::uint32_t rgb) {
    return Colour{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                  static_cast<std::uint8_t>(rgb)};
  }
};

struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4, rows top to bottom

  Canvas(int w, int h, Colour background);
  // Paints `colour` through the shape (its coverage as opacity) with its top-left at (x, y).
  void paint(const Coverage& shape, int x, int y, Colour colour);
};

// White everywhere, the coverage as alpha: the form icons and glyphs take so that a tint
// gives them any colour, and filtering at shape edges never darkens them.
Canvas whiteWithAlpha(const Coverage& coverage);

Status writePng(const Canvas& canvas, const std::filesystem::path& path);

}  // namespace gen_assets
