#include "platform/display/text_field.h"

#include <gtest/gtest.h>

#include "platform/display/font_registry.h"
#include "platform/runtime/runtime.h"
#include "tests/support/display_fixtures.h"

namespace {

using namespace platform::display;

class TextTest : public ::testing::Test {
protected:
  std::shared_ptr<BitmapFont> font_ = testing_support::loadTestFont();
};

TEST_F(TextTest, FontMetricsAreInPointsAtEveryScale) {
  for (int scale : {1, 2, 3}) {
    SCOPED_TRACE(scale);
    auto font = testing_support::loadTestFont(scale);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->name(), "TestFont");
    EXPECT_DOUBLE_EQ(font->size(), 20);
    EXPECT_DOUBLE_EQ(font->lineHeight(), 20);
    ASSERT_NE(font->glyph(U'A'), nullptr);
    EXPECT_DOUBLE_EQ(font->glyph(U'A')->xAdvance, 10);
    EXPECT_DOUBLE_EQ(font->glyph(U'A')->texture->width(), 8);
    EXPECT_EQ(font->glyph(U' ')->texture, nullptr);
    EXPECT_DOUBLE_EQ(font->kerning(U'A', U'V'), -2);
  }
}

TEST_F(TextTest, AlignmentInABox) {
  struct Case {
    HAlign h;
    VAlign v;
    double inkX, inkY;
  };
  // "AB" is 20 wide (two advances of 10) and one line of 20 high, in a box of 100 × 40. The
  // ink starts 1 right of and 2 below the glyph cell.
  const Case cases[] = {
      {HAlign::kLeft, VAlign::kTop, 1, 2},        {HAlign::kCenter, VAlign::kTop, 41, 2},
      {HAlign::kRight, VAlign::kTop, 81, 2},      {HAlign::kLeft, VAlign::kCenter, 1, 12},
      {HAlign::kCenter, VAlign::kCenter, 41, 12}, {HAlign::kRight, VAlign::kBottom, 81, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.h) * 10 + static_cast<int>(c.v));
    TextField field(100, 40, "AB", font_, 20, 0xFFFFFF);
    field.setHAlign(c.h);
    field.setVAlign(c.v);
    Rectangle ink = field.textBounds();
    EXPECT_DOUBLE_EQ(ink.x, c.inkX);
    EXPECT_DOUBLE_EQ(ink.y, c.inkY);
    EXPECT_DOUBLE_EQ(ink.width, 18);
    EXPECT_DOUBLE_EQ(ink.height, 16);
    EXPECT_EQ(field.bounds(), (Rectangle{0, 0, 100, 40})) << "the box is the field's bounds";
  }
}

TEST_F(TextTest, SizeKerningAndMissingCharacters) {
  TextFormat format;
  format.hAlign = HAlign::kLeft;
  format.vAlign = VAlign::kTop;
  format.size = 40;
  TextLayout big = font_->layout("A", 200, 100, format);
  ASSERT_EQ(big.glyphs.size(), 1u);
  EXPECT_DOUBLE_EQ(big.inkBounds.width, 16);
  EXPECT_DOUBLE_EQ(big.textHeight, 40);

  format.size = 20;
  TextLayout kerned = font_->layout("AV", 200, 100, format);
  EXPECT_DOUBLE_EQ(kerned.glyphs[1].x, 9);
  format.kerning = false;
  TextLayout plain = font_->layout("AV", 200, 100, format);
  EXPECT_DOUBLE_EQ(plain.glyphs[1].x, 11);

  // "é" and "€" are not in the font: skipped, the others close up.
  TextLayout skipped = font_->layout(
      "A\xC3\xA9\xE2\x82\xAC"
      "B",
      200, 100, format);
  ASSERT_EQ(skipped.glyphs.size(), 2u);
  EXPECT_DOUBLE_EQ(skipped.glyphs[1].x, 11);
}

TEST_F(TextTest, WrapsAtSpacesAndDropsLinesBelowTheBox) {
  TextFormat format;
  format.hAlign = HAlign::kLeft;
  format.vAlign = VAlign::kTop;
  TextLayout wrapped = font_->layout("AB CD EF", 50, 100, format);
  EXPECT_EQ(wrapped.lineCount, 2);  // "AB CD" is 45 wide; "EF" goes below
  EXPECT_DOUBLE_EQ(wrapped.glyphs.back().y, 22);
  EXPECT_TRUE(wrapped.fits);

  TextLayout cut = font_->layout("AB\nCD\nEF", 100, 30, format);
  EXPECT_EQ(cut.lineCount, 1);
  EXPECT_EQ(cut.glyphs.size(), 2u);
  EXPECT_FALSE(cut.fits);

  // A box lower than a line still shows the first line.
  TextLayout low = font_->layout("AB", 100, 16, format);
  EXPECT_EQ(low.glyphs.size(), 2u);

  format.wordWrap = false;
  TextLayout oneLine = font_->layout("AB CD EF", 50, 100, format);
  EXPECT_EQ(oneLine.lineCount, 1);
}

