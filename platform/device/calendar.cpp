/*
 * Converts between real milliseconds and calendar fields. The UTC pair does the arithmetic, and
 * the Singapore functions shift by a fixed offset around it. The local pair calls tzset() and then
 * mktime or localtime_r, so a change of TZ takes effect at the next call. Divisions round towards
 * minus infinity, which keeps the fields of moments before 1970 in their ranges.
 */
#include "platform/device/calendar.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include <date/date.h>

namespace platform {

namespace {

constexpr double kDayMs = 86'400'000.0;

std::tm toTm(const CalendarTime& f) {
  std::tm tm{};
  tm.tm_year = f.year - 1900;
  tm.tm_mon = f.month - 1;
  tm.tm_mday = f.day;
  tm.tm_hour = f.hour;
  tm.tm_min = f.minute;
  tm.tm_sec = f.second;
  // A negative value makes mktime work out itself whether daylight saving applies at that time.
  tm.tm_isdst = -1;
  return tm;
}

CalendarTime fromTm(const std::tm& tm, int millisecond) {
  return CalendarTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                      tm.tm_min,         tm.tm_sec,     millisecond};
}

// Whole seconds and the millisecond remainder, rounding towards minus infinity.
long long splitMs(double ms, int& millisecond) {
  // For -1 ms the floor gives second -1 and the remainder is -1 + 1000 = 999, where truncation
  // would give second 0 and millisecond -1.
  const double seconds = std::floor(ms / 1000.0);
  millisecond = static_cast<int>(ms - seconds * 1000.0);
  return static_cast<long long>(seconds);
}

// Integer division and remainder rounding towards minus infinity.
long long floorDiv(long long a, long long b) {
  // C++ division truncates towards zero, so one is taken off when there is a remainder and the
  // signs differ: -1 / 12 gives 0, corrected to -1.
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

double utcCalendarToMs(const CalendarTime& f) {
  using namespace std::chrono;
  // Months beyond 1..12 move the year; days beyond the month count on from its first day.
  const long long months = static_cast<long long>(f.month) - 1;
  // Month 13 gives months = 12, hence the next year and month 1; month 0 gives months = -1, hence
  // the year before and month 12.
  const long long year = f.year + floorDiv(months, 12);
  const auto month = static_cast<unsigned>(months - floorDiv(months, 12) * 12 + 1);
  const date::sys_days first =
      date::year_month_day{date::year{static_cast<int>(year)}, date::month{month}, date::day{1}};
  // 31 June is the first of June plus 30 days, which is 1 July.
  const long long days = first.time_since_epoch().count() + f.day - 1;
  const long long seconds = days * 86'400 + f.hour * 3'600LL + f.minute * 60LL + f.second;
  return static_cast<double>(seconds) * 1000.0 + f.millisecond;
}

CalendarTime msToUtcCalendar(double ms) {
  using namespace std::chrono;
  int millis = 0;
  const date::sys_seconds moment{seconds{splitMs(ms, millis)}};
  // Flooring to the day leaves a time of day that is not negative: -1 ms becomes 1969-12-31
  // 23:59:59.999.
  const date::sys_days day = date::floor<date::days>(moment);
  const date::year_month_day ymd{day};
  const date::hh_mm_ss<seconds> time{moment - day};
  return CalendarTime{static_cast<int>(ymd.year()),
                      static_cast<int>(static_cast<unsigned>(ymd.month())),
                      static_cast<int>(static_cast<unsigned>(ymd.day())),
                      static_cast<int>(time.hours().count()),
                      static_cast<int>(time.minutes().count()),
                      static_cast<int>(time.seconds().count()),
                      millis};
}

double localCalendarToMs(const CalendarTime& fields) {
  tzset();
  std::tm tm = toTm(fields);
  // mktime normalises the fields in place, so it gets a copy. std::tm has no milliseconds; they
  // are added to the result.
  std::time_t t = std::mktime(&tm);
  return static_cast<double>(t) * 1000.0 + fields.millisecond;
}

CalendarTime msToLocalCalendar(double ms) {
  // localtime_r, unlike localtime, is not required to read TZ itself.
  tzset();
  int millis = 0;
  const auto t = static_cast<std::time_t>(splitMs(ms, millis));
  std::tm tm{};
  localtime_r(&t, &tm);
  return fromTm(tm, millis);
}

// Reads the local wall clock as if it were UTC and subtracts the real moment, with the
// milliseconds dropped on both sides. In Singapore 1500 ms shows 08:00:01, so 28,801,000 - 1,000 =
// 28,800,000.
double localZoneOffsetMs(double ms) {
  CalendarTime local = msToLocalCalendar(ms);
  local.millisecond = 0;
  int millis = 0;
  splitMs(ms, millis);
  return utcCalendarToMs(local) - (ms - millis);
}

bool isCalendarDate(int year, int month, int day) {
  // The date library keeps a day in one byte: range-check before handing it over.
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < -32767 || year > 32767) return false;
  // ok() knows the month lengths and leap years: 29 February passes for 2016 and fails for 2015.
  return date::year_month_day{date::year{year}, date::month{static_cast<unsigned>(month)},
                              date::day{static_cast<unsigned>(day)}}
      .ok();
}

// The shifted moment's UTC fields are Singapore's wall clock, so moment 0 gives 08:00.
CalendarTime singaporeCalendar(double ms) {
  return msToUtcCalendar(ms + kSingaporeOffsetMs);
}

double singaporeCalendarToMs(const CalendarTime& fields) {
  return utcCalendarToMs(fields) - kSingaporeOffsetMs;
}

int singaporeMinuteOfDay(double ms) {
  const CalendarTime c = singaporeCalendar(ms);
  return c.hour * 60 + c.minute;
}

long long singaporeDayNumber(double ms) {
  // The day changes at 16:00 UTC: 57,600,000 ms plus the offset is exactly 86,400,000, day 1. The
  // floor puts moments before day 0 in day -1, not 0.
  return static_cast<long long>(std::floor((ms + kSingaporeOffsetMs) / kDayMs));
}

}  // namespace platform
