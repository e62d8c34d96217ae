/*
 * Converts text to and from a form with a 2-byte length in front, checking UTF-8 on reading. The
 * writer takes its bytes as they are, so text that is not UTF-8 can be written but will not be
 * read back.
 */
#include "platform/codec/length_prefixed.h"

namespace platform::codec {

std::optional<std::vector<std::uint8_t>> writeLengthPrefixed(std::string_view text) {
  if (text.size() > kMaxPrefixedLength) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() + 2);
  // High byte first: 300 bytes of text give 0x01 0x2C.
  out.push_back(static_cast<std::uint8_t>(text.size() >> 8));
  out.push_back(static_cast<std::uint8_t>(text.size() & 0xFF));
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

std::optional<std::string> readLengthPrefixed(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 2) return std::nullopt;
  std::size_t length = (std::size_t{bytes[0]} << 8) | bytes[1];
  // The size check above keeps this subtraction from wrapping around.
  if (bytes.size() - 2 < length) return std::nullopt;
  std::string text(bytes.begin() + 2, bytes.begin() + 2 + static_cast<std::ptrdiff_t>(length));
  if (!isValidUtf8(text)) return std::nullopt;
  return text;
}

bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The lead byte and its continuation bytes must all fit before any is read.
    if (text.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // kMin is indexed by continuation count: 0xC0 0x80 decodes to 0, below 0x80, so it is refused
    // as overlong.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace platform::codec
