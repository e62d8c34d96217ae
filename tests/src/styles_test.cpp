/*
 * Checks STYLES against literal values: the line colour looked up from a station code, the two
 * colour lookups for operators, and the fixed sizes, font name and row backgrounds. The tests
 * share no state and call nothing but STYLES.
 */
#include <gtest/gtest.h>

#include "STYLES.h"

namespace {

TEST(StylesTest, LineColourComesFromTheFirstTwoLettersOfAStationCode) {
  // A joined code takes the colour of its first station, so NS24/NE6/CC1 expects the 0xD82715 of
  // NS24. The lookup is case sensitive, and a code that is too short or empty gives 0 rather than
  // an error.
  const struct {
    const char* code;
    std::uint32_t color;
  } cases[] = {
      {"NS24", 0xD82715}, {"NE6", 0x980DA8},  {"CC1", 0xFC9E2B},
      {"CE2", 0xFC9E2B},  {"DT15", 0x1160C1}, {"EW13", 0x0D9544},
      {"CG1", 0x0D9544},  {"BP6", 0x6E8370},  {"STC", 0x6E8370},
      {"SW1", 0x6E8370},  {"SE3", 0x6E8370},  {"PTC", 0x6E8370},
      {"PW7", 0x6E8370},  {"PE2", 0x6E8370},  {"NS24/NE6/CC1", 0xD82715},
      {"TE2", 0x9D5B25},  {"JS1", 0x000000},  {"N", 0x000000},
      {"", 0x000000},     {"ns24", 0x000000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(STYLES::lineColor(c.code), c.color) << c.code;
  }
}

TEST(StylesTest, OperatorColoursOfSmallAndLargeBoxes) {
  EXPECT_EQ(STYLES::operatorColor("SBST"), 0x8F3EAAu);
  EXPECT_EQ(STYLES::operatorColor("SMRT"), 0xE50B21u);
  EXPECT_EQ(STYLES::operatorColor("GAS"), 0xE50B21u);
  EXPECT_EQ(STYLES::operatorBoxColor("SBST"), 0x8F3EAAu);
  EXPECT_EQ(STYLES::operatorBoxColor("SMRT"), 0xE50B21u);
  // GAS is where the two lookups part: operatorColor gives it the same red as SMRT,
  // operatorBoxColor a dark grey.
  EXPECT_EQ(STYLES::operatorBoxColor("GAS"), 0x191919u);
  EXPECT_EQ(STYLES::operatorBoxColor(""), 0x191919u);
}

TEST(StylesTest, SizesAndRowColours) {
  EXPECT_EQ(STYLES::ITEM_SIZE, 88);
  EXPECT_EQ(STYLES::ITEM_SIZE_SMALL, 44);
  EXPECT_EQ(STYLES::HEADER_HEIGHT, 48);
  EXPECT_EQ(STYLES::FOOTER_HEIGHT, 50);
  EXPECT_EQ(STYLES::FONTSIZE_BIG, 40);
  EXPECT_EQ(STYLES::FONTSIZE_NORMAL, 36);
  EXPECT_EQ(STYLES::FONTSIZE_SMALL, 28);
  EXPECT_EQ(STYLES::FONTSIZE_TINY, 20);
  EXPECT_EQ(STYLES::FONT_NAME, "font");
  EXPECT_EQ(STYLES::ITEM_BACKGROUND_COLOR, 0x252525u);
  EXPECT_EQ(STYLES::ITEM_BACKGROUND_COLOR_ALT, 0x292929u);
}

}  // namespace
