/*
 * Hands out the two dates set at build time and turns an ISO date into a short label, passing
 * other text through unchanged.
 */
#include "core/DataRelease.h"

#include <array>
#include <cstdio>
#include <string>

namespace data_release {

std::string_view busSnapshotDate() {
  return VELOMBAR_BUS_SNAPSHOT_DATE;
}

std::string_view railNetworkDate() {
  return VELOMBAR_RAIL_DATE;
}

std::string dayLabel(std::string_view isoDate) {
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::string text(isoDate);
  int year = 0, month = 0, day = 0;
  char tail = 0;
  // The tail must find nothing to read: "2024-09-1x" has ten characters too, but its x makes a
  // fourth conversion, so the text comes back as it was.
  if (text.size() != 10 ||
      std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &tail) != 3 || month < 1 ||
      month > 12 || day < 1 || day > 31) {
    return text;
  }
  return std::to_string(day) + " " + kMonths[static_cast<std::size_t>(month - 1)] + " " +
         std::to_string(year);
}

}  // namespace data_release
