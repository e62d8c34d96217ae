/*
 * Opens an outline font through FreeType and turns its characters into coverage planes, along with
 * the numbers needed to set them in lines. Opening selects the Unicode character map that later
 * lookups by code point rely on. FreeType keeps the current size and the last loaded glyph inside
 * the face, so a size has to be set before line metrics, hinted glyphs or kerning are asked for.
 * The centred icon path sets its own size and leaves it changed, so text calls after it need
 * theirs set again.
 */
#include "font_face.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include FT_BBOX_H
#include FT_OUTLINE_H

namespace gen_assets {

namespace {

std::string describe(FT_Error error) {
  const char* text = FT_Error_String(error);
  // FreeType can be built without its error texts and then returns null here, so the number stands
  // in.
  return text ? text : "FreeType error " + std::to_string(error);
}

std::string codeName(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

int roundFrom26Dot6(FT_Pos value) {
  // 26.6 values count 1/64 pixels; halves round away from zero, so 96 (1.5 pixels) gives 2 and -96
  // gives -2.
  return static_cast<int>(std::lround(value / 64.0));
}

}  // namespace

Expected<FontFace> FontFace::open(const std::string& path) {
  FontFace font;
  font.path_ = path;
  FT_Library library = nullptr;
  if (FT_Error error = FT_Init_FreeType(&library)) {
    return Error{"cannot start FreeType: " + describe(error)};
  }
  // Ownership passes over at once, so that each early return below releases the library.
  font.library_.reset(library);
  FT_Face face = nullptr;
  if (FT_Error error = FT_New_Face(library, path.c_str(), 0, &face)) {
    return Error{"cannot open font '" + path + "': " + describe(error)};
  }
  font.face_.reset(face);
  if (!FT_IS_SCALABLE(face)) return Error{"font '" + path + "' has no outlines"};
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    return Error{"font '" + path + "' has no Unicode character map"};
  }
  return font;
}

std::string FontFace::familyName() const {
  return face_->family_name ? face_->family_name : "";
}

bool FontFace::hasChar(char32_t c) const {
  // Index 0 is the font's "missing glyph", not a character of its own.
  return FT_Get_Char_Index(face_.get(), c) != 0;
}

Status FontFace::setPixelSize(int pixels) {
  if (FT_Error error = FT_Set_Pixel_Sizes(face_.get(), 0, static_cast<FT_UInt>(pixels))) {
    return Error{"cannot size font '" + path_ + "': " + describe(error)};
  }
  return success();
}

Status FontFace::setEmPixels(double pixels) {
  // At 72 dpi a point is a pixel, so the size goes over in 1/64 pixels: 37.3 becomes 2387.
  const auto size = static_cast<FT_F26Dot6>(std::lround(pixels * 64));
  if (FT_Error error = FT_Set_Char_Size(face_.get(), 0, size, 72, 72)) {
    return Error{"cannot size font '" + path_ + "': " + describe(error)};
  }
  return success();
}

LineMetrics FontFace::lineMetrics() const {
  const FT_Size_Metrics& m = face_->size->metrics;
  // FreeType's descender is negative below the baseline; the sign is turned to give a positive
  // depth.
  return LineMetrics{roundFrom26Dot6(m.ascender), roundFrom26Dot6(-m.descender),
                     roundFrom26Dot6(m.height)};
}

Expected<RenderedGlyph> FontFace::render(char32_t c) {
  FT_Face face = face_.get();
  const FT_UInt index = FT_Get_Char_Index(face, c);
  if (index == 0) return Error{"font '" + path_ + "' lacks " + codeName(c)};
  // Light hinting sharpens stems vertically but keeps the designed widths, so text measured
  // with the advances below lines up at any size.
  if (FT_Error error = FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) {
    return Error{"cannot render " + codeName(c) + ": " + describe(error)};
  }
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& source = slot->bitmap;
  // A glyph without ink, such as a space, has no rows, so its pixel mode doesn't matter.
  if (source.pixel_mode != FT_PIXEL_MODE_GRAY && source.rows > 0) {
    return Error{"unexpected bitmap format for " + codeName(c)};
  }
  RenderedGlyph glyph;
  glyph.bitmap = Coverage(static_cast<int>(source.width), static_cast<int>(source.rows));
  for (unsigned row = 0; row < source.rows; ++row) {
    // Copied row by row because FreeType's pitch may exceed the width, while a coverage plane has
    // no padding between rows.
    std::memcpy(&glyph.bitmap.at(0, static_cast<int>(row)),
                source.buffer + static_cast<std::ptrdiff_t>(row) * source.pitch, source.width);
  }
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  // The linear advance is the unhinted one in 16.16 pixels: 1343488 is 20.5 and rounds to 21.
  glyph.advance = static_cast<int>(std::lround(slot->linearHoriAdvance / 65536.0));
  return glyph;
}

int FontFace::kerning(char32_t left, char32_t right) const {
  FT_Face face = face_.get();
  if (!FT_HAS_KERNING(face)) return 0;
  FT_Vector delta{};
  if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right),
                     FT_KERNING_UNFITTED, &delta) != 0) {
    return 0;
  }
  return roundFrom26Dot6(delta.x);
}

