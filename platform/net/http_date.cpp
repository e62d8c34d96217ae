#include "platform/net/http_date.h"

#include <curl/curl.h>

#include <array>
#include <cmath>
#include <cstdio>

#include "platform/device/calendar.h"

namespace platform {

namespace {

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 7> kWeekdays = {"Thu", "Fri", "Sat", "Sun",
                                                  "Mon", "Tue", "Wed"};  // from 1970-01-01

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string collapseSpaces(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' || out.empty() || out.back() != ' ') out += c;
  }
  return out;
}

enum class Form { kPreferred, kRfc850, kAsctime };

// The text after the weekday of form `form` for the UTC fields `c`; the C library's form is
// written with the day unpadded or padded with a zero, both of which it takes.
std::string render(Form form, const CalendarTime& c, bool zeroPadDay = false) {
  char text[48];
  const char* month = kMonths[(c.month - 1) % 12];
  switch (form) {
    case Form::kPreferred:
      std::snprintf(text, sizeof text, ", %02d %s %04d %02d:%02d:%02d GMT", c.day, month, c.year,
                    c.hour, c.minute, c.second);
      break;
    case Form::kRfc850:
      std::snprintf(text, sizeof text, ", %02d-%s-%02d %02d:%02d:%02d GMT", c.day, month,
                    c.year % 100, c.hour, c.minute, c.second);
      break;
    case Form::kAsctime:
      std::snprintf(text, sizeof text,
                    zeroPadDay ? " %s %02d %02d:%02d:%02d %04d" : " %s %d %02d:%02d:%02d %04d",
                    month, c.day, c.hour, c.minute, c.second, c.year);
      break;
  }
  return text;
}

}  // namespace

std::optional<double> parseHttpDate(std::string_view text) {
  text = trim(text);
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  std::size_t letters = 0;
  while (letters < text.size() && isLetter(text[letters])) ++letters;
  if (letters == 0 || letters == text.size()) return std::nullopt;
  // libcurl reads the date; the text must then be exactly one of the three forms of what it
  // read, which refuses other zones, missing parts, trailing words and dates that libcurl
  // rolled over (31 June read as 1 July).
  const std::string rest = collapseSpaces(text.substr(letters));
  Form form;
  if (rest.front() == ',')
    form = letters == 3 ? Form::kPreferred : Form::kRfc850;
  else if (rest.front() == ' ' && rest.find(',') == std::string::npos)
    form = Form::kAsctime;
  else
    return std::nullopt;
  const time_t seconds = curl_getdate(rest.c_str(), nullptr);
  if (seconds == -1) return std::nullopt;
  const double ms = static_cast<double>(seconds) * 1000.0;
  const CalendarTime c = msToUtcCalendar(ms);
  if (c.year > 9999) return std::nullopt;
  if (rest != render(form, c) && !(form == Form::kAsctime && rest == render(form, c, true)))
    return std::nullopt;
  return ms;
}

std::string formatHttpDate(double ms) {
  const CalendarTime c = msToUtcCalendar(ms);
  const auto days = static_cast<long long>(std::floor(ms / 86'400'000.0));
  return kWeekdays[((days % 7) + 7) % 7] + render(Form::kPreferred, c);
}

}  // namespace platform
