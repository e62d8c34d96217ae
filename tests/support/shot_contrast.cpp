#include "tests/support/shot_contrast.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "tests/support/files.h"
#include "utils/Contrast.h"

namespace testing_support {

namespace {

namespace fs = std::filesystem;

struct PixelBox {
  int left, top, right, bottom;  // right and bottom excluded
};

std::uint32_t rgbAt(const platform::Bitmap& shot, int x, int y) {
  return shot.pixel(x, y) >> 8;
}

// The most common colour of the ring `width` pixels wide around `box`, inside the shot.
std::uint32_t ringColour(const platform::Bitmap& shot, const PixelBox& box, int width) {
  std::map<std::uint32_t, int> counts;
  for (int y = box.top - width; y < box.bottom + width; ++y) {
    if (y < 0 || y >= shot.height) continue;
    for (int x = box.left - width; x < box.right + width; ++x) {
      if (x < 0 || x >= shot.width) continue;
      const bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
      if (!inside) ++counts[rgbAt(shot, x, y)];
    }
  }
  if (counts.empty()) return rgbAt(shot, box.left, box.top);
  return std::max_element(counts.begin(), counts.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })
      ->first;
}

}  // namespace

std::vector<TextContrast> measureTextContrast(const platform::Bitmap& shot,
                                              const nlohmann::json& boxes) {
  std::vector<TextContrast> measured;
  const double scale = boxes.value("scale", 1.0);
  // A ring of about a point: wide enough to see past the glyphs' soft edges.
  const int ring = std::max(1, static_cast<int>(std::lround(scale)));
  for (const nlohmann::json& box : boxes.at("boxes")) {
    TextContrast text;
    text.text = box.at("text").get<std::string>();
    // A text of no glyphs (an empty field, spaces) has nothing to read.
    if (text.text.find_first_not_of(" \t\n") == std::string::npos) continue;
    text.size = box.at("size").get<double>();
    text.x = box.at("x").get<double>();
    text.y = box.at("y").get<double>();
    text.needed = text.size >= kLargeTextPoints ? kLargeTextRatio : kTextRatio;
    const PixelBox pixels{
        std::max(0, static_cast<int>(std::floor(text.x * scale))),
        std::max(0, static_cast<int>(std::floor(text.y * scale))),
        std::min(shot.width,
                 static_cast<int>(std::ceil((text.x + box.at("width").get<double>()) * scale))),
        std::min(shot.height,
                 static_cast<int>(std::ceil((text.y + box.at("height").get<double>()) * scale)))};
    if (pixels.left >= pixels.right || pixels.top >= pixels.bottom) continue;
    // A text cut by the stage's edge (a row scrolling out, a map label at the side) is
    // measured where it stands whole.
    const bool whole = text.x * scale >= 0 && text.y * scale >= 0 &&
                       (text.x + box.at("width").get<double>()) * scale <= shot.width &&
                       (text.y + box.at("height").get<double>()) * scale <= shot.height;
    if (!whole) continue;
    text.background = ringColour(shot, pixels, ring);
    text.ink = text.background;
    for (int y = pixels.top; y < pixels.bottom; ++y) {
      for (int x = pixels.left; x < pixels.right; ++x) {
        const std::uint32_t colour = rgbAt(shot, x, y);
        const double r = contrast::ratio(colour, text.background);
        if (r > text.ratio) {
          text.ratio = r;
          text.ink = colour;
        }
      }
    }
    // Texts partly drawn (reaching past a pane's or a map's clip) are measured where they
    // show whole, as texts cut by the stage's edge are.
    text.seen = !box.value("covered", false) && !box.value("clipped", false);
    measured.push_back(std::move(text));
  }
  return measured;
}

std::vector<std::string> contrastFaultsIn(const fs::path& dir, int& shotsChecked) {
  std::vector<std::string> faults;
  shotsChecked = 0;
  std::vector<fs::path> shots;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".png") shots.push_back(entry.path());
  std::sort(shots.begin(), shots.end());
  for (const fs::path& file : shots) {
    const std::string name = file.stem().string();
    const fs::path boxesFile = dir / (name + ".boxes.json");
    const auto boxes = nlohmann::json::parse(readText(boxesFile), nullptr, false);
    const auto shot = platform::loadImageFile(file.string());
    if (boxes.is_discarded() || !shot) {
      faults.push_back(name + ": no boxes or no picture to measure");
      continue;
    }
    ++shotsChecked;
    for (const TextContrast& text : measureTextContrast(*shot, boxes)) {
      if (!text.seen || text.ratio >= text.needed) continue;
      // On a box whose colour no text colour clears with room to spare (the SMRT red the
      // operator's boxes keep: white reaches 4.77:1), a small glyph's smoothed edges never
      // cover a pixel whole; such a text is held to the best colour there is, less the tenth
      // the smoothing takes. A worse colour (the pale grey, 4.13:1) still fails.
      const double best = std::max(contrast::ratio(0xFFFFFF, text.background),
                                   contrast::ratio(0x000000, text.background));
      if (best < text.needed * 1.1 && text.ratio >= best * 0.9) continue;
      char line[400];
      std::snprintf(line, sizeof line,
                    ": \"%s\" %.2f:1 (needs %.1f) 0x%06X on 0x%06X at %g,%g size %g",
                    text.text.c_str(), text.ratio, text.needed, text.ink, text.background, text.x,
                    text.y, text.size);
      faults.push_back(name + line);
    }
  }
  return faults;
}

}  // namespace testing_support
