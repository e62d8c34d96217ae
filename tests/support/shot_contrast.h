#pragma once
// How readable the texts of a shot are, measured on its pixels: for each text box a scripted
// run wrote beside the shot (--text-boxes), the colour around the glyphs (the most common
// colour of a thin ring just outside the box) against the glyph pixel that stands out from it
// most. The ratio is WCAG 2.1's; text of 24 points and up counts as large.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/codec/bitmap.h"

namespace testing_support {

inline constexpr double kLargeTextPoints = 24;
inline constexpr double kTextRatio = 4.5;
inline constexpr double kLargeTextRatio = 3.0;

struct TextContrast {
  std::string text;
  double size = 0;             // points
  double x = 0, y = 0;         // the box's top left, points
  double ratio = 1;            // as drawn
  double needed = kTextRatio;  // for its size
  std::uint32_t ink = 0;       // 0xRRGGBB of the glyph pixel furthest from the background
  std::uint32_t background = 0;
  bool seen = true;  // false when the run says something drawn later lies over it
};

// Every box of `boxes` (a "textBoxes" value) measured on `shot`.
std::vector<TextContrast> measureTextContrast(const platform::Bitmap& shot,
                                              const nlohmann::json& boxes);

// "NAME: \"text\" 2.31:1 (needs 4.5) 0x606060 on 0x191919 at 12,80 size 20" lines for every
// text of every shot in `dir` (NAME.png with NAME.boxes.json) that is seen and falls short;
// empty when all reach their ratio. `shotsChecked` gets the number of shots measured.
std::vector<std::string> contrastFaultsIn(const std::filesystem::path& dir, int& shotsChecked);

}  // namespace testing_support
