#include "net/ArrivalTime.h"

#include <cmath>
#include <limits>

#include "platform/device/clock.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// "dddd-dd-ddTdd:dd:dd", with d an ASCII digit.
constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";

bool matchesAt(std::string_view text, std::size_t at) {
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    char c = text[at + i];
    if (kShape[i] == 'd' ? !isDigit(c) : c != kShape[i]) return false;
  }
  return true;
}

int number(std::string_view text, std::size_t at, std::size_t length) {
  int value = 0;
  for (std::size_t i = 0; i < length; ++i) value = value * 10 + (text[at + i] - '0');
  return value;
}

double numberOr(const nlohmann::json& object, const char* key, double fallback) {
  if (!object.is_object()) return fallback;
  auto it = object.find(key);
  return it != object.end() && it->is_number() ? it->get<double>() : fallback;
}

}  // namespace

std::optional<double> ArrivalTime::parseDate(std::optional<std::string_view> str) {
  if (!str || str->size() < kShape.size()) return std::nullopt;
  std::string_view text = *str;
  for (std::size_t at = 0; at + kShape.size() <= text.size(); ++at) {
    if (!matchesAt(text, at)) continue;
    platform::CalendarTime fields;
    fields.year = number(text, at, 4);
    fields.month = number(text, at + 5, 2);
    fields.day = number(text, at + 8, 2);
    fields.hour = number(text, at + 11, 2);
    fields.minute = number(text, at + 14, 2);
    fields.second = number(text, at + 17, 2);
    // The C library would roll "month 13" into the next year; such a text holds no time.
    if (fields.month < 1 || fields.month > 12 || fields.day < 1 || fields.day > 31 ||
        fields.hour > 23 || fields.minute > 59 || fields.second > 60)
      return std::nullopt;
    return platform::localCalendarToMs(fields);
  }
  return std::nullopt;
}

double ArrivalTime::fromInstant(double epochMs) {
  return platform::localCalendarToMs(platform::msToUtcCalendar(epochMs + SERVICE_ZONE_OFFSET_MS));
}

double ArrivalTime::minuteStamp(double ms) {
  return std::floor(ms / MINUTE_MS) * MINUTE_MS;
}

double ArrivalTime::estimateValue(const nlohmann::json& bus) {
  if (!bus.is_object()) return kNaN;
  auto it = bus.find("EstimatedArrival");
  if (it == bus.end()) return kNaN;
  if (it->is_number()) return it->get<double>();
  if (it->is_string() && it->get_ref<const std::string&>().empty()) return 0;
  return kNaN;
}

double ArrivalTime::minutesToArrival(const nlohmann::json& record, const nlohmann::json& bus,
                                     double nowMs) {
  double serverTime = numberOr(record, "ServerTime", kNaN);
  double timeStamp = numberOr(record, "TimeStamp", kNaN);
  return (estimateValue(bus) - serverTime - (nowMs - timeStamp)) / MINUTE_MS;
}
