#include "platform/automation/iso_time.h"

#include "platform/device/calendar.h"
#include "platform/device/iso8601.h"

namespace platform::automation {

std::optional<double> parseIsoMoment(std::string_view text) {
  const std::optional<IsoText> iso = readIsoText(text);
  // The whole text; a time after 'T' or a space; milliseconds written with three digits.
  if (!iso || iso->length != text.size() || (iso->timeMark != 'T' && iso->timeMark != ' ') ||
      iso->zoneMark == 'z' || iso->fractionMark == ',' ||
      (iso->fractionDigits != 0 && iso->fractionDigits != 3))
    return std::nullopt;
  const CalendarTime& t = iso->fields;
  if (!isCalendarDate(t.year, t.month, t.day) || t.hour > 23 || t.minute > 59 || t.second > 59 ||
      iso->offsetHours > 14 || iso->offsetMinutes > 59)
    return std::nullopt;
  return iso->utcMs(kSingaporeOffsetMs);
}

}  // namespace platform::automation
