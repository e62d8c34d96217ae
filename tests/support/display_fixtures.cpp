/*
 * Draws a font page and an atlas picture in memory and writes the XML that describes them from the
 * same figures. The make functions return the picture with its text, and the load functions turn
 * that pair into a texture and then into a font or an atlas. The scale multiplies the boxes and
 * the XML alike, so a box moved in one must be moved in the other too.
 */
#include "tests/support/display_fixtures.h"

#include <cstdint>
#include <string_view>

namespace testing_support {

namespace {

// The value goes into alpha as well, so 255 gives opaque white. Nothing is clipped: the box must
// lie inside the bitmap.
void fill(platform::Bitmap& b, int x, int y, int w, int h, std::uint8_t value) {
  for (int yy = y; yy < y + h; ++yy) {
    for (int xx = x; xx < x + w; ++xx) {
      auto* p = &b.rgba[(static_cast<size_t>(yy) * static_cast<size_t>(b.width) +
                         static_cast<size_t>(xx)) *
                        4];
      p[0] = p[1] = p[2] = value;
      p[3] = value;
    }
  }
}

platform::Bitmap blank(int w, int h) {
  platform::Bitmap b;
  b.width = w;
  b.height = h;
  b.rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
  return b;
}

std::string num(int v) {
  return std::to_string(v);
}

}  // namespace

FontFixture makeTestFont(int s) {
  constexpr std::string_view kChars =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,:-";
  const int cellW = 10, cellH = 20, perRow = 24;
  FontFixture f;
  // Three rows of 24 cells have room for 72 characters and kChars has 66, so a list longer than 72
  // needs another row here.
  f.page = blank(perRow * cellW * s, 3 * cellH * s);
  std::string chars;
  int index = 0;
  for (char c : kChars) {
    // Cells fill row by row: "X" has index 23 and ends the first row, "Y" has index 24 and gets
    // column 0, row 1, so its box starts at (0, 20) at scale 1.
    int col = index % perRow, row = index / perRow;
    ++index;
    bool narrow = c == 'i' || c == 'l';
    int w = narrow ? 2 : 8, adv = narrow ? 4 : 10;
    int x = col * cellW * s, y = row * cellH * s;
    fill(f.page, x, y, w * s, 16 * s, 255);
    chars += "<char id=\"" + num(static_cast<unsigned char>(c)) + "\" x=\"" + num(x) + "\" y=\"" +
             num(y) + "\" width=\"" + num(w * s) + "\" height=\"" + num(16 * s) + "\" xoffset=\"" +
             num(s) + "\" yoffset=\"" + num(2 * s) + "\" xadvance=\"" + num(adv * s) +
             "\" page=\"0\"/>\n";
  }
  // The space has an advance but no box, so it is written apart from the loop and takes no cell.
  chars +=
      "<char id=\"32\" x=\"0\" y=\"0\" width=\"0\" height=\"0\" xoffset=\"0\" yoffset=\"0\" "
      "xadvance=\"" +
      num(5 * s) + "\" page=\"0\"/>\n";
  f.xml = "<?xml version=\"1.0\"?>\n<font>\n<info face=\"TestFont\" size=\"" + num(20 * s) +
          "\"/>\n<common lineHeight=\"" + num(20 * s) + "\" base=\"" + num(16 * s) +
          "\" pages=\"1\"/>\n<pages><page id=\"0\" file=\"testfont.png\"/></pages>\n<chars>\n" +
          chars + "</chars>\n<kernings><kerning first=\"65\" second=\"86\" amount=\"" +
          num(-2 * s) + "\"/></kernings>\n</font>\n";
  return f;
}

std::shared_ptr<platform::display::BitmapFont> loadTestFont(int scale) {
  // Only the page is moved into the texture; the XML stays whole for the parser.
  FontFixture f = makeTestFont(scale);
  auto page = platform::display::Texture::fromBitmap(std::move(f.page), scale);
  return platform::display::BitmapFont::fromXml(page, f.xml).value;
}

AtlasFixture makeTestAtlas(int s) {
  AtlasFixture a;
  a.picture = blank(64 * s, 32 * s);
  fill(a.picture, 0, 0, 4 * s, 4 * s, 255);            // QUAD
  fill(a.picture, 8 * s, 0, 16 * s, 16 * s, 255);      // ICON_SQUARE
  fill(a.picture, 32 * s, 0, 8 * s, 8 * s, 255);       // ICON_TRIM
  fill(a.picture, 40 * s, 16 * s, 8 * s, 8 * s, 255);  // ICON_HALF, left half
  auto sub = [&](const char* name, int x, int y, int w, int h, std::string extra = {}) {
    return "<SubTexture name=\"" + std::string(name) + "\" x=\"" + num(x * s) + "\" y=\"" +
           num(y * s) + "\" width=\"" + num(w * s) + "\" height=\"" + num(h * s) + "\"" + extra +
           "/>\n";
  };
  // The frame offsets are negative because the picture starts inside its frame: at scale 2
  // ICON_TRIM gets frameX -8 and frameWidth 32.
  a.xml = "<?xml version=\"1.0\"?>\n<TextureAtlas imagePath=\"atlas.png\">\n" +
          sub("QUAD", 0, 0, 4, 4) + sub("ICON_SQUARE.png", 8, 0, 16, 16) +
          sub("ICON_TRIM", 32, 0, 8, 8,
              " frameX=\"" + num(-4 * s) + "\" frameY=\"" + num(-4 * s) + "\" frameWidth=\"" +
                  num(16 * s) + "\" frameHeight=\"" + num(16 * s) + "\"") +
          sub("ICON_HALF", 40, 16, 16, 8) + "</TextureAtlas>\n";
  return a;
}

std::shared_ptr<platform::display::TextureAtlas> loadTestAtlas(int scale) {
  AtlasFixture a = makeTestAtlas(scale);
  auto texture = platform::display::Texture::fromBitmap(std::move(a.picture), scale);
  return platform::display::TextureAtlas::fromXml(texture, a.xml).value;
}

}  // namespace testing_support
