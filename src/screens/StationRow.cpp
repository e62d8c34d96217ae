// The rail station's row, drawn alike by every list that shows stations (nearby, search).

#include "Application.h"
#include "STYLES.h"
#include "core/ai/MRTLines.h"
#include "platform/display/geometry.h"
#include "screens/AppScreen.h"
#include "screens/ScreenParts.h"
#include "utils/Contrast.h"

namespace display = platform::display;

namespace {

constexpr double kCodeBoxWidth = 30;
constexpr double kCodeBoxStep = 32;

}  // namespace

void AppScreen::drawStationRow(const records::Station& station, const display::Rectangle& rect) {
  const double width = Application::STAGE_WIDTH;
  const double t = rect.y;
  // A name too long for its box ends in "…"; a code wider than its box shrinks into it.
  drawText(
      station.STN_NAME.value_or(""), {28, t + 13, width - 68, STYLES::FONTSIZE_NORMAL},
      screen_parts::rowLine(STYLES::FONTSIZE_NORMAL, STYLES::kMainTextColor, display::HAlign::kLeft,
                            display::VAlign::kTop, screen_parts::Overflow::kEllipsis));
  drawIcon("ICON_MRT", 4, t + 34, 20, STYLES::kMainTextColor);
  double x = 30;
  for (const std::string& code : mrt_lines::split(station.STN_CODE, '/')) {
    if (code.empty()) continue;
    // Only whole boxes: on a narrow stage the last one would be cut.
    if (x + kCodeBoxWidth > width) break;
    const display::Rectangle box{x, t + 44, kCodeBoxWidth, 18};
    const std::uint32_t color = STYLES::lineColor(code);
    drawRectangle(box, color);
    drawText(code, box,
             screen_parts::rowLine(STYLES::FONTSIZE_TINY, contrast::textColorOn(color),
                                   display::HAlign::kCenter, display::VAlign::kCenterCaps,
                                   screen_parts::Overflow::kShrink));
    x += kCodeBoxStep;
  }
}
