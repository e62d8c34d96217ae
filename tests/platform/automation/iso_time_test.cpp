#include "platform/automation/iso_time.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// 2015-06-27T00:05:00Z
constexpr double kUtc = 1435363500000.0;

// Scenarios take the strict forms: a time after 'T' or a space, milliseconds in three digits,
// dates that exist, clock fields and offsets within their range. The simulator's controls
// take more (tests/sim/singapore_time_test.cpp); these are the texts where the two differ.
TEST(IsoMoment, TakesOnlyTheScenarioForms) {
  struct Case {
    const char* text;
    std::optional<double> ms;
  } cases[] = {
      {"2015-06-27T08:05:00.250+08:00", kUtc + 250},
      {"2015-06-27T00:05:00Z", kUtc},
      {"2015-06-27T13:05:00+13:00", kUtc},
      {"2015-06-27T14:05:00+14:00", kUtc},
      {"2016-02-29T08:00:00", 1456704000000.0},
      {"2015-12-31T23:59:59Z", 1451606399000.0},
      {"2015-06-27", std::nullopt},
      {"2015-06-27Z", std::nullopt},
      {"2015-06-27t08:05:00", std::nullopt},
      {"2015-06-27T00:05:00z", std::nullopt},
      {"2015-06-27T08:05:00,250", std::nullopt},
      {"2015-06-27T08:05:00.25", std::nullopt},
      {"2015-06-27T08:05:00.2500", std::nullopt},
      {"2015-06-31T08:00:00", std::nullopt},
      {"2015-02-29T08:00:00", std::nullopt},
      {"2015-06-27T08:05:60", std::nullopt},
      {"2015-06-27T24:00:00", std::nullopt},
      {"2015-06-27T15:05:00+15:00", std::nullopt},
      {"2015-06-27T08:05:00+08:60", std::nullopt},
      {"2015-06-27T08:05:00+08", std::nullopt},
      {" 2015-06-27T08:05:00", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::automation::parseIsoMoment(c.text), c.ms) << c.text;
}

}  // namespace
