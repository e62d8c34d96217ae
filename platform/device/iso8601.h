#pragma once
// ISO 8601 text of moments: "2015-06-27", "2015-06-27T14:05", "2015-06-27T14:05:30.250+08:00".
// One reader for every caller; each caller says which of the forms it takes, since the
// service's estimates, the scenarios and the simulator's controls do not take the same ones.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/device/calendar.h"

namespace platform {

// What an ISO 8601 text holds, as written: the fields are not checked against the calendar.
struct IsoText {
  CalendarTime fields;      // millisecond from the first three digits of the fraction
  std::size_t length = 0;   // characters read
  char timeMark = 0;        // 'T', 't' or ' ' before the time; 0 for a date alone
  bool hasSeconds = false;  // ":SS" written
  char fractionMark = 0;    // '.' or ',' before a fraction of the second; 0 for none
  std::size_t fractionDigits = 0;
  char zoneMark = 0;                       // 'Z', 'z', '+' or '-'; 0 for no zone
  int offsetHours = 0, offsetMinutes = 0;  // of a '+' or '-' zone, as written

  // The zone's offset east of UTC, or `unzonedOffsetMs` for a text without a zone.
  double offsetMs(double unzonedOffsetMs) const;
  // The moment in ms since the epoch; fields out of range roll over (see utcCalendarToMs).
  double utcMs(double unzonedOffsetMs) const {
    return utcCalendarToMs(fields) - offsetMs(unzonedOffsetMs);
  }
};

// Reads the longest ISO 8601 moment at the start of `text`: a date YYYY-MM-DD; then, after
// 'T', 't' or a space, HH:MM with optional :SS and a fraction after '.' or ','; then a zone
// "Z", "z", "+HH:MM" or "+HHMM" (or '-'). Each part is read whole or not at all, digits are
// ASCII. nullopt when no date stands at the start.
std::optional<IsoText> readIsoText(std::string_view text);

// "2015-06-27T14:05:30+08:00": the moment `ms` on the wall clock of the zone `offsetMs` east
// of UTC, whole seconds, with that zone's designator.
std::string formatIsoMoment(double ms, double offsetMs);

}  // namespace platform
