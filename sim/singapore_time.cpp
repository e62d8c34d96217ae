#include "sim/singapore_time.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace sim {

platform::CalendarTime singaporeCalendar(double utcMs) {
  return platform::msToUtcCalendar(utcMs + kSingaporeOffsetMs);
}

double singaporeCalendarToMs(const platform::CalendarTime& fields) {
  return platform::utcCalendarToMs(fields) - kSingaporeOffsetMs;
}

int singaporeMinuteOfDay(double utcMs) {
  platform::CalendarTime c = singaporeCalendar(utcMs);
  return c.hour * 60 + c.minute;
}

long long singaporeDayNumber(double utcMs) {
  return static_cast<long long>(std::floor((utcMs + kSingaporeOffsetMs) / kDayMs));
}

std::string formatSingaporeIso(double utcMs) {
  platform::CalendarTime c = singaporeCalendar(utcMs);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d+08:00", c.year, c.month, c.day,
                c.hour, c.minute, c.second);
  return text;
}

std::string formatHttpDate(double utcMs) {
  static constexpr const char* kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  platform::CalendarTime c = platform::msToUtcCalendar(utcMs);
  long long days = static_cast<long long>(std::floor(utcMs / kDayMs));
  int weekday = static_cast<int>(((days % 7) + 7) % 7);  // 1970-01-01 was a Thursday
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[weekday], c.day,
                kMonths[(c.month - 1) % 12], c.year, c.hour, c.minute, c.second);
  return text;
}

namespace {

// Reads exactly `count` digits at `pos`.
bool readDigits(std::string_view text, std::size_t& pos, int count, int& out) {
  if (pos + count > text.size()) return false;
  int value = 0;
  for (int i = 0; i < count; ++i) {
    char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  pos += count;
  out = value;
  return true;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
  if (pos < text.size() && text[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

std::optional<double> parseIso(std::string_view text) {
  platform::CalendarTime c;
  std::size_t pos = 0;
  if (!readDigits(text, pos, 4, c.year) || !expect(text, pos, '-') ||
      !readDigits(text, pos, 2, c.month) || !expect(text, pos, '-') ||
      !readDigits(text, pos, 2, c.day))
    return std::nullopt;
  if (pos < text.size() && (text[pos] == 'T' || text[pos] == 't' || text[pos] == ' ')) {
    ++pos;
    if (!readDigits(text, pos, 2, c.hour) || !expect(text, pos, ':') ||
        !readDigits(text, pos, 2, c.minute))
      return std::nullopt;
    if (expect(text, pos, ':')) {
      if (!readDigits(text, pos, 2, c.second)) return std::nullopt;
      if (expect(text, pos, '.') || expect(text, pos, ',')) {
        int scale = 100;
        std::size_t start = pos;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
          c.millisecond += (text[pos] - '0') * scale;
          scale /= 10;
          ++pos;
        }
        if (pos == start) return std::nullopt;
      }
    }
  }
  if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > 31 || c.hour > 23 || c.minute > 59 ||
      c.second > 60)
    return std::nullopt;
  double offsetMs = kSingaporeOffsetMs;
  if (pos < text.size()) {
    char sign = text[pos];
    if (sign == 'Z' || sign == 'z') {
      offsetMs = 0;
      ++pos;
    } else if (sign == '+' || sign == '-') {
      ++pos;
      int hours = 0, minutes = 0;
      if (!readDigits(text, pos, 2, hours)) return std::nullopt;
      expect(text, pos, ':');
      if (!readDigits(text, pos, 2, minutes)) return std::nullopt;
      offsetMs = (sign == '+' ? 1 : -1) * (hours * kHourMs + minutes * kMinuteMs);
    }
  }
  if (pos != text.size()) return std::nullopt;
  return platform::utcCalendarToMs(c) - offsetMs;
}

}  // namespace

std::optional<double> parseMoment(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  // Plain milliseconds since the epoch (a year alone has 4 digits and no dash after it).
  if (text.find('-', 1) == std::string_view::npos && text.find(':') == std::string_view::npos) {
    double ms = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(ms))
      return std::nullopt;
    return ms;
  }
  return parseIso(text);
}

}  // namespace sim
