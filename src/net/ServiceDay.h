#pragma once
// The service day of a moment and what the first and last buses say about a service then.
//
// Buses from 00:00 to 02:59 belong to the service day before, so the clock is read the same
// way: until 03:00 it is still the day before, with that day's day type, and the minute goes
// on past 1440. A public holiday runs on Sunday hours; a year the holiday list does not cover
// falls back to weekday rules (Saturdays and Sundays still by the calendar).
//
// Hours are rows of BUS_HOURS: SH_WD_FIRST ... SH_SUN_LAST, minutes after the midnight that
// starts the service day, null where the service does not run on that day type.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class ServiceDay {
public:
  enum class DayType { WEEKDAY, SATURDAY, SUNDAY };

  // Minute of the clock day from which a new service day runs.
  static constexpr int DAY_START_MINUTE = 3 * 60;
  // A last bus this near gets its time beside the minutes.
  static constexpr int LAST_BUS_NOTICE_MINUTES = 30;

  std::string date;  // YYYY-MM-DD in Singapore
  DayType type = DayType::WEEKDAY;
  int minute = 0;  // after the service day's midnight, DAY_START_MINUTE..DAY_START_MINUTE+1439

  // The service day at `epochMs` in Singapore time, with the holidays (YYYY-MM-DD) known.
  static ServiceDay at(double epochMs, const std::set<std::string>& holidays);

  // First and last bus of `hours` on this day type; none where it does not run.
  struct Span {
    std::optional<int> first;
    std::optional<int> last;
  };
  Span spanOf(const nlohmann::json& hours) const;

  // What a row without an estimate says instead of its headway: "First bus 05:32" before
  // the first bus, "Last bus left 23:41" after the last, "No service today" on a day type
  // without service; none while the service runs or when `hours` is not a row.
  std::optional<std::string> withoutEstimate(const nlohmann::json& hours) const;
  // "Last bus 23:41" while the last bus is at most LAST_BUS_NOTICE_MINUTES away.
  std::optional<std::string> lastBusSoon(const nlohmann::json& hours) const;

  // "05:32" for minute 332 of a service day, "00:03" for 1443.
  static std::string clockText(int minute);

  // The years a holiday list covers, runs of years joined: "2015-2016, 2023-2027"; "none"
  // for an empty list.
  static std::string knownYears(const std::vector<std::string>& dates);
};
