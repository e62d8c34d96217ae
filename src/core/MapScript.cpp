/*
 * Turns values into text that can be placed inside a script call or markup. string and
 * singleQuoted share quoted, which decodes the UTF-8 into code points and writes each one as plain
 * ASCII, a short escape or UTF-16 units; they differ in the closing quote alone. number yields
 * nothing when there is no literal, so callers must handle the empty case.
 */
#include "core/MapScript.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/codec/markup.h"

namespace map_script {

namespace {

// The code points of UTF-8 text, U+FFFD for each byte that starts no valid sequence.
template <typename Emit>
void forEachCodePoint(std::string_view text, Emit emit) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::uint32_t cp = 0xFFFD;
    std::size_t length = 1;
    if (lead < 0x80) {
      cp = lead;
    } else {
      std::size_t need = 0;
      std::uint32_t value = 0, min = 0;
      if ((lead & 0xE0) == 0xC0) {
        need = 1;
        value = lead & 0x1F;
        // The smallest code point that needs this length; the bytes C0 AF would give 2F, below 80
        // hex, and are refused as overlong.
        min = 0x80;
      } else if ((lead & 0xF0) == 0xE0) {
        need = 2;
        value = lead & 0x0F;
        min = 0x800;
      } else if ((lead & 0xF8) == 0xF0) {
        need = 3;
        value = lead & 0x07;
        min = 0x10000;
      }
      // A stray continuation byte leaves need at 0, and a sequence cut off by the end of the text
      // is not read past it.
      bool ok = need > 0 && i + need < text.size();
      for (std::size_t k = 1; ok && k <= need; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) ok = false;
        value = (value << 6) | (next & 0x3F);
      }
      // Surrogates and values past 10FFFF are no characters. After a refusal just one byte is
      // skipped, so E2 followed by "A" gives U+FFFD and then "A".
      if (ok && value >= min && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
        cp = value;
        length = need + 1;
      }
    }
    emit(cp);
    i += length;
  }
}

void appendUnit(std::string& out, std::uint32_t unit) {
  char escape[8];
  // Units are at most FFFF, so six characters and the terminator fit the eight bytes.
  std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
  out += escape;
}

std::string quoted(std::string_view text, char quote) {
  std::string out(1, quote);
  forEachCodePoint(text, [&](std::uint32_t cp) {
    switch (cp) {
      case '\\':
        out += "\\\\";
        return;
      case '\n':
        out += "\\n";
        return;
      case '\r':
        out += "\\r";
        return;
      case '\t':
        out += "\\t";
        return;
      default:
        break;
    }
    if (cp == static_cast<unsigned char>(quote)) {
      out.push_back('\\');
      out.push_back(quote);
    } else if (cp >= 0x20 && cp < 0x7F && cp != '<' && cp != '>' && cp != '"' && cp != '\'') {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x10000) {
      appendUnit(out, cp);
    } else {
      // Beyond FFFF a script string needs a surrogate pair: 1F600 leaves F600, which gives D83D
      // and DE00.
      const std::uint32_t v = cp - 0x10000;
      appendUnit(out, 0xD800 + (v >> 10));
      appendUnit(out, 0xDC00 + (v & 0x3FF));
    }
  });
  out.push_back(quote);
  return out;
}

}  // namespace

std::optional<std::string> number(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  char text[64];
  // Writes the shortest form that reads back, whatever the locale, and no terminator; the end
  // pointer bounds the text.
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  if (ec != std::errc()) return std::nullopt;
  return std::string(text, end);
}

std::string string(std::string_view text) {
  return quoted(text, '"');
}

std::string singleQuoted(std::string_view text) {
  return quoted(text, '\'');
}

std::string html(std::string_view text) {
  return platform::escapeMarkup(text);
}

}  // namespace map_script
