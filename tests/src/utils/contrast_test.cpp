// WCAG 2.1 contrast and the text colour chosen for boxes coloured by a line or an operator.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "STYLES.h"
#include "utils/Contrast.h"

namespace {

TEST(ContrastTest, RatiosAsWcagGivesThem) {
  EXPECT_NEAR(contrast::ratio(0x000000, 0xFFFFFF), 21, 1e-9);
  EXPECT_NEAR(contrast::ratio(0xFFFFFF, 0x000000), 21, 1e-9) << "either way round";
  EXPECT_NEAR(contrast::ratio(0x336699, 0x336699), 1, 1e-9);
  // Published pairs: #777 on white just misses 4.5, #767676 just reaches it.
  EXPECT_NEAR(contrast::ratio(0x777777, 0xFFFFFF), 4.48, 0.01);
  EXPECT_NEAR(contrast::ratio(0x767676, 0xFFFFFF), 4.54, 0.01);
}

TEST(ContrastTest, BoxTextIsTheScreensLightTextWhereItReadsElseTheFirstThatDoes) {
  const struct {
    const char* name;
    std::uint32_t box;
    std::uint32_t text;
  } cases[] = {
      {"NE purple", 0x980DA8, STYLES::kMainTextColor},  // 6.2 : 1 already
      {"DT blue", 0x1160C1, STYLES::kMainTextColor},
      {"NS red", 0xD82715, 0xFFFFFF},                // 4.3 with the light grey, 5.0 white
      {"CC orange", 0xFC9E2B, STYLES::kStageColor},  // 1.8 with light text, 8.3 dark
      {"EW green", 0x0D9544, 0x000000},              // 4.48 with the stage's dark
      {"LRT grey", 0x6E8370, 0x000000},
      {"SMRT red", STYLES::kSmrtColor, 0xFFFFFF},
      {"SBS Transit purple", STYLES::kSbstColor, STYLES::kMainTextColor},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(contrast::textColorOn(c.box), c.text);
    EXPECT_GE(contrast::ratio(contrast::textColorOn(c.box), c.box), contrast::kTextRatio);
  }
}

TEST(ContrastTest, EveryLineColourGetsReadableCodes) {
  for (const auto& [line, colour] : STYLES::MRT_LINE_COLORS) {
    SCOPED_TRACE(line);
    EXPECT_GE(contrast::ratio(contrast::textColorOn(colour), colour), contrast::kTextRatio);
  }
}

}  // namespace

TEST(ContrastTest, BlendsAsTheRendererDoes) {
  EXPECT_EQ(contrast::blend(0xFFFFFF, 0x000000, 0.5), 0x808080u);
  EXPECT_EQ(contrast::blend(0xEFEFEF, 0x292929, 1.0), 0xEFEFEFu);
  EXPECT_EQ(contrast::blend(0xEFEFEF, 0x292929, 0.0), 0x292929u);
  EXPECT_EQ(contrast::blend(0xFF0000, 0x0000FF, 0.25), 0x4000BFu);
}

// A dimmed text keeps its dimming where it reads, and is drawn only as much stronger as it
// must be where it would not.
TEST(ContrastTest, ReadableAlphaIsTheLeastFromTheWantedOneThatReaches) {
  struct Case {
    std::uint32_t text, under;
    double wanted, needed;
  };
  for (const Case& c : {Case{0xEFEFEF, 0x292929, 0.333, 4.5}, Case{0xEFEFEF, 0x292929, 0.333, 3.0},
                        Case{0x909090, 0x292929, 0.333, 4.5}, Case{0xEFEFEF, 0x000000, 0.9, 4.5}}) {
    SCOPED_TRACE(c.wanted);
    const double alpha = contrast::readableAlpha(c.text, c.under, c.wanted, c.needed);
    EXPECT_GE(alpha, c.wanted);
    EXPECT_LE(alpha, 1.0);
    EXPECT_GE(contrast::ratio(contrast::blend(c.text, c.under, alpha), c.under), c.needed);
    if (alpha > c.wanted) {
      EXPECT_LT(contrast::ratio(contrast::blend(c.text, c.under, alpha - 1.0 / 64), c.under),
                c.needed)
          << "no weaker step reads";
    }
  }
  EXPECT_DOUBLE_EQ(contrast::readableAlpha(0xEFEFEF, 0x000000, 0.9), 0.9) << "already reads";
  EXPECT_DOUBLE_EQ(contrast::readableAlpha(0x303030, 0x292929, 0.5), 1.0) << "never reads";
}
