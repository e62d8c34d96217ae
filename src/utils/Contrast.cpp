/*
 * Reduces colours to luminances and compares them; the text colour and alpha searches try
 * candidates in order and stop at the first that passes. Colours are 0xRRGGBB.
 */
#include "utils/Contrast.h"

#include <algorithm>
#include <cmath>

#include "STYLES.h"

namespace contrast {
namespace {

// Undoes the sRGB curve, which is linear near black. The mask drops higher bits, so luminance can
// pass shifted colours unmasked.
double channel(std::uint32_t value) {
  const double c = static_cast<double>(value & 0xFF) / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(std::uint32_t rgb) {
  return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

}  // namespace

double ratio(std::uint32_t rgb, std::uint32_t otherRgb) {
  const double a = luminance(rgb);
  const double b = luminance(otherRgb);
  // The 0.05 keeps black from dividing by zero: white on black gives 1.05 / 0.05 = 21.
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::uint32_t textColorOn(std::uint32_t background) {
  // The screens' own light and dark first, then pure white and black, which reach further.
  constexpr std::uint32_t kCandidates[] = {STYLES::kMainTextColor, 0xFFFFFF, STYLES::kStageColor,
                                           0x000000};
  std::uint32_t best = kCandidates[0];
  double bestRatio = 0;
  for (const std::uint32_t candidate : kCandidates) {
    const double r = ratio(candidate, background);
    if (r >= kTextRatio) return candidate;
    if (r > bestRatio) {
      best = candidate;
      bestRatio = r;
    }
  }
  return best;
}

std::uint32_t blend(std::uint32_t rgb, std::uint32_t background, double alpha) {
  const double a = std::clamp(alpha, 0.0, 1.0);
  std::uint32_t out = 0;
  for (const int shift : {16, 8, 0}) {
    const double over = static_cast<double>((rgb >> shift) & 0xFF);
    const double under = static_cast<double>((background >> shift) & 0xFF);
    // White over black at alpha 0.5 gives 127.5 per channel, rounded to 128: 0x808080.
    out |= static_cast<std::uint32_t>(std::lround(over * a + under * (1 - a))) << shift;
  }
  return out;
}

double readableAlpha(std::uint32_t rgb, std::uint32_t background, double alpha, double needed) {
  // Steps of 1/64: finer than the eye tells apart, and few enough to try them all.
  for (double a = std::clamp(alpha, 0.0, 1.0); a < 1; a += 1.0 / 64) {
    if (ratio(blend(rgb, background, a), background) >= needed) return a;
  }
  return 1;
}

}  // namespace contrast
