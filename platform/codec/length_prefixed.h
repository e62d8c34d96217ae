#pragma once
// Texts written with a 2-byte big-endian length followed by that many bytes of UTF-8, the
// form the stored settings and the configuration's key material take.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::codec {

inline constexpr std::size_t kMaxPrefixedLength = 0xFFFF;

// nullopt when the text is longer than the 2-byte length can say.
std::optional<std::vector<std::uint8_t>> writeLengthPrefixed(std::string_view text);

// Reads one text from the start of the bytes; nullopt when the bytes are shorter than the
// length says or the text is not valid UTF-8. Bytes after the text are ignored.
std::optional<std::string> readLengthPrefixed(std::span<const std::uint8_t> bytes);

// Whether the bytes are well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool isValidUtf8(std::string_view text);

}  // namespace platform::codec
