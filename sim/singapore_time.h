#pragma once
// Time as the simulated services see it: Singapore local time (UTC+8 all year, no daylight
// saving), whatever the zone of the machine the simulator runs on. The calendar is the
// platform's (platform/device/calendar.h); this adds the simulator's units and the moments
// people and scripts give it.

#include <optional>
#include <string>
#include <string_view>

#include "platform/device/calendar.h"
#include "platform/device/iso8601.h"
#include "platform/net/http_date.h"

namespace sim {

inline constexpr double kMinuteMs = 60'000.0;
inline constexpr double kHourMs = 60 * kMinuteMs;
inline constexpr double kDayMs = 24 * kHourMs;

using platform::formatHttpDate;
using platform::kSingaporeOffsetMs;
using platform::singaporeCalendar;
using platform::singaporeDayNumber;
using platform::singaporeMinuteOfDay;

// "2015-06-27T14:05:30+08:00": the form of the arrival service's estimates.
inline std::string formatSingaporeIso(double utcMs) {
  return platform::formatIsoMoment(utcMs, kSingaporeOffsetMs);
}

// A moment given by a person or a script: milliseconds since the epoch, or ISO 8601 text
// (YYYY-MM-DD, optionally THH:MM[:SS[.fff]] and Z or +HH:MM); a time without a zone is
// Singapore time. nullopt when the text is neither.
std::optional<double> parseMoment(std::string_view text);

}  // namespace sim
