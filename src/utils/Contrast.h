#pragma once
// Contrast between two colours as WCAG 2.1 measures it, and the text colour to write on a
// box whose colour carries a meaning (a rail line's, an operator's) and so stays as it is.

#include <cstdint>

namespace contrast {

// The least ratio for text below 24 points (WCAG 2.1, level AA).
inline constexpr double kTextRatio = 4.5;

// The least ratio for large text (24 points and up) and for icons that carry a meaning.
inline constexpr double kLargeTextRatio = 3.0;

// (L1 + 0.05) / (L2 + 0.05) of the relative luminances, the lighter over the darker: 1 to 21.
double ratio(std::uint32_t rgb, std::uint32_t otherRgb);

// The first of the screens' light text colour, white, the screens' dark (the stage's colour)
// and black that reaches kTextRatio on `background`; the best of them when none does.
std::uint32_t textColorOn(std::uint32_t background);

// `rgb` drawn at `alpha` over `background`, as the renderer blends it.
std::uint32_t blend(std::uint32_t rgb, std::uint32_t background, double alpha);

// The least alpha, from `alpha` up to 1, at which `rgb` over `background` reaches `needed`: a
// dimmed text stays as dim as it can while it still reads. 1 when even that falls short.
double readableAlpha(std::uint32_t rgb, std::uint32_t background, double alpha,
                     double needed = kTextRatio);

}  // namespace contrast
