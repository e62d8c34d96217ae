// The fares of the day of travel, over the published revisions of the shared data and the
// ones the build copies into the install directory. Every expected figure was read off the
// published CSV (or the built-in mid-2015 table) by hand.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "net/DayFares.h"
#include "platform/device/atomic_file.h"
#include "platform/device/calendar.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"

namespace {

using testing_support::sharedDataDir;

const DayFares& published() {
  static const DayFares fares =
      DayFares::load(sharedDataDir() / "fares", sharedDataDir() / "holidays" / "holidays.csv");
  return fares;
}

// Singapore wall time.
TravelDay at(int year, int month, int day, int hour = 12, int minute = 0) {
  return published().dayAt(platform::singaporeCalendarToMs({year, month, day, hour, minute}));
}

TEST(DayFares, TheRevisionInForceIsTheNewestEffectiveOnOrBeforeTheDay) {
  ASSERT_TRUE(published().problems().empty()) << published().problems().front();
  ASSERT_EQ(published().revisions().size(), 3u);
  struct Case {
    const char* date;
    const char* effective;  // empty: none
  };
  const Case cases[] = {
      {"2015-06-27", ""},           {"2016-12-29", ""},           {"2016-12-30", ""},
      {"2024-12-27", ""},           {"2024-12-28", "2024-12-28"}, {"2025-06-01", "2024-12-28"},
      {"2025-12-27", "2025-12-27"}, {"2026-12-25", "2025-12-27"}, {"2026-12-26", "2026-12-26"},
      {"2027-01-01", "2026-12-26"}, {"2031-05-05", "2026-12-26"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    const FareRevision* revision = published().inForce(c.date);
    EXPECT_EQ(revision ? revision->effective() : std::string(), c.effective);
  }
}

TEST(DayFares, BusRidesTakeTheTablesOfTheirDay) {
  struct Case {
    TravelDay day;
    const char* category;
    double km;
    bool cash;
    std::optional<int> fare;
  };
  const TravelDay y2015 = at(2015, 6, 27), y2016 = at(2016, 12, 29), gap = at(2020, 3, 2),
                  y2025 = at(2025, 6, 1), y2026 = at(2026, 6, 1), y2027 = at(2027, 1, 1);
  const Case cases[] = {
      // The built-in tables to 29 Dec 2016.
      {y2015, "TRUNK", 3.0, false, 79},
      {y2015, "TRUNK", 3.0, true, 140},
      {y2015, "EXPRESS", 3.0, false, 139},
      {y2015, "FEEDER", 30, true, 140},
      {y2015, "CITY_LINK", 3.0, false, std::nullopt},
      {y2016, "TRUNK", 12.3, false, 150},
      // No revision known for the day: nothing, never an older one's fare.
      {gap, "TRUNK", 3.0, false, std::nullopt},
      {gap, "FEEDER", 3.0, false, std::nullopt},
      // 28 Dec 2024: the rail table is the card distance table; no bus cash, no express.
      {y2025, "TRUNK", 3.0, false, 119},
      {y2025, "INDUSTRIAL", 12.3, false, 189},
      {y2025, "TRUNK", 3.0, true, std::nullopt},
      {y2025, "FEEDER", 9.0, false, 119},
      {y2025, "FEEDER", 9.0, true, std::nullopt},
      {y2025, "EXPRESS", 45, false, std::nullopt},
      // 27 Dec 2025: trunk cash and the feeder flat fares are published.
      {y2026, "TRUNK", 7.25, false, 175},
      {y2026, "TRUNK", 7.25, true, 250},
      {y2026, "TRUNK", 7.24, true, 250},
      {y2026, "TRUNK", 3.2, true, 210},
      {y2026, "FEEDER", 9.0, false, 128},
      {y2026, "FEEDER", 9.0, true, 210},
      {y2026, "EXPRESS", 45, false, std::nullopt},
      {y2026, "EXPRESS", 45, true, std::nullopt},
      {y2026, "CITY_LINK", 3.0, false, std::nullopt},
      // 26 Dec 2026: rail tables only.
      {y2027, "TRUNK", 3.0, false, 140},
      {y2027, "TRUNK", 12.3, false, 211},
      {y2027, "TRUNK", 50, false, 270},
      {y2027, "TRUNK", 3.0, true, std::nullopt},
      {y2027, "FEEDER", 9.0, false, 140},
      {y2027, "FEEDER", 9.0, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day.date + " " + c.category + " " + std::to_string(c.km) +
                 (c.cash ? " cash" : " card"));
    EXPECT_EQ(published().busFare(c.day, c.category, c.km, c.cash), c.fare);
  }
}

TEST(DayFares, RailJourneysTakeTheEarlyTableOnWorkingWeekdayMornings) {
  struct Case {
    TravelDay day;
    double km;
    std::optional<int> fare;
  };
  const Case cases[] = {
      // Monday 4 Jan 2027.
      {at(2027, 1, 4, 7, 44), 3.0, 90},
      {at(2027, 1, 4, 0, 0), 12.3, 161},
      {at(2027, 1, 4, 7, 45), 3.0, 140},
      // Saturday 2 Jan 2027, and New Year's Day (a Friday).
      {at(2027, 1, 2, 7, 0), 3.0, 140},
      {at(2027, 1, 1, 7, 0), 3.0, 140},
      // Monday 8 Feb 2027: Chinese New Year observed.
      {at(2027, 2, 8, 7, 0), 7.3, 188},
      {at(2027, 2, 9, 7, 0), 7.3, 138},
      // Monday 2 Jun 2025, under the 28 Dec 2024 tables.
      {at(2025, 6, 2, 7, 0), 7.3, 116},
      {at(2025, 6, 2, 9, 0), 7.3, 166},
      {at(2020, 3, 2, 9, 0), 7.3, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day.date + " " + std::to_string(c.day.minuteOfDay));
    EXPECT_EQ(published().railFare(c.day, c.km, 0), c.fare);
  }
}

TEST(DayFares, TheBuiltInRailFareChargesTheHigherLinesOnTheirDays) {
  EXPECT_EQ(published().railFare(at(2015, 6, 27), 10, 4), 138 + 105 - 90);
  // Later revisions charge every line alike.
  EXPECT_EQ(published().railFare(at(2027, 1, 2), 10, 4), 199);
}

TEST(DayFares, TheSettingsLineNamesTheRevisionInUse) {
  EXPECT_EQ(published().revisionText("2015-06-27"), "Fares as of mid-2015");
  EXPECT_EQ(published().revisionText("2027-01-01"), "Fares as of 26 Dec 2026");
  EXPECT_EQ(published().revisionText("2025-12-27"), "Fares as of 27 Dec 2025");
  EXPECT_EQ(published().revisionText("2021-01-01"), "No fare table known for today");
}

TEST(DayFares, TheBuildInstallsTheRevisionsTheAppReads) {
  const DayFares installed = DayFares::load(testing_support::installDir() / "fares",
                                            testing_support::installDir() / "holidays.csv");
  ASSERT_EQ(installed.revisions().size(), published().revisions().size());
  EXPECT_EQ(installed.busFare(at(2027, 1, 1), "TRUNK", 3.0, false), 140);
  EXPECT_TRUE(installed.dayAt(platform::singaporeCalendarToMs({2027, 1, 1, 7, 0})).publicHoliday);
}

TEST(DayFares, AnUnreadableTableIsLeftOutAndItsDaysShowNoFare) {
  testing_support::TempDir dir;
  const std::string older =
      testing_support::readText(sharedDataDir() / "fares" / "fares_2025-12-27.csv");
  ASSERT_TRUE(platform::writeTextAtomically(dir.path() / "fares_2025-12-27.csv", older).ok());
  ASSERT_TRUE(
      platform::writeTextAtomically(dir.path() / "fares_2026-12-26.csv", "mode,nonsense\n").ok());
  ASSERT_TRUE(platform::writeTextAtomically(dir.path() / "notes.txt", "not a table").ok());
  const DayFares fares = DayFares::load(dir.path(), dir.path() / "none.csv");
  ASSERT_EQ(fares.revisions().size(), 1u);
  ASSERT_EQ(fares.problems().size(), 1u);
  EXPECT_NE(fares.problems()[0].find("2026-12-26"), std::string::npos) << fares.problems()[0];
  EXPECT_EQ(fares.busFare(at(2026, 6, 1), "TRUNK", 3.0, false), 128) << "the readable one";
  // Not the 27 Dec 2025 fare on a day the 26 Dec 2026 revision is in force.
  EXPECT_EQ(fares.busFare(at(2027, 1, 1), "TRUNK", 3.0, false), std::nullopt);
  EXPECT_EQ(fares.revisionText("2027-01-01"), "No fare table known for today");
}

}  // namespace