TEST_F(TextTest, ShrinkToFitLowersTheSizeUntilTheTextFits) {
  TextField field(50, 20, "ABCDEFGHIJ", font_, 20, 0xFFFFFF);  // 100 wide at size 20
  field.setWordWrap(false);
  field.setAutoScale(true);
  EXPECT_DOUBLE_EQ(field.textLayout().fontSize, 10);
  EXPECT_LE(field.textLayout().textWidth, 50);
  EXPECT_EQ(field.fontSize(), 20) << "the asked size stays; only the layout shrinks";

  field.setText("ABC");
  EXPECT_DOUBLE_EQ(field.textLayout().fontSize, 20) << "a text that fits keeps its size";

  field.setAutoScale(false);
  field.setText("ABCDEFGHIJ");
  EXPECT_DOUBLE_EQ(field.textLayout().fontSize, 20);
  EXPECT_FALSE(field.textLayout().fits);
}

// Shrinking to fit finds the same size as stepping down a point at a time would, and a huge
// asked size comes back at once.
TEST_F(TextTest, ShrinkToFitFindsTheLargestWholeStepThatFits) {
  TextFormat format;
  format.wordWrap = false;
  format.autoScale = true;
  struct Case {
    double size, width, expected;
  };
  // "ABCDEFGHIJ" is 5 points wide per point of size (100 at 20).
  for (const Case& c : {Case{20, 50, 10}, Case{20.5, 50, 9.5}, Case{20, 100, 20}, Case{20, 3, 1},
                        Case{1e16, 50, 10}}) {
    format.size = c.size;
    TextLayout layout = font_->layout("ABCDEFGHIJ", c.width, 2 * c.expected + 100, format);
    EXPECT_LE(layout.fontSize, c.expected) << c.size << " in " << c.width;
    if (c.expected > 1) {
      EXPECT_TRUE(layout.fits) << c.size << " in " << c.width;
    }
    if (c.size <= BitmapFont::kMaxPoints) {
      EXPECT_DOUBLE_EQ(layout.fontSize, c.expected) << c.size << " in " << c.width;
    }
  }
}

TEST(BitmapFontLoading, RefusesSizesBeyondAnyScreen) {
  auto page = platform::display::Texture::fromBitmap(testing_support::makeTestFont().page);
  for (const char* common : {R"(<info size="9007199254740992"/><common lineHeight="20"/>)",
                             R"(<info size="20"/><common lineHeight="1e300"/>)",
                             R"(<info size="20"/><common lineHeight="20" base="inf"/>)"}) {
    const std::string xml = std::string("<font>") + common + "<chars/></font>";
    EXPECT_FALSE(BitmapFont::fromXml(page, xml).ok()) << common;
  }
}

TEST_F(TextTest, OneLineShrinksForItsWidthOnly) {
  // A box lower than the line says where the line sits, not how large it may be.
  TextField low(200, 10, "ABC", font_, 20, 0xFFFFFF);
  low.setWordWrap(false);
  low.setAutoScale(true);
  EXPECT_DOUBLE_EQ(low.textLayout().fontSize, 20);
  low.setBoxSize(25, 10);  // 30 wide at size 20
  EXPECT_DOUBLE_EQ(low.textLayout().fontSize, 16);
  // Wrapped text still shrinks until its lines fit the height.
  TextField wrapped(40, 20, "AB CD", font_, 20, 0xFFFFFF);
  wrapped.setAutoScale(true);
  EXPECT_LT(wrapped.textLayout().fontSize, 20);
  EXPECT_TRUE(wrapped.textLayout().fits);
}

TEST_F(TextTest, EllipsisCutsWhatDoesNotFit) {
  struct Case {
    const char* text;
    double boxWidth;
    int glyphs;  // shown, the mark's included (this font has no "…": three dots)
  };
  // Advances of 10 a letter and of the dot; trailing spaces before the mark are dropped.
  const Case cases[] = {
      {"ABCDEFGHIJ", 100, 10},  // fits: untouched
      {"ABCDEFGHIJ", 99, 9},    // six letters and "..."
      {"AB CDEFGH", 60, 5},     // "AB" and "...": the space goes
      {"ABCDEFGHIJ", 20, 0},    // not even the mark fits after a letter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.boxWidth));
    TextField field(c.boxWidth, 20, c.text, font_, 20, 0xFFFFFF);
    field.setWordWrap(false);
    field.setHAlign(HAlign::kLeft);
    field.setEllipsis(true);
    EXPECT_EQ(static_cast<int>(field.textLayout().glyphs.size()), c.glyphs);
    EXPECT_LE(field.textLayout().textWidth, c.boxWidth);
  }
}

