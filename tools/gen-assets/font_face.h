#pragma once
// One outline font opened with FreeType, at one pixel size at a time: hinted glyphs for the
// text font, and unhinted glyphs centred in a square for the icon font.

#include <memory>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "coverage.h"
#include "tools/gen-assets/step_result.h"

namespace gen_assets {

struct LineMetrics {
  int ascender = 0;    // pixels from the baseline up to the top of the line
  int descender = 0;   // pixels from the baseline down to the bottom (positive)
  int lineHeight = 0;  // pixels from one baseline to the next
};

struct RenderedGlyph {
  Coverage bitmap;
  int left = 0;     // pixels from the pen position to the bitmap's left edge
  int top = 0;      // pixels from the baseline up to the bitmap's top edge
  int advance = 0;  // pixels the pen moves on
};

class FontFace {
public:
  static Expected<FontFace> open(const std::string& path);

  bool hasChar(char32_t c) const;
  const std::string& path() const { return path_; }
  std::string familyName() const;

  // The em square becomes `pixels` high for the calls below.
  Status setPixelSize(int pixels);
  // The same at a fraction of a pixel (FreeType sizes in 1/64 pixel).
  Status setEmPixels(double pixels);
  LineMetrics lineMetrics() const;
  Expected<RenderedGlyph> render(char32_t c);
  // Pixels to add to the advance of `left` when `right` follows it (0 without kerning).
  int kerning(char32_t left, char32_t right) const;

  // The glyph with its em square as large as a square of `box` pixels and its ink centred in
  // it, keeping `inset` pixels clear at every edge: icons drawn alike, with a true centre to
  // turn about. Changes the pixel size.
  Expected<Coverage> renderCentred(char32_t c, int box, int inset);

private:
  struct LibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
  };
  struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
  };

  FontFace() = default;

  std::string path_;
  // Declared before the face so that the face is released first.
  std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library_;
  std::unique_ptr<FT_FaceRec_, FaceDeleter> face_;
};

}  // namespace gen_assets
