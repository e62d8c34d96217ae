#include "platform/net/http_date.h"

#include <gtest/gtest.h>

namespace {

// 2015-06-27T06:05:30Z
constexpr double kMoment = 1435385130000.0;

TEST(HttpDate, ReadsEveryFormHttpAllows) {
  struct Case {
    const char* text;
    std::optional<double> ms;
  };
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
