#include "platform/automation/iso_time.h"

#include <cctype>

#include "platform/device/clock.h"

namespace platform::automation {

namespace {

constexpr double kSingaporeOffsetMs = 8 * 3600 * 1000.0;

// Reads exactly `digits` digits at `at`.
bool readNumber(std::string_view text, std::size_t& at, int digits, int& out) {
  if (at + digits > text.size()) return false;
  int value = 0;
  for (int i = 0; i < digits; ++i) {
    const char c = text[at + i];
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + (c - '0');
  }
  at += digits;
  out = value;
  return true;
}

bool expect(std::string_view text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<double> parseIsoMoment(std::string_view text) {
  std::size_t at = 0;
  CalendarTime t;
  if (!readNumber(text, at, 4, t.year) || !expect(text, at, '-') ||
      !readNumber(text, at, 2, t.month) || !expect(text, at, '-') ||
      !readNumber(text, at, 2, t.day)) {
    return std::nullopt;
  }
  if (at >= text.size() || (text[at] != 'T' && text[at] != ' ')) return std::nullopt;
  ++at;
  if (!readNumber(text, at, 2, t.hour) || !expect(text, at, ':') ||
      !readNumber(text, at, 2, t.minute)) {
    return std::nullopt;
  }
  if (at < text.size() && text[at] == ':') {
    ++at;
    if (!readNumber(text, at, 2, t.second)) return std::nullopt;
    if (at < text.size() && text[at] == '.') {
      ++at;
      if (!readNumber(text, at, 3, t.millisecond)) return std::nullopt;
    }
  }
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysInMonth(t.year, t.month) ||
      t.hour > 23 || t.minute > 59 || t.second > 59) {
    return std::nullopt;
  }
  double offsetMs = kSingaporeOffsetMs;
  if (at < text.size()) {
    if (text[at] == 'Z') {
      offsetMs = 0;
      ++at;
    } else if (text[at] == '+' || text[at] == '-') {
      const int sign = text[at] == '-' ? -1 : 1;
      ++at;
      int hours = 0, minutes = 0;
      if (!readNumber(text, at, 2, hours)) return std::nullopt;
      if (at < text.size() && text[at] == ':') ++at;
      if (!readNumber(text, at, 2, minutes) || hours > 14 || minutes > 59) return std::nullopt;
      offsetMs = sign * (hours * 3600.0 + minutes * 60.0) * 1000.0;
    } else {
      return std::nullopt;
    }
  }
  if (at != text.size()) return std::nullopt;
  return utcCalendarToMs(t) - offsetMs;
}

}  // namespace platform::automation
