#pragma once
// zlib streams (RFC 1950) in memory: what the stored settings, the sealed service
// configuration and the shipped resources are compressed with.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace platform::codec {

std::vector<std::uint8_t> deflateZlib(std::span<const std::uint8_t> bytes);

// nullopt when the bytes are not one complete zlib stream (bad header, bad checksum,
// truncated), or when the inflated size would pass maxOutput.
// The same, each piece of output handed to `sink` as it comes, so that the caller chooses
// where it lives (a secret's wiping buffer); false on the failures above. The work buffer is
// zeroed before returning.
bool inflateZlibInto(std::span<const std::uint8_t> bytes, std::size_t maxOutput,
                     const std::function<void(std::span<const std::uint8_t>)>& sink);
std::optional<std::vector<std::uint8_t>> inflateZlib(std::span<const std::uint8_t> bytes,
                                                     std::size_t maxOutput = 64u << 20);

}  // namespace platform::codec
