/*
 * Draws the icon by filling a square with the badge colour, cutting it to a rounded shape through
 * the alpha channel, then painting the bus glyph in the middle.
 */
#include "app_icon.h"

#include "startup_picture.h"

namespace gen_assets {

Expected<Canvas> drawAppIcon(FontFace& iconFont, const Codepoints& codepoints, int size) {
  // A little margin, as the theme's icons keep, and the picture's corner radius to scale.
  const int margin = size / 16;
  // At size 256 the margin is 16, the badge 224 and its radius 48; at 48 they are 3, 42 and 9.
  const int badge = size - 2 * margin;
  Canvas icon(size, size, kBadge);
  const Coverage shape = roundedRectangle(badge, badge, badge * 48.0 / 224.0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int bx = x - margin, by = y - margin;
      const bool inside = bx >= 0 && by >= 0 && bx < badge && by < badge;
      icon.rgba[(static_cast<std::size_t>(y) * size + x) * 4 + 3] = inside ? shape.at(bx, by) : 0;
    }
  }
  const auto bus = codepoints.find("directions_bus");
  if (bus == codepoints.end()) return Error{"the icon font has no glyph named 'directions_bus'"};
  // Multiplying before dividing keeps the integer result: 42 * 160 / 224 is 30, while 160 / 224
  // alone would be 0.
  auto busShape = iconFont.renderCentred(bus->second, badge * 160 / 224, 1);
  if (!busShape) return Error{"app icon: " + busShape.error()};
  icon.paint(*busShape, (size - busShape->width) / 2, (size - busShape->height) / 2,
             Colour::fromHex(0xEFEFEF));
  return icon;
}

}  // namespace gen_assets
