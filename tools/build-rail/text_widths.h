#pragma once
// Widths of texts in the app's bitmap font, read from its BMFont file (the advance of each
// character), so that name labels can be placed where they fit.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace build_rail {

class TextWidths {
public:
  // nullopt when the file cannot be read or holds no characters.
  static std::optional<TextWidths> fromFontFile(const std::string& path);
  // A stand-in for builds without the font: an average advance per character.
  static TextWidths approximate();

  // Width in points of a one-line text at `size` (UTF-8; unknown characters take the
  // average advance).
  double width(std::string_view text, double size) const;

private:
  double fontSize_ = 40;
  double averageAdvance_ = 24;
  std::map<char32_t, double> advances_;
};

}  // namespace build_rail
