#pragma once
// What the two arrival screens (a stop's services, a service's route) read and draw alike:
// the records' numbers, the bus load colours, the minute counts' size, the settings they obey.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace arrival_parts {

// The width of one bus's slot in a row: its load colour, its mark and its minute count.
inline constexpr double kSlotWidth = 30;
// Room left on each side of a minute count, so that the two slots' numbers stay apart.
inline constexpr double kMinutesMargin = 2;

// The integer value of a headway part: its leading digits, 0 when it has none.
int leadingInteger(const std::string& text);

// The colour of a bus's load ("Load": seats, standing, limited standing).
std::uint32_t loadColor(const nlohmann::json& bus);

// Every minute count at one size: the largest up to FONTSIZE_NORMAL at which two digits fit
// their slot within its margins.
double minutesFontSize();

// A setting of the app ("HIDE_RAIN", "NO_REFRESH", ...) as the rider left it.
bool setting(std::string_view name);

}  // namespace arrival_parts
