/*
 * Turns raw bus records and app settings into the values the arrival rows draw with. Nothing is
 * stored here: the text and colour helpers depend only on their arguments, while the font size and
 * the settings are read from the shared Application at each call. The font size must suit every
 * count, so it comes from measuring all the digits, not the number about to be drawn.
 */
#include "screens/ArrivalParts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "Application.h"
#include "STYLES.h"
#include "core/AppSettings.h"
#include "platform/display/bitmap_font.h"
#include "platform/display/text_format.h"
#include "screens/RowFields.h"

namespace arrival_parts {

int leadingInteger(const std::string& text) {
  int value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    value = value * 10 + (c - '0');
    // Stops a long run of digits before it can overflow: "1234567" ends at 123456.
    if (value > 100'000) break;
  }
  return value;
}

std::uint32_t loadColor(const nlohmann::json& bus) {
  const std::string load = row_fields::text(bus, "Load");
  if (load == "Limited Standing") return 0x961C00;
  if (load == "Standing Available") return 0xB87B00;
  return 0x608B32;
}

double minutesFontSize() {
  const double largest = STYLES::FONTSIZE_NORMAL;
  const auto& font = Application::font;
  if (!font) return largest;
  platform::display::TextFormat format;
  format.size = largest;
  format.wordWrap = false;
  double widest = 0;
  for (char digit = '0'; digit <= '9'; ++digit) {
    const std::string two(2, digit);
    widest = std::max(
        widest,
        font->layout(two, std::numeric_limits<double>::infinity(), largest, format).textWidth);
  }
  const double room = kSlotWidth - 2 * kMinutesMargin;
  return widest <= room ? largest : std::floor(largest * room / widest);
}

bool setting(std::string_view name) {
  return AppSettings::flag(Application::appData, name);
}

}  // namespace arrival_parts
