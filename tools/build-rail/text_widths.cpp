/*
 * Reads character advances from a font descriptor by plain text search and uses them to measure
 * strings. fromFontFile() fills the table and the average advance; width() adds up advances and
 * scales them from the font's own size to the requested one. An object from approximate() has an
 * empty table, so each character takes the average.
 */
#include "tools/build-rail/text_widths.h"

#include "platform/device/whole_file.h"

namespace build_rail {

namespace {

// The number in attribute `name` of the element that starts at `from` and ends at `end`.
std::optional<double> attribute(const std::string& xml, std::size_t from, std::size_t end,
                                const std::string& name) {
  // The leading space stops a short name from matching the tail of a longer attribute name.
  const std::string key = " " + name + "=\"";
  std::size_t at = xml.find(key, from);
  // The search runs through the rest of the text, so a hit beyond `end` belongs to a later element
  // and is refused.
  if (at == std::string::npos || at >= end) return std::nullopt;
  at += key.size();
  try {
    return std::stod(xml.substr(at, xml.find('"', at) - at));
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<TextWidths> TextWidths::fromFontFile(const std::string& path) {
  // A font descriptor is some tens of kilobytes.
  const auto read = platform::readFileText(path, std::size_t{16} << 20);
  if (!read) return std::nullopt;
  const std::string& xml = *read;
  TextWidths widths;
  if (std::size_t info = xml.find("<info"); info != std::string::npos) {
    if (auto size = attribute(xml, info, xml.find('>', info), "size")) widths.fontSize_ = *size;
  }
  double sum = 0;
  // The space after "<char" keeps the "<chars" element out.
  for (std::size_t at = xml.find("<char "); at != std::string::npos;
       at = xml.find("<char ", at + 1)) {
    const std::size_t end = xml.find('>', at);
    std::optional<double> id = attribute(xml, at, end, "id");
    std::optional<double> advance = attribute(xml, at, end, "xadvance");
    if (!id || !advance || *id < 0) continue;
    widths.advances_[static_cast<char32_t>(*id)] = *advance;
    sum += *advance;
  }
  // width() divides by the font size, so zero must not get through.
  if (widths.advances_.empty() || widths.fontSize_ <= 0) return std::nullopt;
  widths.averageAdvance_ = sum / static_cast<double>(widths.advances_.size());
  return widths;
}

TextWidths TextWidths::approximate() {
  // The defaults of 24 at size 40 make ten characters at size 20 measure 10 * 24 * 20 / 40 = 120.
  return TextWidths{};
}

double TextWidths::width(std::string_view text, double size) const {
  double total = 0;
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    char32_t cp = byte;
    std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    if (length > 1) {
      // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for two, three or
      // four bytes. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9. The loop's bound on the text size
      // covers a sequence cut off at the end.
      cp = byte & (0xFF >> (length + 1));
      for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
        cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      }
    }
    auto found = advances_.find(cp);
    total += found != advances_.end() ? found->second : averageAdvance_;
    i += length;
  }
  return total * size / fontSize_;
}

}  // namespace build_rail
