/*
 * Places a moment in its service day and words what a row of bus hours says about it. at() fixes
 * the date, day type and minute together; spanOf() uses the type to pick the columns, and the two
 * message methods compare the minute with that span. Both sides count on past 1440 after midnight,
 * so plain comparisons work across it.
 */
#include "net/ServiceDay.h"

#include <cstdio>

#include "platform/device/calendar.h"

using nlohmann::json;

namespace {

constexpr double kDayMs = 86'400'000.0;

std::string dateText(const platform::CalendarTime& day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
  return text;
}

// A missing column, a null and a value that is not an integer all give none.
std::optional<int> minuteOf(const json& hours, const char* column) {
  auto it = hours.find(column);
  if (it == hours.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<int>();
}

}  // namespace

ServiceDay ServiceDay::at(double epochMs, const std::set<std::string>& holidays) {
  ServiceDay day;
  day.minute = platform::singaporeMinuteOfDay(epochMs);
  double dayMs = epochMs;
  // 01:30 on a Sunday is minute 90: it becomes 1530, and the date and weekday below are taken from
  // Saturday.
  if (day.minute < DAY_START_MINUTE) {
    day.minute += 24 * 60;
    dayMs -= kDayMs;
  }
  const platform::CalendarTime fields = platform::singaporeCalendar(dayMs);
  day.date = dateText(fields);
  // 1970-01-01 was a Thursday: day number 0 is weekday 4 (Sunday 0).
  const long long weekday = ((platform::singaporeDayNumber(dayMs) + 4) % 7 + 7) % 7;
  // The holiday is looked up by the service day's date, so its hours last until 03:00 the next
  // morning. It also overrides a Saturday.
  if (weekday == 0 || holidays.contains(day.date)) {
    day.type = DayType::SUNDAY;
  } else if (weekday == 6) {
    day.type = DayType::SATURDAY;
  }
  return day;
}

ServiceDay::Span ServiceDay::spanOf(const json& hours) const {
  if (!hours.is_object()) return {};
  switch (type) {
    case DayType::SATURDAY:
      return {minuteOf(hours, "SH_SAT_FIRST"), minuteOf(hours, "SH_SAT_LAST")};
    case DayType::SUNDAY:
      return {minuteOf(hours, "SH_SUN_FIRST"), minuteOf(hours, "SH_SUN_LAST")};
    case DayType::WEEKDAY:
      break;
  }
  return {minuteOf(hours, "SH_WD_FIRST"), minuteOf(hours, "SH_WD_LAST")};
}

std::optional<std::string> ServiceDay::withoutEstimate(const json& hours) const {
  // Without this check the empty span of a value that is not a row would read as "No service
  // today".
  if (!hours.is_object()) return std::nullopt;
  const Span span = spanOf(hours);
  if (!span.first || !span.last) return "No service today";
  if (minute < *span.first) return "First bus " + clockText(*span.first);
  if (minute > *span.last) return "Last bus left " + clockText(*span.last);
  return std::nullopt;
}

std::optional<std::string> ServiceDay::lastBusSoon(const json& hours) const {
  const Span span = spanOf(hours);
  // For a last bus at 1421 (23:41) the notice shows from minute 1391 (23:11) up to and including
  // 1421.
  if (!span.last || minute > *span.last || *span.last - minute > LAST_BUS_NOTICE_MINUTES)
    return std::nullopt;
  return "Last bus " + clockText(*span.last);
}

std::string ServiceDay::clockText(int minute) {
  // The second modulo brings a negative minute into range: -5 becomes 1435, "23:55".
  const int clock = ((minute % (24 * 60)) + 24 * 60) % (24 * 60);
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", clock / 60, clock % 60);
  return text;
}

std::string ServiceDay::knownYears(const std::vector<std::string>& dates) {
  std::set<int> years;
  for (const std::string& date : dates) {
    if (date.size() >= 4) years.insert(std::atoi(date.substr(0, 4).c_str()));
  }
  std::string text;
  // The inner loop moves the iterator, so each pass takes one whole run: 2015, 2016, 2023 gives
  // "2015-2016", then "2023".
  for (auto it = years.begin(); it != years.end();) {
    const int first = *it;
    int last = first;
    while (++it != years.end() && *it == last + 1) last = *it;
    if (!text.empty()) text += ", ";
    text += std::to_string(first);
    if (last != first) text += "-" + std::to_string(last);
  }
  return text.empty() ? "none" : text;
}