Expected<Coverage> FontFace::renderCentred(char32_t c, int box, int inset) {
  FT_Face face = face_.get();
  const FT_UInt index = FT_Get_Char_Index(face, c);
  if (index == 0) return Error{"font '" + path_ + "' lacks " + codeName(c)};
  // In 26.6 units: a box of 32 with an inset of 1 leaves 30 pixels, or 1920.
  const FT_Pos room = static_cast<FT_Pos>(box - 2 * inset) * 64;
  FT_F26Dot6 em = static_cast<FT_F26Dot6>(box) * 64;
  FT_BBox ink{};
  // The em square fills the box; a glyph drawn to the em's very edge is shrunk (once, which
  // is exact for outlines) so that the inset stays clear.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (FT_Error error = FT_Set_Char_Size(face, 0, em, 72, 72)) {
      return Error{"cannot size font '" + path_ + "': " + describe(error)};
    }
    // Unhinted outlines keep the icon's shape exact, so it can be placed at a fraction of a
    // pixel and stays symmetric about the centre.
    if (FT_Error error = FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) {
      return Error{"cannot load " + codeName(c) + ": " + describe(error)};
    }
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
      return Error{codeName(c) + " has no outline"};
    }
    FT_Outline_Get_BBox(&face->glyph->outline, &ink);
    const FT_Pos extent = std::max(ink.xMax - ink.xMin, ink.yMax - ink.yMin);
    // A glyph without ink has extent 0 and leaves here, before the division.
    if (extent <= room || extent <= 0) break;
    // Ink 2048 wide in a room of 1920 brings an em of 2048 down to 1920; the second pass must
    // reload the glyph, since the loaded outline keeps the old size.
    em = static_cast<FT_F26Dot6>(static_cast<double>(em) * room / extent);
  }
  FT_Outline& outline = face->glyph->outline;
  // Outline coordinates are 26.6 pixels with y up; the bitmap's origin is its bottom-left.
  const FT_Pos centre = static_cast<FT_Pos>(box) * 32;
  // Moves the middle of the ink to the middle of the box: for a box of 32 the centre is 1024, so
  // ink from 100 to 1700 shifts by 124.
  FT_Outline_Translate(&outline, centre - (ink.xMin + ink.xMax) / 2,
                       centre - (ink.yMin + ink.yMax) / 2);

  Coverage result(box, box);
  FT_Bitmap target{};
  target.rows = static_cast<unsigned>(box);
  target.width = static_cast<unsigned>(box);
  target.pitch = box;
  // FreeType draws straight into the result's own pixels, which start at zero; the positive pitch
  // makes its rows run top to bottom, as the plane's do.
  target.buffer = result.values.data();
  target.num_grays = 256;
  target.pixel_mode = FT_PIXEL_MODE_GRAY;
  if (FT_Error error = FT_Outline_Get_Bitmap(library_.get(), &outline, &target)) {
    return Error{"cannot rasterise " + codeName(c) + ": " + describe(error)};
  }
  return result;
}

}  // namespace gen_assets
