#include "platform/device/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace platform {

double SystemClock::nowMs() const {
  using namespace std::chrono;
  return static_cast<double>(
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

namespace {

std::tm toTm(const CalendarTime& f) {
  std::tm tm{};
  tm.tm_year = f.year - 1900;
  tm.tm_mon = f.month - 1;
  tm.tm_mday = f.day;
  tm.tm_hour = f.hour;
  tm.tm_min = f.minute;
  tm.tm_sec = f.second;
  tm.tm_isdst = -1;
  return tm;
}

CalendarTime fromTm(const std::tm& tm, int millisecond) {
  return CalendarTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                      tm.tm_min,         tm.tm_sec,     millisecond};
}

// Whole seconds and the millisecond remainder, rounding towards minus infinity.
std::time_t splitMs(double ms, int& millisecond) {
  double seconds = std::floor(ms / 1000.0);
  millisecond = static_cast<int>(ms - seconds * 1000.0);
  return static_cast<std::time_t>(seconds);
}

}  // namespace

double localCalendarToMs(const CalendarTime& fields) {
  tzset();
  std::tm tm = toTm(fields);
  std::time_t t = std::mktime(&tm);
  return static_cast<double>(t) * 1000.0 + fields.millisecond;
}

CalendarTime msToLocalCalendar(double ms) {
  tzset();
  int millis = 0;
  std::time_t t = splitMs(ms, millis);
  std::tm tm{};
  localtime_r(&t, &tm);
  return fromTm(tm, millis);
}

double utcCalendarToMs(const CalendarTime& fields) {
  std::tm tm = toTm(fields);
  tm.tm_isdst = 0;
  std::time_t t = timegm(&tm);
  return static_cast<double>(t) * 1000.0 + fields.millisecond;
}

CalendarTime msToUtcCalendar(double ms) {
  int millis = 0;
  std::time_t t = splitMs(ms, millis);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return fromTm(tm, millis);
}

double localZoneOffsetMs(double ms) {
  CalendarTime local = msToLocalCalendar(ms);
  local.millisecond = 0;
  int millis = 0;
  splitMs(ms, millis);
  return utcCalendarToMs(local) - (ms - millis);
}

}  // namespace platform
