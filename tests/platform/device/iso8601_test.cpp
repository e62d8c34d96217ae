#include "platform/device/iso8601.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace iso8601_test {

using platform::IsoText;
using platform::readIsoText;

// 2015-06-27T06:05:30Z
constexpr double kMoment = 1435385130000.0;
constexpr double kHour = 3'600'000.0;

// What the reader takes from the start of a text: how far it reads, and the moment it gives
// with Singapore for a text without a zone. nullopt: no date at the start.
TEST(ReadIsoText, ReadsTheLongestMomentAtTheStart) {
  struct Case {
    const char* text;
    std::optional<std::size_t> length;
    double ms;  // with no zone read as UTC+8
  } cases[] = {
      {"2015-06-27T14:05:30+08:00", 25, kMoment},
      {"2015-06-27T06:05:30Z", 20, kMoment},
      {"2015-06-27t06:05:30z", 20, kMoment},
      {"2015-06-27T14:05:30", 19, kMoment},
      {"2015-06-27 14:05:30", 19, kMoment},
      {"2015-06-27T14:05", 16, kMoment - 30'000},
      {"2015-06-27T14:05+0800", 21, kMoment - 30'000},
      {"2015-06-27T01:05:30-05:00", 25, kMoment},
      {"2015-06-27T11:35:30+05:30", 25, kMoment},
      {"2015-06-27T14:05:30.250", 23, kMoment + 250},
      {"2015-06-27T14:05:30,5", 21, kMoment + 500},
      {"2015-06-27T14:05:30.98765", 25, kMoment + 987},
      {"2015-06-27", 10, kMoment - (14 * 3600 + 5 * 60 + 30) * 1000.0},
      {"2015-06-27Z", 11, kMoment - (6 * 3600 + 5 * 60 + 30) * 1000.0},
      // A part that is not whole is not read; what came before it stands.
      {"2015-06-27T14:05:30+08", 19, kMoment},
      {"2015-06-27T14:05:30+08:0", 19, kMoment},
      {"2015-06-27T14:05:30.", 19, kMoment},
      {"2015-06-27T14:05:3", 16, kMoment - 30'000},
      {"2015-06-27T14:0", 10, kMoment - (14 * 3600 + 5 * 60 + 30) * 1000.0},
      {"2015-06-27T", 10, kMoment - (14 * 3600 + 5 * 60 + 30) * 1000.0},
      {"2015-06-27T14:05:30+08:00 and more", 25, kMoment},
      // Fields as written: the callers decide what is out of range.
      {"2015-06-31T08:00:00Z", 20, 1435737600000.0},
      {"2015-12-31T23:59:60Z", 20, 1451606400000.0},
      {"", std::nullopt, 0},
      {"2015-6-27T14:05:30", std::nullopt, 0},
      {"2015/06/27", std::nullopt, 0},
      {" 2015-06-27", std::nullopt, 0},
      {"27-06-2015", std::nullopt, 0},
      {"\xd9\xa2\xd9\xa0\xd9\xa1\xd9\xa5-06-27", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const std::optional<IsoText> iso = readIsoText(c.text);
    ASSERT_EQ(iso.has_value(), c.length.has_value()) << c.text;
    if (!iso) continue;
    EXPECT_EQ(iso->length, *c.length) << c.text;
    EXPECT_DOUBLE_EQ(iso->utcMs(8 * kHour), c.ms) << c.text;
  }
}

TEST(ReadIsoText, TellsHowTheTextWasWritten) {
  const IsoText full = *readIsoText("2015-06-27t14:05:30,25-05:30");
  EXPECT_EQ(full.timeMark, 't');
  EXPECT_TRUE(full.hasSeconds);
  EXPECT_EQ(full.fractionMark, ',');
  EXPECT_EQ(full.fractionDigits, 2u);
  EXPECT_EQ(full.zoneMark, '-');
  EXPECT_EQ(full.offsetHours, 5);
  EXPECT_EQ(full.offsetMinutes, 30);
  EXPECT_DOUBLE_EQ(full.offsetMs(0), -5.5 * kHour);

  const IsoText date = *readIsoText("2015-06-27");
  EXPECT_EQ(date.timeMark, 0);
  EXPECT_FALSE(date.hasSeconds);
  EXPECT_EQ(date.zoneMark, 0);
  EXPECT_DOUBLE_EQ(date.offsetMs(8 * kHour), 8 * kHour);
  EXPECT_EQ(readIsoText("2015-06-27T14:05Z")->zoneMark, 'Z');
  EXPECT_DOUBLE_EQ(readIsoText("2015-06-27T14:05Z")->offsetMs(8 * kHour), 0);
}

TEST(FormatIsoMoment, WritesTheWallClockOfTheZone) {
  struct Case {
    double ms, offsetMs;
    const char* text;
  } cases[] = {
      {kMoment, 8 * kHour, "2015-06-27T14:05:30+08:00"},
      {kMoment + 999, 8 * kHour, "2015-06-27T14:05:30+08:00"},
      {kMoment, 0, "2015-06-27T06:05:30+00:00"},
      {kMoment, -5 * kHour, "2015-06-27T01:05:30-05:00"},
      {kMoment, 5.5 * kHour, "2015-06-27T11:35:30+05:30"},
      {1435420800000.0 - 1000, 8 * kHour, "2015-06-27T23:59:59+08:00"},
      {1435420800000.0, 8 * kHour, "2015-06-28T00:00:00+08:00"},
      {1704038400000.0, 8 * kHour, "2024-01-01T00:00:00+08:00"},
      {-8 * kHour - 1000, 8 * kHour, "1969-12-31T23:59:59+08:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::formatIsoMoment(c.ms, c.offsetMs), c.text);
    // What is written reads back as the same whole second.
    EXPECT_DOUBLE_EQ(readIsoText(c.text)->utcMs(0), std::floor(c.ms / 1000) * 1000) << c.text;
  }
}

}  // namespace iso8601_test
