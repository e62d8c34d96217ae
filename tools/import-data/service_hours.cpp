/*
 * Reads bus hours and holiday dates from source records. readServiceHours passes each of a route
 * record's six fields through readServiceTime and stores them together, while buildHolidays
 * checks, deduplicates and sorts the holiday rows. Bad text comes back as an error that names the
 * record.
 */
#include "tools/import-data/service_hours.h"

#include <algorithm>
#include <set>

#include "tools/import-data/field_reader.h"

namespace import_data {
namespace {

bool isDate(std::string_view text) {
  // The length is tested first, so the fixed positions read below exist.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!isDigit(text[i])) return false;
  }
  const int month = (text[5] - '0') * 10 + (text[6] - '0');
  const int day = (text[8] - '0') * 10 + (text[9] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

}  // namespace

ServiceTime readServiceTime(std::string_view text) {
  if (text == "-") return {};
  const bool digits = text.size() == 4 && std::all_of(text.begin(), text.end(), isDigit);
  // Digits are picked out only when the form is right; shorter text would be read past its end.
  const int hours = digits ? (text[0] - '0') * 10 + (text[1] - '0') : 0;
  const int minutes = digits ? (text[2] - '0') * 10 + (text[3] - '0') : 0;
  if (!digits || minutes > 59 || hours > 24 || (hours == 24 && minutes != 0)) {
    return {std::nullopt,
            "is neither \"-\" nor HHMM from 0000 to 2400 (\"" + std::string(text) + "\")"};
  }
  int stored = hours * 60 + minutes;
  // "0259" is 179 and becomes 1619, while "0300" stays 180, so stored times run from 180 to 1619.
  // "2400" is already 1440 and isn't shifted again.
  if (stored < kServiceDayStartMinute) stored += 24 * 60;
  return {stored, std::nullopt};
}

std::optional<ImportError> readServiceHours(const SourceRecord& record, BusRouteRow& row) {
  const bool any = std::any_of(kServiceHourFields.begin(), kServiceHourFields.end(),
                               [&](const char* name) { return record.fields.contains(name); });
  // The row's hours stay unset here, which differs from six fields of "-": those give hours that
  // are present but hold no times.
  if (!any) return std::nullopt;
  FieldReader fields(record);
  std::array<std::optional<int>, 6> hours;
  for (std::size_t i = 0; i < kServiceHourFields.size(); ++i) {
    const std::string text = fields.optionalText(kServiceHourFields[i]);
    if (fields.error()) return fields.error();
    ServiceTime time = readServiceTime(text.empty() ? "-" : text);
    if (time.error) {
      return ImportError{record.where + ": field \"" + kServiceHourFields[i] + "\" " + *time.error};
    }
    hours[i] = time.minutes;
  }
  // Set only after all six fields have been read, so a failed record leaves no partial hours in
  // the row.
  row.hours = hours;
  return std::nullopt;
}

std::optional<ImportError> buildHolidays(const Dataset& holidays, Tables& out,
                                         ImportReport& report) {
  std::set<std::string> seen;
  for (const SourceRecord& record : holidays.records) {
    FieldReader fields(record);
    HolidayRow row{fields.text("date"), fields.optionalText("name")};
    if (fields.error()) return fields.error();
    if (!isDate(row.date)) {
      return ImportError{record.where + ": field \"date\" is not YYYY-MM-DD (\"" + row.date +
                         "\")"};
    }
    // The insert both tests and records the date; a later record with the same date is dropped
    // even if its name differs.
    if (!seen.insert(row.date).second) {
      report.drop("HOLIDAYS", "holiday dates given before (first kept)", record.where);
      continue;
    }
    out.holidays.push_back(std::move(row));
  }
  std::sort(out.holidays.begin(), out.holidays.end(),
            [](const HolidayRow& a, const HolidayRow& b) { return a.date < b.date; });
  return std::nullopt;
}

}  // namespace import_data
