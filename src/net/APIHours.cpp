// First and last buses of API: each stop's hours loaded once, the holidays with the first.

#include <string>
#include <vector>

#include "net/API.h"
#include "net/ResultRows.h"
#include "platform/device/clock.h"
#include "platform/runtime/runtime.h"

using nlohmann::json;

namespace {

using result_rows::resultRows;

// Text "10" and integer 10 give the same key part, so rows match whichever type a column arrives
// in. Null and other types give empty text.
std::string keyText(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  return {};
}

std::string hoursKey(const json& number, const json& direction, const json& sequence) {
  return keyText(number) + "-" + keyText(direction) + "-" + keyText(sequence);
}

}  // namespace

void API::queryServiceHours(const std::string& code, std::function<void()> callback) {
  // The in-flight set covers the time between asking and storing, when SERVICE_HOURS does not hold
  // the stop yet. Without it, repeated calls would send the same statement again.
  if (code.empty() || SERVICE_HOURS.contains(code) || hoursInFlight_.contains(code)) return;
  hoursInFlight_.insert(code);
  const platform::Lifetime::Token life = alive_.token();
  // Nothing here waits for the holidays, so the callback may run before HOLIDAYS is filled.
  queryHolidays();
  runStatement(
      "SELECT SH_SVC_NUM, SH_SVC_DIR, SH_ROUT_SEQ, SH_WD_FIRST, SH_WD_LAST, SH_SAT_FIRST, "
      "SH_SAT_LAST, SH_SUN_FIRST, SH_SUN_LAST FROM BUS_HOURS WHERE SH_BS_CODE = ?",
      json::array({code}), [this, life, code, callback = std::move(callback)](const json& result) {
        if (!life.alive()) return;
        // Storing comes first so that the callback can already look rows up. After a failed
        // statement the callback still runs, with nothing stored.
        onServiceHours(code, result);
        if (callback) callback();
      });
}

void API::queryHolidays(std::function<void()> callback) {
  if (holidaysLoaded_) {
    if (callback) callback();
    return;
  }
  // Callers that come while the one statement is under way queue here and are all answered by its
  // result.
  if (callback) holidayWaiters_.push_back(std::move(callback));
  if (holidaysAsked_) return;
  holidaysAsked_ = true;
  const platform::Lifetime::Token life = alive_.token();
  runStatement("SELECT HOL_DATE FROM HOLIDAYS", json::array(), [this, life](const json& result) {
    if (!life.alive()) return;
    if (const json* rows = resultRows(result)) {
      for (const json& row : *rows) {
        if (auto date = row.find("HOL_DATE"); date != row.end() && date->is_string())
          HOLIDAYS.insert(date->get<std::string>());
      }
    }
    // Set before the waiters run, so a waiter that calls queryHolidays() again is answered at once
    // instead of joining the queue. It is set after a failure too, so the statement runs once.
    holidaysLoaded_ = true;
    std::vector<std::function<void()>> waiters = std::move(holidayWaiters_);
    holidayWaiters_.clear();
    for (const std::function<void()>& waiter : waiters) waiter();
  });
}

void API::onServiceHours(const std::string& code, const json& result) {
  // Must come before the error return, or the guard in queryServiceHours() would block the stop
  // from being asked again.
  hoursInFlight_.erase(code);
  // A failed statement (an older database without the table) is asked again next visit.
  if (result.contains("error")) return;
  json hours = json::object();
  if (const json* rows = resultRows(result)) {
    for (const json& row : *rows) {
      if (!row.is_object()) continue;
      // A later row with the same key replaces the earlier one.
      hours[hoursKey(row.value("SH_SVC_NUM", json()), row.value("SH_SVC_DIR", json()),
                     row.value("SH_ROUT_SEQ", json()))] = row;
    }
  }
  SERVICE_HOURS[code] = std::move(hours);
}

// The pointer leads into SERVICE_HOURS, so use it before that stop's entry is replaced.
const json* API::serviceHoursOf(const json& serviceRow) const {
  if (!serviceRow.is_object()) return nullptr;
  // A service row record, or a route row (SR_ columns) of the route screen.
  const bool route = serviceRow.contains("SR_SVC_NUM");
  // A missing column reads as null and becomes an empty key part, so the lookup simply finds
  // nothing.
  auto field = [&](const char* service, const char* routeColumn) {
    return serviceRow.value(route ? routeColumn : service, json());
  };
  auto stop = SERVICE_HOURS.find(keyText(field("BS_CODE", "SR_BS_CODE")));
  if (stop == SERVICE_HOURS.end()) return nullptr;
  // Number "10", direction 1 and sequence 5 look up "10-1-5", the form onServiceHours() stored.
  auto row = stop->find(hoursKey(field("SVC_NUM", "SR_SVC_NUM"), field("SVC_DIR", "SR_SVC_DIR"),
                                 field("SVC_SEQ", "SR_ROUT_SEQ")));
  return row == stop->end() ? nullptr : &*row;
}

ServiceDay API::serviceDayNow() const {
  return ServiceDay::at(platform::Runtime::clock().nowMs(), HOLIDAYS);
}

std::string API::knownHolidayYears() const {
  return ServiceDay::knownYears(std::vector<std::string>(HOLIDAYS.begin(), HOLIDAYS.end()));
}
