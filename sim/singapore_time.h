#pragma once
// Time as the simulated services see it: Singapore local time (UTC+8 all year, no daylight
// saving), whatever the zone of the machine the simulator runs on.

#include <optional>
#include <string>
#include <string_view>

#include "platform/device/clock.h"

namespace sim {

inline constexpr double kMinuteMs = 60'000.0;
inline constexpr double kHourMs = 60 * kMinuteMs;
inline constexpr double kDayMs = 24 * kHourMs;
inline constexpr double kSingaporeOffsetMs = 8 * kHourMs;

platform::CalendarTime singaporeCalendar(double utcMs);
double singaporeCalendarToMs(const platform::CalendarTime& fields);
// Minutes since Singapore midnight, 0..1439.
int singaporeMinuteOfDay(double utcMs);
// Days since 1970-01-01 counted in Singapore time.
long long singaporeDayNumber(double utcMs);

// "2015-06-27T14:05:30+08:00": the form of the arrival service's estimates.
std::string formatSingaporeIso(double utcMs);
// "Sat, 27 Jun 2015 06:05:30 GMT": the HTTP date of RFC 7231.
std::string formatHttpDate(double utcMs);

// A moment given by a person or a script: milliseconds since the epoch, or ISO 8601 text
// (YYYY-MM-DD, optionally THH:MM[:SS[.fff]] and Z or +HH:MM); a time without a zone is
// Singapore time. nullopt when the text is neither.
std::optional<double> parseMoment(std::string_view text);

}  // namespace sim
