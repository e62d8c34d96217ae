#pragma once
// Authenticated encryption of a small resource: AES-256-GCM with a key derived by
// HKDF-SHA256 from caller-supplied key material and a random salt. The sealed form is
//
//   "VLSB" | version 1 | salt (16) | nonce (12) | ciphertext | tag (16)
//
// and the header before the ciphertext is authenticated too, so any change to any byte,
// a truncation or other key material makes opening fail. Key material and derived keys
// are never part of an error message.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::crypto {

struct SealResult {
  std::vector<std::uint8_t> bytes;
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

inline constexpr std::size_t kSealedHeaderSize = 4 + 1 + 16 + 12;
inline constexpr std::size_t kSealedTagSize = 16;

SealResult seal(std::span<const std::uint8_t> plain, std::span<const std::uint8_t> keyMaterial);
SealResult open(std::span<const std::uint8_t> sealed, std::span<const std::uint8_t> keyMaterial);

}  // namespace platform::crypto
