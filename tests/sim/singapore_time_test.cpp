/*
 * Checks the conversions between milliseconds since 1970 and the texts the simulator reads and
 * writes. Formatting, parsing and the minute and day of the Singapore clock are tried around one
 * moment, kMoment, with edge cases given as offsets from it. The tests run under a New York time
 * zone, so code that used the machine's local time would give wrong results.
 */
#include "sim/singapore_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// 2015-06-27T06:05:30Z
constexpr double kMoment = 1435385130000.0;

// The simulator answers in Singapore time whatever the machine's zone is.
class ForeignZone : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("TZ", "America/New_York", 1);
    // The C library takes up a changed TZ when tzset is called.
    tzset();
  }
};

TEST_F(ForeignZone, FormatsEstimatesAndHttpDates) {
  // The case of 999 ms more expects the same texts: fractions of a second are cut off and not
  // rounded.
  struct Case {
    double ms;
    const char* iso;
    const char* http;
  } cases[] = {
      {kMoment, "2015-06-27T14:05:30+08:00", "Sat, 27 Jun 2015 06:05:30 GMT"},
      {kMoment + 999, "2015-06-27T14:05:30+08:00", "Sat, 27 Jun 2015 06:05:30 GMT"},
      // Singapore's date runs 8 hours ahead of the HTTP date.
      {1435420800000.0, "2015-06-28T00:00:00+08:00", "Sat, 27 Jun 2015 16:00:00 GMT"},
      {0, "1970-01-01T08:00:00+08:00", "Thu, 01 Jan 1970 00:00:00 GMT"},
      {1456704000000.0, "2016-02-29T08:00:00+08:00", "Mon, 29 Feb 2016 00:00:00 GMT"},
      {1704067199000.0, "2024-01-01T07:59:59+08:00", "Sun, 31 Dec 2023 23:59:59 GMT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sim::formatSingaporeIso(c.ms), c.iso);
    EXPECT_EQ(sim::formatHttpDate(c.ms), c.http);
  }
}

TEST_F(ForeignZone, ReadsMoments) {
  // Different offsets name the same instant: 01:05:30 at -05:00 and 11:35:30 at +05:30 are both
  // 06:05:30 GMT. A date alone means midnight in Singapore, 50,730 seconds before kMoment. Digits
  // alone are milliseconds, with blanks around them ignored.
  struct Case {
    const char* text;
    std::optional<double> ms;
  } cases[] = {
      {"2015-06-27T14:05:30+08:00", kMoment},
      {"2015-06-27T06:05:30Z", kMoment},
      {"2015-06-27T14:05:30", kMoment},  // no zone: Singapore time
      {"2015-06-27 14:05:30", kMoment},
      {"2015-06-27T14:05", kMoment - 30'000},
      {"2015-06-27T14:05:30.250+08:00", kMoment + 250},
      {"2015-06-27T01:05:30-05:00", kMoment},
      {"2015-06-27T11:35:30+0530", kMoment},
      {"2015-06-27", kMoment - (14 * 3600 + 5 * 60 + 30) * 1000.0},
      {"1435385130000", kMoment},
      {"  1435385130000\n", kMoment},
      {"", std::nullopt},
      {"tomorrow", std::nullopt},
      {"2015-13-01T00:00:00", std::nullopt},
      {"2015-06-27T25:00:00", std::nullopt},
      {"2015-06-27T14:05:30+08:00 and more", std::nullopt},
      {"12:30", std::nullopt},
  };
  // Comparing optionals keeps a refused text apart from the moment 0, which is a valid result.
  for (const Case& c : cases) EXPECT_EQ(sim::parseMoment(c.text), c.ms) << c.text;
}

TEST_F(ForeignZone, MinuteAndDayOfTheSingaporeClock) {
  // 14:05:30 is minute 845; the seconds are dropped.
  EXPECT_EQ(sim::singaporeMinuteOfDay(kMoment), 14 * 60 + 5);
  // 23:59 in New York is already the next day in Singapore.
  EXPECT_EQ(sim::singaporeDayNumber(1435420800000.0), sim::singaporeDayNumber(kMoment) + 1);
  // 1435420800000 is midnight in Singapore, so one millisecond less still belongs to the 27th.
  EXPECT_EQ(sim::singaporeDayNumber(1435420800000.0 - 1), sim::singaporeDayNumber(kMoment));
}

}  // namespace

namespace {

// The controls take every ISO form and let the calendar roll fields over, where scenarios
// refuse them (tests/platform/automation/iso_time_test.cpp).
TEST_F(ForeignZone, TakesLooseFormsAndRollsDatesOver) {
  // Rolling over has limits: 31 June becomes 1 July and second 60 becomes the next minute, but day
  // 32 and second 61 are refused. Digits past the millisecond are cut, so .98765 gives 987. An
  // offset needs its minutes, so "+08" is refused.
  struct Case {
    const char* text;
    std::optional<double> ms;
  } cases[] = {
      {"2015-06-27t14:05:30z", kMoment + 8 * 3'600'000.0},
      {"2015-06-27T14:05:30,25", kMoment + 250},
      {"2015-06-27T14:05:30.9", kMoment + 900},
      {"2015-06-27T14:05:30.98765", kMoment + 987},
      {"2015-06-27Z", kMoment - (6 * 3600 + 5 * 60 + 30) * 1000.0},
      {"2015-06-31T08:00:00Z", 1435737600000.0},
      {"2015-06-27T14:05:60", kMoment + 30'000},
      {"2015-06-27T14:05:30+15:00", kMoment - 7 * 3'600'000.0},
      {"2015-06-32T08:00:00", std::nullopt},
      {"2015-06-27T14:05:61", std::nullopt},
      {"2015-06-27T", std::nullopt},
      {"2015-06-27T14:05:30+08", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(sim::parseMoment(c.text), c.ms) << c.text;
}

}  // namespace
