#pragma once
// zlib streams (RFC 1950) in memory: what the stored settings, the sealed service
// configuration and the shipped resources are compressed with.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform::codec {

std::vector<std::uint8_t> deflateZlib(std::span<const std::uint8_t> bytes);

// nullopt when the bytes are not one complete zlib stream (bad header, bad checksum,
// truncated), or when the inflated size would pass maxOutput.
std::optional<std::vector<std::uint8_t>> inflateZlib(std::span<const std::uint8_t> bytes,
                                                     std::size_t maxOutput = 64u << 20);

}  // namespace platform::codec
