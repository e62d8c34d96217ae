#include "sim/singapore_time.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace sim {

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
  // Any ISO form, the whole text; fields out of range roll over, except what no clock shows.
  const std::optional<platform::IsoText> iso = platform::readIsoText(text);
  if (!iso || iso->length != text.size()) return std::nullopt;
  const platform::CalendarTime& c = iso->fields;
  if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > 31 || c.hour > 23 || c.minute > 59 ||
      c.second > 60)
    return std::nullopt;
  return iso->utcMs(kSingaporeOffsetMs);
}

}  // namespace sim
