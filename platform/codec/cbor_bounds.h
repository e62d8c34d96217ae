#pragma once
// A check of untrusted CBOR (RFC 8949) before it is decoded: every declared length must fit
// in the bytes that follow, nesting stays within a depth, and the item count within a limit.
// It keeps a crafted value from making the decoder reserve gigabytes or recurse off the stack.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include <nlohmann/json.hpp>

namespace platform::codec {

struct CborLimits {
  std::size_t maxDepth = 64;
  std::size_t maxItems = 1'000'000;
};

// True when `bytes` hold exactly one well-formed item within the limits.
bool cborWithinBounds(std::span<const std::uint8_t> bytes, const CborLimits& limits = {});

// Decodes one item that passed the check above; nullopt for anything else (never throws).
std::optional<nlohmann::json> decodeBoundedCbor(std::span<const std::uint8_t> bytes,
                                                const CborLimits& limits = {});

}  // namespace platform::codec
