#pragma once
// A bitmap font for one content scale: one page of white glyphs (coverage as alpha) and its
// descriptor in the BMFont XML format. Every number in the descriptor is in pixels of the
// page; a reader divides by the scale to get stage points.

#include <string>
#include <vector>

#include "coverage.h"
#include "font_face.h"
#include "tools/gen-assets/step_result.h"

namespace gen_assets {

struct FontSettings {
  int scale = 1;    // device pixels per point
  int points = 40;  // declared size in points: the line box; the largest text needs no enlarging
  std::u32string chars;  // characters to carry
  std::string faceName;  // written to the descriptor
  std::string pageFile;  // file name of the page image, as the descriptor names it
};

struct FontGlyph {
  char32_t id = 0;
  int x = 0, y = 0, width = 0, height = 0;  // region on the page, padding included
  int xoffset = 0, yoffset = 0;             // from the pen and the line top to the region
  int xadvance = 0;
};

struct Kerning {
  char32_t first = 0, second = 0;
  int amount = 0;
};

struct BitmapFont {
  int size = 0;          // declared size in pixels, which is also the line's height
  double emPixels = 0;   // the em square the glyphs were rendered at
  std::u32string chars;  // the characters carried: those of the settings the face has
  LineMetrics line;
  Coverage page;
  std::vector<FontGlyph> glyphs;
  std::vector<Kerning> kernings;
};

// Transparent pixels kept around each glyph inside its region, and between regions.
inline constexpr int kGlyphPadding = 1;
inline constexpr int kGlyphSpacing = 2;

Expected<BitmapFont> buildBitmapFont(FontFace& face, const FontSettings& settings);
std::string fontDescriptor(const BitmapFont& font, const FontSettings& settings);

}  // namespace gen_assets
