#pragma once
// First and last buses of each stop of a service direction, and the public holidays that
// run on Sunday hours.
//
// The source gives times as "HHMM" text from "0000" to "2400", or "-" where the service does
// not run on that day type. A bus from 00:00 to 02:59 belongs to the service day before, so a
// time is stored as minutes after the midnight that starts its service day: "0530" is 330,
// "2400" is 1440, "0003" is 1443. "-" is stored as NULL.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "tools/import-data/dataset.h"
#include "tools/import-data/import_report.h"
#include "tools/import-data/tables.h"

namespace import_data {

// The six fields in the order of the BUS_HOURS columns.
inline constexpr std::array<const char*, 6> kServiceHourFields = {
    "WD_FirstBus", "WD_LastBus", "SAT_FirstBus", "SAT_LastBus", "SUN_FirstBus", "SUN_LastBus"};

// Times from 00:00 to this minute belong to the service day before.
inline constexpr int kServiceDayStartMinute = 3 * 60;

// A source time as stored minutes: none for "-", an error text for anything but "-" or HHMM
// from 0000 to 2400.
struct ServiceTime {
  std::optional<int> minutes;
  std::optional<std::string> error;
};
ServiceTime readServiceTime(std::string_view text);

// The hours of a route record, when it carries any of the six fields; an absent field of a
// record that has the others reads as "-".
std::optional<ImportError> readServiceHours(const SourceRecord& record, BusRouteRow& row);

// Holiday dates ("YYYY-MM-DD", column "date") with their names, once each, in date order.
std::optional<ImportError> buildHolidays(const Dataset& holidays, Tables& out,
                                         ImportReport& report);

}  // namespace import_data
