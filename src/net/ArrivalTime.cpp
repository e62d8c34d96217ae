/*
 * Reads the service's clock texts and does the arithmetic that turns stored estimates into minutes
 * left, with NaN standing for a missing value until the end.
 */
#include "net/ArrivalTime.h"

#include <cmath>
#include <limits>

#include "platform/device/calendar.h"
#include "platform/device/iso8601.h"
#include "utils/NumberLimits.h"

namespace {

using number_limits::kNaN;

}  // namespace

std::optional<double> ArrivalTime::parseDate(std::optional<std::string_view> str) {
  if (!str) return std::nullopt;
  std::string_view text = *str;
  // The pattern may start anywhere in the text, so each position is tried. The first full match
  // decides: if its fields are out of range, the search ends there.
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Only "YYYY-MM-DDTHH:MM:SS" counts; what follows the seconds is not read.
    std::optional<platform::IsoText> iso = platform::readIsoText(text.substr(at));
    if (!iso || iso->timeMark != 'T' || !iso->hasSeconds) continue;
    platform::CalendarTime fields = iso->fields;
    fields.millisecond = 0;
    // The C library would roll "month 13" into the next year; such a text holds no time.
    if (fields.month < 1 || fields.month > 12 || fields.day < 1 || fields.day > 31 ||
        fields.hour > 23 || fields.minute > 59 || fields.second > 60)
      return std::nullopt;
    return platform::localCalendarToMs(fields);
  }
  return std::nullopt;
}

// On a device set to UTC, the instant 06:05:30 is 14:05:30 in Singapore and comes out as 14:05:30
// UTC, 8 hours ahead.
double ArrivalTime::fromInstant(double epochMs) {
  return platform::localCalendarToMs(platform::singaporeCalendar(epochMs));
}

double ArrivalTime::minuteStamp(double ms) {
  return std::floor(ms / MINUTE_MS) * MINUTE_MS;
}

double ArrivalTime::estimateValue(const records::ArrivingBus& bus) {
  return bus.EstimatedArrival.value_or(kNaN);
}

// An estimate 300,000 ms after ServerTime, asked for 60,000 ms after TimeStamp, gives (300,000 -
// 60,000) / 60,000 = 4 minutes. `nowMs` must come from the same clock as TimeStamp, so that a
// wrong device clock cancels out.
double ArrivalTime::minutesToArrival(const records::ServiceArrival& record,
                                     const records::ArrivingBus& bus, double nowMs) {
  const double serverTime = record.ServerTime.value_or(kNaN);
  const double timeStamp = record.TimeStamp.value_or(kNaN);
  return (estimateValue(bus) - serverTime - (nowMs - timeStamp)) / MINUTE_MS;
}
