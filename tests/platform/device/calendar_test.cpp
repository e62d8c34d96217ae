/*
 * Converts between milliseconds since the epoch and calendar fields in three settings: the process
 * zone, UTC and Singapore time. Most cases are tables, where a moment is turned into fields,
 * compared, and turned back into the same moment. The process zone is global state, so tests that
 * depend on it hold a ZoneGuard while they convert. Fields, its comparison operator and text()
 * serve the tables: expected rows stay short, and a mismatch prints a readable date.
 */
#include "platform/device/calendar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace calendar_test {

// Switches the TZ variable of the whole process for the guard's lifetime. Guards must end in
// reverse order of creation, since each puts back what it found.
class ZoneGuard {
public:
  explicit ZoneGuard(const char* zone) {
    // The old value is copied before setenv, which may invalidate the pointer getenv returned. The
    // comma keeps both assignments under the if.
    if (const char* old = std::getenv("TZ")) saved_ = old, had_ = true;
    setenv("TZ", zone, 1);
    // The C library rereads TZ here; without the call, localtime_r need not notice the change.
    tzset();
  }
  ~ZoneGuard() {
    // An unset TZ and an empty one mean different things, so a variable that was absent is removed
    // again and not set to "".
    if (had_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

private:
  std::string saved_;
  bool had_ = false;
};

// 2015-06-27T06:05:30Z
constexpr double kMoment = 1435385130000.0;

TEST(DeviceZone, FollowsTheProcessZone) {
  struct Case {
    const char* zone;
    double offsetHours;
    int localHour;
  };
  for (const Case& c :
       {Case{"Asia/Singapore", 8, 14}, Case{"UTC", 0, 6}, Case{"America/New_York", -4, 2}}) {
    // The guard lives for one round, so the next case starts from the original zone. New York is
    // on summer time at this moment: 06:05 UTC less 4 hours is 02:05, an offset of -14,400,000 ms.
    ZoneGuard guard(c.zone);
    EXPECT_DOUBLE_EQ(platform::localZoneOffsetMs(kMoment), c.offsetHours * 3600000.0) << c.zone;
    platform::CalendarTime local = platform::msToLocalCalendar(kMoment);
    EXPECT_EQ(local.hour, c.localHour) << c.zone;
    EXPECT_DOUBLE_EQ(platform::localCalendarToMs(local), kMoment) << c.zone;
  }
}

TEST(DeviceZone, UtcFieldsRoundTripWithMilliseconds) {
  platform::CalendarTime utc = platform::msToUtcCalendar(kMoment + 250);
  EXPECT_EQ(utc.year, 2015);
  EXPECT_EQ(utc.month, 6);
  EXPECT_EQ(utc.day, 27);
  EXPECT_EQ(utc.hour, 6);
  EXPECT_EQ(utc.minute, 5);
  EXPECT_EQ(utc.second, 30);
  EXPECT_EQ(utc.millisecond, 250);
  EXPECT_DOUBLE_EQ(platform::utcCalendarToMs(utc), kMoment + 250);
}

struct Fields {
  int year, month, day, hour, minute, second, millisecond;
};

// Compares all seven fields, milliseconds included, so a row must spell out the full moment.
bool operator==(const platform::CalendarTime& t, const Fields& f) {
  return t.year == f.year && t.month == f.month && t.day == f.day && t.hour == f.hour &&
         t.minute == f.minute && t.second == f.second && t.millisecond == f.millisecond;
}

std::string text(const platform::CalendarTime& t) {
  char out[64];
  // In-range fields with a four-digit year take 23 characters, and snprintf cuts anything longer
  // at the buffer's end.
  std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day,
                t.hour, t.minute, t.second, t.millisecond);
  return out;
}

// Leap days, year ends and the epoch's edges, both ways.
TEST(UtcCalendar, FieldsOfMoments) {
  struct Case {
    double ms;
    Fields utc;
  } cases[] = {
      {0, {1970, 1, 1, 0, 0, 0, 0}},
      {-1, {1969, 12, 31, 23, 59, 59, 999}},
      {-1000, {1969, 12, 31, 23, 59, 59, 0}},
      {951782400000.0, {2000, 2, 29, 0, 0, 0, 0}},  // divisible by 400: a leap year
      {1456704000000.0 - 1, {2016, 2, 28, 23, 59, 59, 999}},
      {1456704000000.0, {2016, 2, 29, 0, 0, 0, 0}},
      {4107542400000.0 - 1, {2100, 2, 28, 23, 59, 59, 999}},  // divisible by 100: none
      {4107542400000.0, {2100, 3, 1, 0, 0, 0, 0}},
      {1704067199000.0 + 999, {2023, 12, 31, 23, 59, 59, 999}},
      {1704067200000.0, {2024, 1, 1, 0, 0, 0, 0}},
  };
  // Moments before the epoch need rounding down and not toward zero: -1 ms is 23:59:59.999 on 31
  // December 1969, not a moment in 1970.
  for (const Case& c : cases) {
    const platform::CalendarTime fields = platform::msToUtcCalendar(c.ms);
    EXPECT_TRUE(fields == c.utc) << c.ms << " gave " << text(fields);
    EXPECT_DOUBLE_EQ(platform::utcCalendarToMs(fields), c.ms) << text(fields);
  }
}

TEST(UtcCalendar, FieldsOutOfRangeRollOver) {
  struct Case {
    platform::CalendarTime written, meant;
  } cases[] = {
      {{2015, 6, 31, 8, 0, 0, 0}, {2015, 7, 1, 8, 0, 0, 0}},
      {{2015, 2, 29, 8, 0, 0, 0}, {2015, 3, 1, 8, 0, 0, 0}},
      {{2015, 6, 27, 23, 59, 60, 0}, {2015, 6, 28, 0, 0, 0, 0}},
      {{2015, 13, 1, 0, 0, 0, 0}, {2016, 1, 1, 0, 0, 0, 0}},
      {{2015, 0, 1, 0, 0, 0, 0}, {2014, 12, 1, 0, 0, 0, 0}},
      {{2016, 3, 0, 0, 0, 0, 0}, {2016, 2, 29, 0, 0, 0, 0}},
      {{2015, 25, 1, 0, 0, 0, 0}, {2017, 1, 1, 0, 0, 0, 0}},
  };
  // Overflow carries into the next larger field and underflow borrows from it. Month 25 of 2015 is
  // 24 months after January 2015, so January 2017; day 0 of March 2016 is the last day of
  // February, the 29th.
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(platform::utcCalendarToMs(c.written), platform::utcCalendarToMs(c.meant))
        << text(c.written);
    // The C library's reading of the same fields, as a second opinion.
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so June 2015 becomes 115 and 5.
    tm.tm_year = c.written.year - 1900;
    tm.tm_mon = c.written.month - 1;
    tm.tm_mday = c.written.day;
    tm.tm_hour = c.written.hour;
    tm.tm_min = c.written.minute;
    tm.tm_sec = c.written.second;
    // timegm reads the fields as UTC and normalizes those out of range. It returns whole seconds,
    // which loses nothing here because all written rows have zero milliseconds.
    EXPECT_DOUBLE_EQ(platform::utcCalendarToMs(c.written), static_cast<double>(timegm(&tm)) * 1000)
        << text(c.written);
  }
}

