#pragma once
// Calendar fields of moments (milliseconds since the epoch, as reals) in the three zones the
// app meets: UTC, the device's own zone (the process's TZ, so a test can pin it) and
// Singapore's, where the services and the riders are. The civil-date arithmetic is the date
// library's; the device's zone goes through the C library, which reads TZ.

namespace platform {

// Calendar fields of a moment; month 1..12.
struct CalendarTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Fields out of their range roll over into the next larger one, as the C library's timegm
// and mktime do: day 31 of June is 1 July, second 60 the next minute, month 13 next January.
double utcCalendarToMs(const CalendarTime& fields);
CalendarTime msToUtcCalendar(double ms);
double localCalendarToMs(const CalendarTime& fields);
CalendarTime msToLocalCalendar(double ms);
// Local time minus UTC at that moment, in ms (+8 h in Singapore).
double localZoneOffsetMs(double ms);

// Whether the date exists: month 1..12, the day within its month, 29 February in leap years.
bool isCalendarDate(int year, int month, int day);

// Singapore keeps UTC+8 all year, without daylight saving.
inline constexpr double kSingaporeOffsetMs = 8 * 3'600'000.0;

CalendarTime singaporeCalendar(double ms);
double singaporeCalendarToMs(const CalendarTime& fields);
// Minutes since Singapore midnight, 0..1439.
int singaporeMinuteOfDay(double ms);
// Days since 1970-01-01, counted in Singapore time.
long long singaporeDayNumber(double ms);

}  // namespace platform
