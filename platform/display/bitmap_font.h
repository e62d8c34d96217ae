#pragma once
// A bitmap font: glyph pictures on page textures, described by a BMFont XML descriptor:
//
//   <font><info face="..." size="32"/><common lineHeight="38" base="30"/>
//     <pages><page id="0" file="font.png"/></pages>
//     <chars><char id="65" x="0" y="0" width="20" height="24" xoffset="1" yoffset="6"
//                  xadvance="21" page="0"/>...</chars>
//     <kernings><kerning first="65" second="86" amount="-2"/></kernings></font>
//
// Metrics are pixels of the page textures; with the textures' scale they become points.
// A text is laid out in a box: lines break at "\n" and, with word wrap, at spaces; lines
// that do not fit the box's height are left out (the first line always stays); each line is
// aligned in the width, the block in the height. Characters the font lacks are skipped.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/display/geometry.h"
#include "platform/display/load_result.h"
#include "platform/display/text_format.h"
#include "platform/display/texture.h"
#include "platform/display/xml_descriptor.h"

namespace platform::display {

class QuadBatch;

struct BitmapChar {
  char32_t id = 0;
  std::shared_ptr<Texture> texture;               // null for glyphs without ink (a space)
  double xOffset = 0, yOffset = 0, xAdvance = 0;  // points at the font's own size
  double width = 0, height = 0;
};

struct PlacedGlyph {
  const BitmapChar* glyph;
  double x, y;  // top left of the glyph's picture in the box, points
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  double fontSize = 0;    // the size used (smaller than asked when shrunk)
  double scale = 1;       // fontSize / the font's own size
  double textWidth = 0;   // the widest line
  double textHeight = 0;  // lines × line height
  int lineCount = 0;
  bool fits = true;  // everything fits the box
  // Where the glyphs' pictures lie in the box (empty at the box's origin without glyphs).
  Rectangle inkBounds;
};

class BitmapFont {
public:
  // No text is drawn larger; a descriptor declaring more is refused.
  static constexpr double kMaxPoints = 4096;

  using Result = LoadResult<std::shared_ptr<BitmapFont>>;

  // `pages` in page id order.
  static Result fromXml(std::vector<std::shared_ptr<Texture>> pages, std::string_view xml);
  static Result fromXml(std::shared_ptr<Texture> page, std::string_view xml);
  static Result fromDescriptor(std::vector<std::shared_ptr<Texture>> pages,
                               const XmlDescriptor& descriptor);
  // The descriptor and the page pictures beside it, at `scale`.
  static Result fromFile(const std::string& path, double scale = 1.0);
  // The file attribute of the descriptor's first page; empty when there is none.
  static std::string firstPageFile(std::string_view xml);

  const std::string& name() const { return name_; }
  double size() const { return size_; }
  double lineHeight() const { return lineHeight_; }
  double baseline() const { return baseline_; }
  // From the line's top to the capitals' top, points at the font's own size.
  double capTop() const { return capTop_; }
  const BitmapChar* glyph(char32_t c) const;
  double kerning(char32_t first, char32_t second) const;

  // Lays `text` (UTF-8) out in a box of `width` × `height` points.
  TextLayout layout(std::string_view text, double width, double height,
                    const TextFormat& format) const;
  // Appends the glyphs of a layout, mapped by `matrix` into the batch's space.
  void appendLayout(QuadBatch& batch, const TextLayout& layout, std::uint32_t color,
                    const Matrix& matrix = {}, double alpha = 1.0) const;
  // Both at once: a text in a box placed by `matrix`.
  void appendText(QuadBatch& batch, std::string_view text, double width, double height,
                  const TextFormat& format, const Matrix& matrix = {}, double alpha = 1.0) const;

private:
  struct Line {
    std::vector<char32_t> chars;
  };
  double lineWidth(const std::vector<char32_t>& chars, bool useKerning) const;
  // Shortens a line wider than `boxWidth` to what fits with "…" after it.
  void cutToWidth(std::vector<char32_t>& chars, double boxWidth, bool useKerning) const;
  std::vector<Line> breakLines(const std::u32string& text, double boxWidth, bool wordWrap,
                               bool useKerning) const;

  std::string name_;
  double size_ = 0;
  double lineHeight_ = 0;
  double baseline_ = 0;
  double capTop_ = 0;
  std::unordered_map<char32_t, BitmapChar> chars_;
  std::map<std::pair<char32_t, char32_t>, double> kernings_;
};

// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view text);

}  // namespace platform::display