TEST(CalendarDate, ExistsOnlyWithinItsMonth) {
  struct Case {
    int year, month, day;
    bool exists;
  } cases[] = {
      {2016, 2, 29, true},  {2015, 2, 29, false}, {2000, 2, 29, true},   {1900, 2, 29, false},
      {2100, 2, 29, false}, {2015, 2, 28, true},  {2015, 6, 30, true},   {2015, 6, 31, false},
      {2015, 12, 31, true}, {2015, 1, 31, true},  {2015, 1, 32, false},  {2015, 13, 1, false},
      {2015, 0, 10, false}, {2015, 1, 0, false},  {2015, 1, 257, false}, {2015, -1, 1, false},
  };
  // Day 257 is in the table because it would turn into 1, a valid day, if the value were narrowed
  // to eight bits before the check.
  for (const Case& c : cases) {
    EXPECT_EQ(platform::isCalendarDate(c.year, c.month, c.day), c.exists)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

// Singapore's day starts at 16:00 UTC, whatever the machine's zone.
TEST(SingaporeCalendar, TurnsTheDayAtSixteenUtc) {
  // A zone far from Singapore makes a conversion that leans on the process zone give wrong fields
  // in the rows below.
  ZoneGuard zone("America/New_York");
  struct Case {
    double ms;
    Fields singapore;
    int minuteOfDay;
  } cases[] = {
      {1435420800000.0 - 1, {2015, 6, 27, 23, 59, 59, 999}, 1439},
      {1435420800000.0, {2015, 6, 28, 0, 0, 0, 0}, 0},
      {1435385130000.0, {2015, 6, 27, 14, 5, 30, 0}, 14 * 60 + 5},
      {1704038400000.0 - 1, {2023, 12, 31, 23, 59, 59, 999}, 1439},
      {1704038400000.0, {2024, 1, 1, 0, 0, 0, 0}, 0},
      {1456675200000.0, {2016, 2, 29, 0, 0, 0, 0}, 0},
      {-8 * 3'600'000.0, {1970, 1, 1, 0, 0, 0, 0}, 0},
      {-8 * 3'600'000.0 - 60'000, {1969, 12, 31, 23, 59, 0, 0}, 1439},
  };
  // The rows assume a fixed offset of eight hours, even for 1969 and 1970, when Singapore's legal
  // time was UTC+7:30. Looking the zone up in the system's time zone data would therefore fail the
  // last two rows.
  for (const Case& c : cases) {
    const platform::CalendarTime fields = platform::singaporeCalendar(c.ms);
    EXPECT_TRUE(fields == c.singapore) << c.ms << " gave " << text(fields);
    EXPECT_DOUBLE_EQ(platform::singaporeCalendarToMs(fields), c.ms) << c.ms;
    EXPECT_EQ(platform::singaporeMinuteOfDay(c.ms), c.minuteOfDay) << c.ms;
  }
  // The two moments are 1 ms apart but lie on either side of Singapore's midnight, so their day
  // numbers differ by one.
  EXPECT_EQ(platform::singaporeDayNumber(1435420800000.0),
            platform::singaporeDayNumber(1435420800000.0 - 1) + 1);
  // Day 0 begins at Singapore's midnight of 1 January 1970, which is -28,800,000 ms. One
  // millisecond earlier must give -1, so the division has to round down; cutting toward zero would
  // give day 0 twice the length.
  EXPECT_EQ(platform::singaporeDayNumber(-8 * 3'600'000.0), 0);
  EXPECT_EQ(platform::singaporeDayNumber(-8 * 3'600'000.0 - 1), -1);
}

}  // namespace calendar_test
