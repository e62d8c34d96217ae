/*
 * Scans scss text for quoted names followed by a colon and a hex code, and collects them in a map.
 * It is a tolerant search, not an scss parser: whatever does not fit the pattern is passed over.
 * readCodepoints adds the file reading and treats an empty result as an error.
 */
#include "codepoints.h"

#include <cctype>

#include "platform/device/whole_file.h"

namespace gen_assets {

namespace {

bool isNameChar(char c) {
  return std::islower(static_cast<unsigned char>(c)) ||
         std::isdigit(static_cast<unsigned char>(c)) || c == '_';
}

std::size_t skipSpaces(std::string_view text, std::size_t at) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

}  // namespace

Codepoints parseCodepoints(std::string_view scss) {
  Codepoints result;
  std::size_t at = 0;
  while ((at = scss.find('"', at)) != std::string_view::npos) {
    const std::size_t nameStart = ++at;
    while (at < scss.size() && isNameChar(scss[at])) ++at;
    // The search resumes at the character that broke the match, so a quote found there can still
    // open the next name.
    if (at >= scss.size() || scss[at] != '"' || at == nameStart) continue;
    const std::string_view name = scss.substr(nameStart, at - nameStart);
    std::size_t next = skipSpaces(scss, at + 1);
    if (next >= scss.size() || scss[next] != ':') continue;
    next = skipSpaces(scss, next + 1);
    const std::size_t hexStart = next;
    while (next < scss.size() && std::isxdigit(static_cast<unsigned char>(scss[next]))) ++next;
    const std::size_t digits = next - hexStart;
    next = skipSpaces(scss, next);
    // Six digits at most keep stoul within range. `"home": e88a,` has four and gives 0xE88A; the
    // closing bracket admits a last entry without a comma.
    if (digits < 4 || digits > 6 || next >= scss.size() ||
        (scss[next] != ',' && scss[next] != ')')) {
      continue;
    }
    // emplace keeps the first code when a name occurs twice.
    result.emplace(
        std::string(name),
        static_cast<char32_t>(std::stoul(std::string(scss.substr(hexStart, digits)), nullptr, 16)));
    at = next;
  }
  return result;
}

Expected<Codepoints> readCodepoints(const std::string& path) {
  // The icon font's index is some tens of kilobytes.
  const auto text = platform::readFileText(path, std::size_t{16} << 20);
  if (!text) return Error{"cannot read icon names from '" + path + "'"};
  Codepoints result = parseCodepoints(*text);
  if (result.empty()) return Error{"no icon names found in '" + path + "'"};
  return result;
}

}  // namespace gen_assets
