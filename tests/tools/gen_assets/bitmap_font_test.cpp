/*
 * Checks the generated bitmap font at each scale by reading its descriptor and page picture back
 * from the install directory. loadFont does the reading and the basic consistency checks, and
 * fills a Font that the tests then examine for line metrics, character coverage, glyph pixels,
 * baseline and kerning. Most checks run once per scale through a parameterised fixture, and a last
 * test compares neighbouring scales. Measures in the descriptor are pixels of their scale, so
 * expectations in points are multiplied by the scale, or the measures divided by it.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "tests/tools/gen_assets/generated_assets.h"

namespace {

using namespace gen_assets_test;

// Multiplied by the scale to get the expected pixel size: 40 at 1x, 160 at 4x.
constexpr int kBigFontPoints = 40;

// The x, y, width and height give the rectangle on the page. The offsets place that rectangle
// relative to the pen position and the top of the line, and xadvance moves the pen on.
struct Glyph {
  int x = 0, y = 0, width = 0, height = 0, xoffset = 0, yoffset = 0, xadvance = 0, page = 0;
};

// The XML document cannot be copied, so a Font is filled in place through a reference. It is kept
// because the kerning test reads it again after loading.
struct Font {
  pugi::xml_document doc;
  platform::Bitmap page;
  std::string pageFile;
  std::map<char32_t, Glyph> glyphs;
  int size = 0, lineHeight = 0, base = 0;
};

// Returns void because the ASSERT macros need it. A failed one leaves just this function, so
// callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
void loadFont(int scale, Font& font) {
  auto descriptor = loadDescriptor(fontFolder(scale), "font", font.doc);
  ASSERT_TRUE(descriptor) << "no single font descriptor in " << fontFolder(scale);
  pugi::xml_node root = font.doc.document_element();
  // Font descriptors of this format may carry a negative size, so the magnitude is what counts.
  font.size = std::abs(root.child("info").attribute("size").as_int());
  pugi::xml_node common = root.child("common");
  font.lineHeight = common.attribute("lineHeight").as_int();
  font.base = common.attribute("base").as_int();
  EXPECT_EQ(common.attribute("pages").as_int(), 1);
  pugi::xml_node page = root.child("pages").child("page");
  ASSERT_TRUE(page);
  // The default of -1 makes a missing id fail instead of passing as page 0.
  EXPECT_EQ(page.attribute("id").as_int(-1), 0);
  font.pageFile = page.attribute("file").as_string();
  auto image = platform::loadImageFile((descriptor->parent_path() / font.pageFile).string());
  ASSERT_TRUE(image) << font.pageFile << " missing or not a picture";
  font.page = std::move(*image);
  // Glyph rectangles are turned into texture coordinates with these sizes, so they must match the
  // real picture.
  EXPECT_EQ(common.attribute("scaleW").as_int(), font.page.width);
  EXPECT_EQ(common.attribute("scaleH").as_int(), font.page.height);
  for (pugi::xml_node c : root.child("chars").children("char")) {
    Glyph g{c.attribute("x").as_int(),        c.attribute("y").as_int(),
            c.attribute("width").as_int(),    c.attribute("height").as_int(),
            c.attribute("xoffset").as_int(),  c.attribute("yoffset").as_int(),
            c.attribute("xadvance").as_int(), c.attribute("page").as_int()};
    const auto id = static_cast<char32_t>(c.attribute("id").as_uint());
    ASSERT_TRUE(font.glyphs.emplace(id, g).second)
        << "character " << static_cast<unsigned>(id) << " twice";
  }
}

class BitmapFontAtScale : public ::testing::TestWithParam<int> {};

TEST_P(BitmapFontAtScale, IsRegisteredAsFontAndSharpAtTheLargestSize) {
  Font font;
  ASSERT_NO_FATAL_FAILURE(loadFont(GetParam(), font));
  // The loader names the font after its first page's file.
  EXPECT_EQ(baseName(font.pageFile), "font");
  EXPECT_GE(font.size, kBigFontPoints * GetParam());
  EXPECT_GE(font.lineHeight, font.size);
  EXPECT_GT(font.base, 0);
  EXPECT_LT(font.base, font.lineHeight);
}

// Layouts place a text of size S in a line box S points high: the declared size is the line
// height, and no carried glyph draws above the line's top or below its bottom.
TEST_P(BitmapFontAtScale, TheDeclaredSizeIsTheLineBoxAndHoldsEveryGlyph) {
  Font font;
  ASSERT_NO_FATAL_FAILURE(loadFont(GetParam(), font));
  EXPECT_EQ(font.size, kBigFontPoints * GetParam());
  EXPECT_EQ(font.lineHeight, font.size);
  for (const auto& [id, g] : font.glyphs) {
    // The first and last rows with any ink are measured, because a glyph's rectangle may include
    // clear rows that draw nothing.
    int first = -1, last = -1;
    for (int y = g.y; y < g.y + g.height; ++y) {
      for (int x = g.x; x < g.x + g.width; ++x) {
        if (alphaAt(font.page, x, y) == 0) continue;
        if (first < 0) first = y;
        last = y;
      }
    }
    if (first < 0) continue;
    // Moves the ink row from page to line coordinates. With yoffset 5, y 100 and first ink at row
    // 102, the ink starts 7 pixels below the line's top.
    EXPECT_GE(g.yoffset + (first - g.y), 0) << "U+" << std::hex << static_cast<unsigned>(id);
    // The last row is inclusive, so one is added to get the ink's bottom edge.
    EXPECT_LE(g.yoffset + (last - g.y) + 1, font.lineHeight)
        << "U+" << std::hex << static_cast<unsigned>(id);
  }
}

TEST_P(BitmapFontAtScale, CoversTheCharactersTheAppShows) {
  Font font;
  ASSERT_NO_FATAL_FAILURE(loadFont(GetParam(), font));
  std::u32string wanted = U"°·–—’‘“”…é×";
  for (char32_t c = 0x20; c <= 0x7E; ++c) wanted += c;
  for (char32_t c : wanted) {
    auto it = font.glyphs.find(c);
    ASSERT_NE(it, font.glyphs.end()) << "U+" << std::hex << static_cast<unsigned>(c);
    EXPECT_GT(it->second.xadvance, 0) << "U+" << std::hex << static_cast<unsigned>(c);
    // A space needs an advance but no picture.
    if (c != U' ') {
      EXPECT_GT(it->second.width, 0) << "U+" << std::hex << static_cast<unsigned>(c);
    }
  }
}

TEST_P(BitmapFontAtScale, GlyphsAreWhiteInsideThePageAndDrawSomething) {
  Font font;
  ASSERT_NO_FATAL_FAILURE(loadFont(GetParam(), font));
  for (const auto& [id, g] : font.glyphs) {
    EXPECT_EQ(g.page, 0);
    if (g.width == 0) continue;
    // Fatal checks, because the pixel loops below must not read outside the page.
    ASSERT_GE(g.x, 0) << static_cast<unsigned>(id);
    ASSERT_GE(g.y, 0) << static_cast<unsigned>(id);
    ASSERT_LE(g.x + g.width, font.page.width) << static_cast<unsigned>(id);
    ASSERT_LE(g.y + g.height, font.page.height) << static_cast<unsigned>(id);
    EXPECT_TRUE(allWhite(font.page, g.x, g.y, g.width, g.height)) << static_cast<unsigned>(id);
    int ink = 0;
    for (int y = g.y; y < g.y + g.height; ++y) {
      for (int x = g.x; x < g.x + g.width; ++x) ink = std::max(ink, alphaAt(font.page, x, y));
    }
    EXPECT_GT(ink, 128) << "character " << static_cast<unsigned>(id) << " is blank on the page";
  }
}

TEST_P(BitmapFontAtScale, GlyphsStandOnTheBaseline) {
  Font font;
  ASSERT_NO_FATAL_FAILURE(loadFont(GetParam(), font));
  // Letters without descenders end at the baseline, those with one reach below it, and caps
  // reach well above the middle of the line.
  for (char32_t c : std::u32string(U"aeHmx")) {
    const Glyph& g = font.glyphs.at(c);
    // Both sides are measured down from the top of the line. The tolerance of two points, 2 pixels
    // at 1x and 8 at 4x, leaves room for round letters and soft edges that dip under the baseline.
    EXPECT_NEAR(g.yoffset + g.height, font.base, 2 * GetParam()) << static_cast<char>(c);
  }
  for (char32_t c : std::u32string(U"gjpqy")) {
    const Glyph& g = font.glyphs.at(c);
    EXPECT_GT(g.yoffset + g.height, font.base + 2 * GetParam()) << static_cast<char>(c);
  }
  EXPECT_LT(font.glyphs.at(U'H').yoffset, font.base / 2);
}

TEST_P(BitmapFontAtScale, KerningPairsNameCarriedCharacters) {
  Font font;
  ASSERT_NO_FATAL_FAILURE(loadFont(GetParam(), font));
  // A font without kerning passes: the missing node has no children, and its count reads as 0.
  pugi::xml_node kernings = font.doc.document_element().child("kernings");
  int count = 0;
  for (pugi::xml_node k : kernings.children("kerning")) {
    ++count;
    EXPECT_TRUE(font.glyphs.count(k.attribute("first").as_uint()));
    EXPECT_TRUE(font.glyphs.count(k.attribute("second").as_uint()));
    EXPECT_NE(k.attribute("amount").as_int(), 0);
  }
  EXPECT_EQ(kernings.attribute("count").as_int(), count);
}

INSTANTIATE_TEST_SUITE_P(Scales, BitmapFontAtScale, ::testing::ValuesIn(kScales),
                         [](const auto& info) { return std::to_string(info.param) + "x"; });

TEST(BitmapFont, GrowsWithTheScale) {
  // The map creates each Font in place, so none has to be copied or moved.
  std::map<int, Font> fonts;
  for (int scale : kScales) ASSERT_NO_FATAL_FAILURE(loadFont(scale, fonts[scale]));
  for (int scale = 2; scale <= 4; ++scale) {
    const Font& small = fonts[scale - 1];
    const Font& large = fonts[scale];
    EXPECT_GT(large.size, small.size);
    EXPECT_GT(large.lineHeight, small.lineHeight);
    // The same text measures the same in points at every scale (within rounding).
    EXPECT_NEAR(large.lineHeight / double(scale), fonts[1].lineHeight, 1.0);
    int smallWidth = 0, largeWidth = 0;
    for (char c : std::string("Bus Stops 12345")) {
      // The cast keeps a char from being sign-extended when it becomes a char32_t key.
      smallWidth += small.glyphs.at(static_cast<unsigned char>(c)).xadvance;
      largeWidth += large.glyphs.at(static_cast<unsigned char>(c)).xadvance;
    }
    // Each of the 15 advances is a whole number of pixels, so rounding alone can shift the 1x
    // width by up to 7.5 points.
    EXPECT_NEAR(largeWidth / double(scale), smallWidth / double(scale - 1), 8.0);
  }
}

}  // namespace
