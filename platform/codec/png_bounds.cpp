#include "platform/codec/png_bounds.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <string_view>
#include <utility>

namespace platform {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t u32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

// Samples per pixel of each colour type the format defines; 0 for any other.
int channelsOf(std::uint8_t colourType) {
  switch (colourType) {
    case 0:
      return 1;  // grey
    case 2:
      return 3;  // RGB
    case 3:
      return 1;  // palette index
    case 4:
      return 2;  // grey and alpha
    case 6:
      return 4;  // RGBA
    default:
      return 0;
  }
}

}  // namespace

PngCheck checkPng(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
  using Kind = PngCheck::Kind;
  auto no = [](std::string reason) { return PngCheck{Kind::kNoPicture, std::move(reason)}; };
  auto large = [](std::string reason) { return PngCheck{Kind::kTooLarge, std::move(reason)}; };
  // Signature, then IHDR: length 13, type, width, height, depth, colour type, ... , CRC.
  if (bytes.size() < 8 + 8 + 13 + 4 || std::memcmp(bytes.data(), kSignature, 8) != 0)
    return no("not a PNG");
  const std::uint8_t* ihdr = bytes.data() + 8;
  if (u32(ihdr) != 13 || std::memcmp(ihdr + 4, "IHDR", 4) != 0) return no("no PNG header");
  const std::uint32_t width = u32(ihdr + 8);
  const std::uint32_t height = u32(ihdr + 12);
  const int depth = ihdr[16];
  const int channels = channelsOf(ihdr[17]);
  const bool interlaced = ihdr[20] != 0;
  if (width == 0 || height == 0 || channels == 0 ||
      (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16))
    return no("a PNG header of no picture");
  if (width > static_cast<std::uint32_t>(limits.maxWidth) ||
      height > static_cast<std::uint32_t>(limits.maxHeight))
    return large("a picture of " + std::to_string(width) + "x" + std::to_string(height) +
                 ", larger than allowed");
  if (std::uint64_t{width} * height * 4 > limits.maxDecodedBytes)
    return large("a picture larger than allowed decoded");

  // The filtered rows the header announces: a filter byte and the packed samples per row; the
  // seven passes of an interlaced picture add at most a byte and a partial byte per pass row.
  const std::uint64_t rowBytes = (std::uint64_t{width} * channels * depth + 7) / 8;
  std::uint64_t expected = std::uint64_t{height} * (1 + rowBytes);
  if (interlaced) expected += 7 * (std::uint64_t{height} + 7) * 2;

  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return no("cannot inflate");
  std::array<std::uint8_t, std::size_t{64} * 1024> sink{};
  std::uint64_t inflated = 0;
  bool ended = false;
  std::string refusal;
  Kind kind = Kind::kNoPicture;
  std::size_t at = 8;
  // Every chunk up to IEND must lie within the bytes: the decoder sizes its buffer for image
  // data from a chunk's declared length before it reads the chunk.
  while (refusal.empty()) {
    if (bytes.size() - at < 12) {
      refusal = "a PNG cut short";
      break;
    }
    const std::uint32_t length = u32(bytes.data() + at);
    const std::uint8_t* type = bytes.data() + at + 4;
    if (length > bytes.size() - at - 12) {
      refusal = "a PNG chunk beyond the bytes";
      break;
    }
    const std::uint8_t* data = bytes.data() + at + 8;
    if (std::memcmp(type, "IEND", 4) == 0) break;
    if (std::memcmp(type, "IDAT", 4) == 0 && !ended) {
      zs.next_in = const_cast<std::uint8_t*>(data);
      zs.avail_in = length;
      while (zs.avail_in > 0 && !ended) {
        zs.next_out = sink.data();
        zs.avail_out = static_cast<uInt>(sink.size());
        const int rc = ::inflate(&zs, Z_NO_FLUSH);
        inflated += sink.size() - zs.avail_out;
        if (inflated > expected) {
          refusal = "image data larger than its header";
          kind = Kind::kTooLarge;
          break;
        }
        if (rc == Z_STREAM_END) {
          ended = true;
        } else if (rc != Z_OK) {
          refusal = "image data that does not inflate";
          break;
        }
      }
    }
    at += 12 + std::size_t{length};
  }
  inflateEnd(&zs);
  if (refusal.empty() && inflated == 0) refusal = "a PNG without image data";
  if (refusal.empty()) return {};
  return PngCheck{kind, std::move(refusal)};
}

bool isRefusedPicture(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
  auto startsWith = [&](std::string_view magic) {
    return bytes.size() >= magic.size() &&
           std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
  };
  if (startsWith(std::string_view(reinterpret_cast<const char*>(kSignature), 8)))
    return checkPng(bytes, limits).kind == PngCheck::Kind::kTooLarge;
  for (std::string_view magic : {"GIF87a", "GIF89a", "\xFF\xD8\xFF", "BM", "8BPS", "#?RADIANCE",
                                 "#?RGBE", "\x53\x80\xF6\x34"})
    if (startsWith(magic)) return true;
  // Netpbm: "P1" to "P7" and a blank.
  return bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '7' &&
         (bytes[2] == ' ' || bytes[2] == '\n' || bytes[2] == '\r' || bytes[2] == '\t');
}

}  // namespace platform
