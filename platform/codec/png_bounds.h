#pragma once
// What a PNG costs to decode, read from its chunks before any pixel memory is taken: the
// header's size and depth, and how many bytes its image data inflates to (counted through a
// small buffer, never held). A picture from outside is decoded only within these bounds, so
// that a few hundred bytes can never ask for gigabytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

struct ImageLimits {
  int maxWidth = 2048;
  int maxHeight = 2048;
  std::size_t maxDecodedBytes = std::size_t{16} << 20;  // as 8-bit RGBA
};

struct PngCheck {
  enum class Kind {
    kWithin,     // a PNG within the limits: it may be decoded
    kNoPicture,  // not a PNG, or a damaged one
    kTooLarge,   // a PNG larger than the limits, or whose data inflates beyond its header
  };
  Kind kind = Kind::kWithin;
  std::string reason;  // empty when within
  bool within() const { return kind == Kind::kWithin; }
};

PngCheck checkPng(std::span<const std::uint8_t> bytes, const ImageLimits& limits);

// Whether bytes are a picture the decoder refuses: a PNG too large, or a picture of another
// format (GIF, JPEG, BMP, PSD, PNM, Radiance, Softimage), by its signature.
bool isRefusedPicture(std::span<const std::uint8_t> bytes, const ImageLimits& limits);

}  // namespace platform
