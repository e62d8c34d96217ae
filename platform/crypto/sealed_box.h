#pragma once
// Authenticated encryption of a small resource: AES-256-GCM with a key derived by
// HKDF-SHA256 from caller-supplied key material and a random salt. The sealed form is
//
//   "VLSB" | version 2 | salt (16) | nonce (12) | ciphertext | tag (16)
//
// Version 1 files (whose key material came from a short suffix of the key text) are refused
// with kOldFormatMessage.
//
// and the header before the ciphertext is authenticated too, so any change to any byte,
// a truncation or other key material makes opening fail. Key material and derived keys
// are never part of an error message.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::crypto {

struct SealResult {
  std::vector<std::uint8_t> bytes;
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

inline constexpr std::size_t kSealedHeaderSize = 4 + 1 + 16 + 12;
inline constexpr std::string_view kOldFormatMessage =
    "sealed in the old format version 1, which is no longer accepted: seal it again with "
    "seal-config";
inline constexpr std::size_t kSealedTagSize = 16;

SealResult seal(std::span<const std::uint8_t> plain, std::span<const std::uint8_t> keyMaterial);
SealResult open(std::span<const std::uint8_t> sealed, std::span<const std::uint8_t> keyMaterial);

}  // namespace platform::crypto
