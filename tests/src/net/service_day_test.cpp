/*
 * Checks how a moment becomes a service day, and what that day says about a stop's first and last
 * buses. ServiceDay::at turns milliseconds and a holiday list into a date, a day type and a
 * minute; the two text methods then compare that minute with the hours of a row for that day type.
 * Minutes run on past 1440 after midnight, so a night's last bus stays on the day it belongs to.
 * The tables sit on the edges of each rule, where an off-by-one would show.
 */
#include "net/ServiceDay.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "platform/device/calendar.h"
#include "tests/src/net/zone_guard.h"

namespace {

using nlohmann::json;
using DayType = ServiceDay::DayType;

// Reads the fields as Singapore time whatever the process's zone is, so the same cases hold under
// every ZoneGuard below.
double singapore(int year, int month, int day, int hour, int minute) {
  return platform::singaporeCalendarToMs({year, month, day, hour, minute, 0, 0});
}

// Also decides which years count as known: with only 2024 dates here, Christmas 2020 is treated as
// an ordinary Friday.
const std::set<std::string> kHolidays = {"2024-12-25", "2024-12-26"};

TEST(ServiceDayAt, TakesTheSingaporeDateAndLeavesTheSmallHoursToTheDayBefore) {
  struct Case {
    const char* name;
    double at;
    const char* date;
    DayType type;
    int minute;
  };
  // The day type follows the service date, not the calendar date. 02:59 on Monday the 23rd belongs
  // to Sunday the 22nd, at minute 1440 + 179 = 1619; one minute later the new day starts at 180.
  // Likewise 01:00 on 27 December takes the 26th, a holiday, and so Sunday hours.
  const Case cases[] = {
      {"thursday morning", singapore(2024, 9, 19, 4, 30), "2024-09-19", DayType::WEEKDAY, 270},
      {"saturday night", singapore(2024, 9, 21, 23, 50), "2024-09-21", DayType::SATURDAY, 1430},
      {"sunday noon", singapore(2024, 9, 22, 12, 0), "2024-09-22", DayType::SUNDAY, 720},
      // 00:30 on Saturday is still Friday's service day, half an hour past its midnight.
      {"friday's night", singapore(2024, 9, 21, 0, 30), "2024-09-20", DayType::WEEKDAY, 1470},
      {"02:59 still before", singapore(2024, 9, 23, 2, 59), "2024-09-22", DayType::SUNDAY, 1619},
      {"03:00 starts the day", singapore(2024, 9, 23, 3, 0), "2024-09-23", DayType::WEEKDAY, 180},
      {"a holiday on a wednesday", singapore(2024, 12, 25, 9, 0), "2024-12-25", DayType::SUNDAY,
       540},
      {"the night after a holiday", singapore(2024, 12, 27, 1, 0), "2024-12-26", DayType::SUNDAY,
       1500},
      // 2020 is not in the list: Christmas falls back to weekday rules.
      {"a year not known", singapore(2020, 12, 25, 9, 0), "2020-12-25", DayType::WEEKDAY, 540},
  };
  // The device's own zone must not matter.
  for (const char* zone : {"Asia/Singapore", "America/New_York"}) {
    // New York is 12 hours behind in September: 04:30 on the 19th in Singapore is still 16:30 on
    // the 18th there, so use of the local date would fail.
    net_test::ZoneGuard guard(zone);
    for (const Case& c : cases) {
      const ServiceDay day = ServiceDay::at(c.at, kHolidays);
      EXPECT_EQ(day.date, c.date) << c.name << " in " << zone;
      EXPECT_EQ(day.type, c.type) << c.name << " in " << zone;
      EXPECT_EQ(day.minute, c.minute) << c.name << " in " << zone;
    }
  }
}

// Weekdays 05:32 to 00:03 (1443), Saturdays 06:00 to 23:41, no Sunday service.
const json kHours = {{"SH_WD_FIRST", 332},  {"SH_WD_LAST", 1443},      {"SH_SAT_FIRST", 360},
                     {"SH_SAT_LAST", 1421}, {"SH_SUN_FIRST", nullptr}, {"SH_SUN_LAST", nullptr}};

TEST(ServiceDayTexts, SayWhatTheHoursMeanWhenNoBusIsEstimated) {
  struct Case {
    const char* name;
    double at;
    std::optional<std::string> withoutEstimate;
    std::optional<std::string> lastBusSoon;
  };
  // The last weekday bus is at 1443, shown as 00:03 (1443 - 1440 = 3). Its notice starts at 23:33,
  // minute 1413, and still stands at 1443 itself; at 1444 the bus has left. The first bus's own
  // minute already counts as in service.
  const Case cases[] = {
      {"before the first bus", singapore(2024, 9, 19, 4, 30), "First bus 05:32", std::nullopt},
      {"at the first bus", singapore(2024, 9, 19, 5, 32), std::nullopt, std::nullopt},
      {"in service", singapore(2024, 9, 19, 12, 0), std::nullopt, std::nullopt},
      {"31 minutes before the last", singapore(2024, 9, 19, 23, 32), std::nullopt, std::nullopt},
      {"30 minutes before the last", singapore(2024, 9, 19, 23, 33), std::nullopt,
       "Last bus 00:03"},
      {"at the last bus", singapore(2024, 9, 20, 0, 3), std::nullopt, "Last bus 00:03"},
      {"after the last, past midnight", singapore(2024, 9, 20, 0, 4), "Last bus left 00:03",
       std::nullopt},
      {"saturday after the last", singapore(2024, 9, 21, 23, 50), "Last bus left 23:41",
       std::nullopt},
      {"sunday", singapore(2024, 9, 22, 12, 0), "No service today", std::nullopt},
      {"a holiday runs on sunday hours", singapore(2024, 12, 25, 12, 0), "No service today",
       std::nullopt},
  };
  for (const Case& c : cases) {
    const ServiceDay day = ServiceDay::at(c.at, kHolidays);
    EXPECT_EQ(day.withoutEstimate(kHours), c.withoutEstimate) << c.name;
    EXPECT_EQ(day.lastBusSoon(kHours), c.lastBusSoon) << c.name;
  }
  // Without a row nothing is known, and nothing is said.
  const ServiceDay day = ServiceDay::at(singapore(2024, 9, 22, 12, 0), kHolidays);
  // A null row differs from a row whose hours are null: at this same Sunday noon, kHours gives "No
  // service today".
  EXPECT_EQ(day.withoutEstimate(json()), std::nullopt);
  EXPECT_EQ(day.lastBusSoon(json()), std::nullopt);
}

TEST(ServiceDayKnownYears, JoinsRunsOfYears) {
  EXPECT_EQ(ServiceDay::knownYears({}), "none");
  EXPECT_EQ(ServiceDay::knownYears({"2024-01-01"}), "2024");
  // Two dates of 2015 count as one year, and the gap from 2017 to 2022 splits the runs.
  EXPECT_EQ(ServiceDay::knownYears({"2015-01-01", "2015-02-19", "2016-01-01", "2023-01-01",
                                    "2024-01-01", "2025-01-01", "2026-01-01", "2027-12-25"}),
            "2015-2016, 2023-2027");
}

}  // namespace
