/*
 * Draws the start-up picture from top to bottom onto one canvas: badge, bus icon, name, colour
 * band and tagline. Each element is first made as a coverage shape, by roundedRectangle, typeset
 * or the icon font, and then painted in one colour. Later positions are computed from the heights
 * of what stands above, so changing one element moves those below it. A font failure ends the
 * drawing and is returned as an error in place of the canvas.
 */
#include "startup_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace gen_assets {

namespace {

constexpr Colour kStage = Colour::fromHex(0x1A1A1A);
constexpr Colour kMainText = Colour::fromHex(0xEFEFEF);
constexpr Colour kSecondaryText = Colour::fromHex(0x999999);
// The rail lines' colours, as a band under the name.
constexpr std::array kLineColours{Colour::fromHex(0xD82715), Colour::fromHex(0x0D9544),
                                  Colour::fromHex(0x980DA8), Colour::fromHex(0xFC9E2B),
                                  Colour::fromHex(0x1160C1)};

// One line of text as a coverage shape, cut to its own line box.
Expected<Coverage> typeset(FontFace& font, std::u32string_view text, int pixels) {
  // The size must be set before the metrics and glyphs are read, as both depend on it. It stays
  // set on the caller's font afterwards, so every call sets its own.
  if (auto sized = font.setPixelSize(pixels); !sized) return Error{sized.error()};
  const LineMetrics line = font.lineMetrics();
  // Two passes are needed: the shape's width is known only once the last glyph has advanced the
  // pen, so glyphs and their pen positions are held until then.
  std::vector<RenderedGlyph> glyphs;
  std::vector<int> pens;
  int pen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto glyph = font.render(text[i]);
    if (!glyph) return Error{glyph.error()};
    // Kerning shifts the pen before the position is stored, so it moves this glyph and all that
    // follow.
    if (i > 0) pen += font.kerning(text[i - 1], text[i]);
    pens.push_back(pen);
    pen += glyph->advance;
    glyphs.push_back(std::move(*glyph));
  }
  // Empty text leaves the pen at 0; the width is then raised to 1 so that the shape still has a
  // column.
  Coverage shape(std::max(pen, 1), line.ascender + line.descender);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    // The baseline lies `ascender` rows below the top. With an ascender of 30, a glyph whose top
    // is 22 starts at row 8.
    shape.paste(glyphs[i].bitmap, pens[i] + glyphs[i].left, line.ascender - glyphs[i].top);
  }
  return shape;
}

}  // namespace

// The radius must not exceed half of either side: std::clamp needs its lower bound to be no
// greater than its upper one. Exactly half is allowed and gives semicircular ends.
Coverage roundedRectangle(int width, int height, double radius) {
  Coverage shape(width, height);
  constexpr int kSamples = 4;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int inside = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double px = x + (sx + 0.5) / kSamples, py = y + (sy + 0.5) / kSamples;
          // This is the nearest point of the rectangle inset by the radius, and a sample counts
          // when it lies within the radius of it. For side 224 and radius 48 the inset runs from
          // 48 to 176, so the sample at (0.125, 0.125) is about 68 away and falls outside.
          const double cx = std::clamp(px, radius, width - radius);
          const double cy = std::clamp(py, radius, height - radius);
          if ((px - cx) * (px - cx) + (py - cy) * (py - cy) <= radius * radius) ++inside;
        }
      }
      // All 16 samples inside give 255; 8 give 2040 / 16 = 127.
      shape.at(x, y) = static_cast<std::uint8_t>(inside * 255 / (kSamples * kSamples));
    }
  }
  return shape;
}

Expected<Canvas> drawStartupPicture(FontFace& textFont, FontFace& iconFont,
                                    const Codepoints& codepoints) {
  Canvas picture(kStartupWidth, kStartupHeight, kStage);
  const int centreX = kStartupWidth / 2;

  const int badgeSize = 224;
  const int badgeTop = 250;
  picture.paint(roundedRectangle(badgeSize, badgeSize, 48.0), centreX - badgeSize / 2, badgeTop,
                kBadge);
  const auto bus = codepoints.find("directions_bus");
  if (bus == codepoints.end()) return Error{"the icon font has no glyph named 'directions_bus'"};
  auto busShape = iconFont.renderCentred(bus->second, 160, 1);
  if (!busShape) return Error{"start-up picture: " + busShape.error()};
  picture.paint(*busShape, centreX - busShape->width / 2,
                badgeTop + (badgeSize - busShape->height) / 2, kMainText);

  auto name = typeset(textFont, U"Velombar", 88);
  if (!name) return Error{"start-up picture: " + name.error()};
  const int nameTop = badgeTop + badgeSize + 48;
  picture.paint(*name, centreX - name->width / 2, nameTop, kMainText);

  const int bandTop = nameTop + name->height + 20;
  const int barWidth = 56, barHeight = 8, barGap = 10;
  // The last bar has no gap after it: 5 * 66 - 10 = 320, so the band runs from x = 160 to 480 and
  // is centred on the page.
  const int bandWidth = static_cast<int>(kLineColours.size()) * (barWidth + barGap) - barGap;
  const Coverage bar = roundedRectangle(barWidth, barHeight, barHeight / 2.0);
  for (std::size_t i = 0; i < kLineColours.size(); ++i) {
    picture.paint(bar, centreX - bandWidth / 2 + static_cast<int>(i) * (barWidth + barGap), bandTop,
                  kLineColours[i]);
  }

  auto tagline = typeset(textFont, U"Buses and trains in Singapore", 34);
  if (!tagline) return Error{"start-up picture: " + tagline.error()};
  picture.paint(*tagline, centreX - tagline->width / 2, bandTop + barHeight + 28, kSecondaryText);
  return picture;
}

}  // namespace gen_assets
