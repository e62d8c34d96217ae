/*
 * Checks the HTTP date parser and formatter against tables of literal dates. Accepted text is
 * compared with milliseconds since 1970 in UTC, refused text must give an empty optional, and what
 * the formatter writes is parsed again to show that the two agree. The table loops stream the
 * row's text or number into the failure message, so a failing row names itself.
 */
#include "platform/net/http_date.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

namespace {

// 2015-06-27T06:05:30Z
constexpr double kMoment = 1435385130000.0;

TEST(HttpDate, ReadsEveryFormHttpAllows) {
  struct Case {
    const char* text;
    std::optional<double> ms;
  };
  // Whitespace around the date is tolerated, but a missing or numeric zone and a misspelt month
  // are refused. So are days the month does not have, such as 31 June, or 29 February in 2015,
  // which is no leap year.
  const Case cases[] = {
      {"Sat, 27 Jun 2015 06:05:30 GMT", kMoment},
      {"  Sat, 27 Jun 2015 06:05:30 GMT\r\n", kMoment},
      {"Saturday, 27-Jun-15 06:05:30 GMT", kMoment},
      {"Sat Jun 27 06:05:30 2015", kMoment},
      {"Sun Nov  6 08:49:37 1994", 784111777000.0},
      {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777000.0},
      {"Thu, 01 Jan 1970 00:00:00 GMT", 0.0},
      {"Tue, 29 Feb 2000 12:00:00 GMT", 951825600000.0},
      {"Sat, 27 Jun 2015 06:05:30 +0800", std::nullopt},
      {"Sat, 27 Jun 2015 06:05:30", std::nullopt},
      {"Sat, 27 Jnu 2015 06:05:30 GMT", std::nullopt},
      {"Sat, 32 Jun 2015 06:05:30 GMT", std::nullopt},
      {"Sat, 31 Jun 2015 06:05:30 GMT", std::nullopt},
      {"Sun, 29 Feb 2015 06:05:30 GMT", std::nullopt},
      {"Sat, 27 Jun 2015 24:05:30 GMT", std::nullopt},
      {"Sat, 27 Jun 2015 06:05:30 GMT trailing", std::nullopt},
      {"2015-06-27T06:05:30Z", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::parseHttpDate(c.text), c.ms) << c.text;
}

}  // namespace

namespace {

// Forms libcurl would take but HTTP does not, and dates libcurl would roll over.
TEST(HttpDate, RefusesWhatIsNotOneOfTheThreeForms) {
  for (const char* text : {
           "Sat, 27 Jun 2015 06:05:30 UTC",
           "Sat, 27 Jun 2015 06:05:30 gmt",
           "Sat, 27 jun 2015 06:05:30 GMT",
           "Sat, 27 Jun 15 06:05:30 GMT",
           "Sat, 27 Jun 2015 06:05 GMT",
           "Sat, 7 Jun 2015 06:05:30 GMT",
           "Sat,27 Jun 2015 06:05:30 GMT",
           "Sat , 27 Jun 2015 06:05:30 GMT",
           "Saturday, 27-Jun-2015 06:05:30 GMT",
           "Saturday, 27 Jun 2015 06:05:30 GMT",
           "Sat, 27-Jun-15 06:05:30 GMT",
           "Sat Jun 27 06:05:30 2015 GMT",
           "Sat Jun 27 06:05:30 15",
           "Sat Jun 31 06:05:30 2015",
           "Thu, 30 Feb 2012 00:00:00 GMT",
           "Sat, 27 Jun 2015 06:05:30 GMT, Sat",
           "27 Jun 2015 06:05:30 GMT",
           "Sat",
           "Sat, 27 Jun 1200 06:05:30 GMT",
       }) {
    EXPECT_FALSE(platform::parseHttpDate(text)) << text;
  }
  // The length is given because a view built from the bare literal would stop at the NUL and hold
  // the valid 29-character date. With 30 the NUL is part of the input and must be refused.
  EXPECT_FALSE(platform::parseHttpDate(std::string_view("Sat, 27 Jun 2015 06:05:30 GMT\0", 30)));
}

TEST(HttpDate, TakesRunsOfSpacesAndTheDayEitherWayInTheCLibraryForm) {
  constexpr double kMoment = 1435385130000.0;
  // The last text shows that the weekday name is not checked against the date, nor even against
  // the list of real names.
  for (const char* text : {"Sat,  27  Jun  2015  06:05:30  GMT", "Sat  Jun 27  06:05:30  2015",
                           "Xyz, 27 Jun 2015 06:05:30 GMT"}) {
    EXPECT_EQ(platform::parseHttpDate(text), kMoment) << text;
  }
  // This form takes a one-digit day after a single space, while the comma form above refuses "7
  // Jun".
  EXPECT_EQ(platform::parseHttpDate("Sat Jun 06 06:05:30 2015"),
            platform::parseHttpDate("Sat Jun 6 06:05:30 2015"));
}

// The century of a two-digit year.
TEST(HttpDate, ReadsTwoDigitYearsNearTheirCentury) {
  // The rows pin where the century changes: 71 and 99 are read as 1971 and 1999, 00 as 2000 and 69
  // as 2069.
  struct Case {
    const char* text;
    double ms;
  } cases[] = {
      {"Friday, 01-Jan-71 00:00:00 GMT", 31536000000.0},
      {"Friday, 31-Dec-99 23:59:59 GMT", 946684799000.0},
      {"Saturday, 01-Jan-00 00:00:00 GMT", 946684800000.0},
      {"Tuesday, 31-Dec-69 00:00:00 GMT", 3155673600000.0},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::parseHttpDate(c.text), c.ms) << c.text;
}

TEST(HttpDate, WritesThePreferredFormThatReadsBack) {
  struct Case {
    double ms;
    const char* text;
  } cases[] = {
      {1435385130000.0, "Sat, 27 Jun 2015 06:05:30 GMT"},
      {1435385130999.0, "Sat, 27 Jun 2015 06:05:30 GMT"},
      {0, "Thu, 01 Jan 1970 00:00:00 GMT"},
      {951825600000.0, "Tue, 29 Feb 2000 12:00:00 GMT"},
      {1704067199000.0, "Sun, 31 Dec 2023 23:59:59 GMT"},
      {1704067200000.0, "Mon, 01 Jan 2024 00:00:00 GMT"},
      {4107542400000.0, "Mon, 01 Mar 2100 00:00:00 GMT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::formatHttpDate(c.ms), c.text) << c.ms;
    // The text carries whole seconds only, so 1435385130999 is expected back as 1435385130000.
    EXPECT_EQ(platform::parseHttpDate(c.text), std::floor(c.ms / 1000) * 1000) << c.text;
  }
}

}  // namespace