TEST_F(TextTest, CentringOnTheCapitalsPutsTheirBandInTheMiddle) {
  // The capitals' band runs from 2 (their top) to 16 (the baseline) of a 20-point line.
  TextField field(100, 40, "AB", font_, 20, 0xFFFFFF);
  field.setVAlign(VAlign::kCenterCaps);
  const Rectangle ink = field.textBounds();
  EXPECT_DOUBLE_EQ(ink.y, 20 - 7) << "band of 14 centred on the box's middle, 20";
  field.setFontSize(10);
  EXPECT_DOUBLE_EQ(field.textBounds().y, 20 - 3.5) << "at half the size, half the band";
}

TEST_F(TextTest, WidenToFitGrowsOneLine) {
  TextField label(0, 30, "ABC", font_, 20, 0x000000);
  label.setAutoSize(AutoSize::kHorizontal);
  label.setHAlign(HAlign::kCenter);
  EXPECT_DOUBLE_EQ(label.boxWidth(), 30);
  EXPECT_DOUBLE_EQ(label.width(), 30);
  EXPECT_DOUBLE_EQ(label.height(), 30) << "the height stays as given";
  label.setText("AB CD EF GH");
  EXPECT_DOUBLE_EQ(label.boxWidth(), 95);
  EXPECT_EQ(label.textLayout().lineCount, 1);
  EXPECT_DOUBLE_EQ(label.textBounds().x, 1) << "the line starts at the box's left edge";
  EXPECT_DOUBLE_EQ(label.textBounds().y, 7) << "centred vertically in the given height";

  TextField grows(40, 0, "AB CD EF", font_, 20, 0x000000);
  grows.setAutoSize(AutoSize::kVertical);
  EXPECT_DOUBLE_EQ(grows.boxHeight(), 60);
}

TEST_F(TextTest, GlyphsOfSeveralTextsGoIntoOneBatch) {
  QuadBatch batch;
  TextField painter(100, 20, "", font_, 20, 0xEFEFEF);
  painter.setHAlign(HAlign::kLeft);
  painter.setVAlign(VAlign::kTop);
  const char* texts[] = {"AB", "C D", "EFG"};
  for (int row = 0; row < 3; ++row) {
    painter.setText(texts[row]);
    painter.setPosition(5, 88.0 * row);
    batch.addObject(painter);
  }
  EXPECT_EQ(batch.numQuads(), 7u) << "spaces have no picture";
  // The last text's first glyph sits at its field's position plus the glyph offset.
  Rectangle bounds = batch.bounds();
  EXPECT_DOUBLE_EQ(bounds.x, 6);
  EXPECT_DOUBLE_EQ(bounds.y, 2);
  EXPECT_DOUBLE_EQ(bounds.bottom(), 176 + 18);

  // A batch built straight from the font gives the same glyphs.
  QuadBatch direct;
  TextFormat format;
  format.hAlign = HAlign::kLeft;
  format.vAlign = VAlign::kTop;
  font_->appendText(direct, "EFG", 100, 20, format, Matrix::translation(5, 176));
  EXPECT_EQ(direct.numQuads(), 3u);
  EXPECT_DOUBLE_EQ(direct.bounds().x, 6);
  EXPECT_DOUBLE_EQ(direct.bounds().y, 178);
}

TEST_F(TextTest, FieldFindsItsFontByNameInTheRuntime) {
  TextField field(100, 20, "AB", "font", 20, 0xFFFFFF);
  EXPECT_EQ(field.font(), nullptr);
  EXPECT_EQ(field.textLayout().glyphs.size(), 0u);

  FontRegistry fonts;
  fonts.registerFont("font", font_);
  platform::Services services;
  services.fonts = &fonts;
  platform::RuntimeScope scope(services);
  EXPECT_EQ(field.font(), font_);
  EXPECT_EQ(field.textLayout().glyphs.size(), 2u) << "a font registered later is picked up";
}

TEST(BitmapFontLoading, RejectsWhatIsNoFont) {
  auto page = platform::display::Texture::fromBitmap(testing_support::makeTestFont().page);
  auto result = BitmapFont::fromXml(page, "<TextureAtlas imagePath=\"x.png\"/>");
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.error.find("TextureAtlas"), std::string::npos);
  EXPECT_FALSE(BitmapFont::fromXml(page, "<font><chars>").ok());
  EXPECT_EQ(BitmapFont::firstPageFile(testing_support::makeTestFont().xml), "testfont.png");
}

TEST(Utf8, DecodesAndReplacesBrokenBytes) {
  EXPECT_EQ(decodeUtf8("A\xC3\xA9"), U"A\u00E9");
  EXPECT_EQ(decodeUtf8("\xE2\x82\xAC"), U"\u20AC");
  EXPECT_EQ(decodeUtf8("\xF0\x9F\x9A\x8C"), U"\U0001F68C");
  EXPECT_EQ(decodeUtf8("\xC3"), U"\uFFFD");
  EXPECT_EQ(decodeUtf8("\xFFZ"), U"\uFFFDZ");
}

}  // namespace
