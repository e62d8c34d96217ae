#include "platform/codec/png_bounds.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "platform/codec/bitmap.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = platform::PngCheck::Kind;

void put32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(Bytes& out, const char* type, const Bytes& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  put32(out, static_cast<std::uint32_t>(::crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// An 8-bit RGBA PNG whose header says width x height and whose image data inflates to
// `rawBytes` zero bytes (the right amount is height * (1 + 4 * width)).
Bytes png(std::uint32_t width, std::uint32_t height, std::size_t rawBytes) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  put32(header, width);
  put32(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});
  chunk(out, "IHDR", header);
  Bytes raw(rawBytes, 0);
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(size);
  EXPECT_EQ(compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
  packed.resize(size);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", {});
  return out;
}

Bytes cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// The picture with a chunk before IEND that declares far more bytes than follow.
Bytes withBogusChunk(Bytes picture) {
  Bytes bogus;
  put32(bogus, 0x7A00000E);
  bogus.insert(bogus.end(), {'I', 'D', 'A', 'T', 0, 0, 0, 0});
  picture.insert(picture.end() - 12, bogus.begin(), bogus.end());
  return picture;
}

std::size_t rowsOf(std::uint32_t width, std::uint32_t height) {
  return std::size_t{height} * (1 + 4 * std::size_t{width});
}

TEST(PngBounds, TheHeaderAndTheInflatedDataDecideBeforeAnyPixelMemory) {
  struct Case {
    const char* name;
    Bytes bytes;
    Kind kind;
  };
  const Case cases[] = {
      {"small and right", png(16, 16, rowsOf(16, 16)), Kind::kWithin},
      {"at the limit", png(2048, 2048, rowsOf(2048, 2048)), Kind::kWithin},
      {"too wide", png(2049, 1, rowsOf(2049, 1)), Kind::kTooLarge},
      {"too tall", png(1, 2049, rowsOf(1, 2049)), Kind::kTooLarge},
      // A header of some 2 GB in 139 bytes or so: refused from the header alone.
      {"gigabytes announced", png(20000, 24500, 16), Kind::kTooLarge},
      {"data beyond its header", png(16, 16, 1 << 20), Kind::kTooLarge},
      {"data short of its header", png(16, 16, 10), Kind::kWithin},
      {"no picture", Bytes{'h', 'e', 'l', 'l', 'o'}, Kind::kNoPicture},
      {"cut in its header", cut(png(16, 16, 10), 20), Kind::kNoPicture},
      {"cut in its data", cut(png(64, 64, rowsOf(64, 64)), 50), Kind::kNoPicture},
      // Found by fuzzing: after the whole image data, a chunk declaring 2 GB that is not
      // there. The decoder would size its buffer for it.
      {"a chunk beyond the bytes after the data", withBogusChunk(png(9, 9, rowsOf(9, 9))),
       Kind::kNoPicture},
  };
  for (const Case& c : cases) {
    const platform::PngCheck check = platform::checkPng(c.bytes, {});
    EXPECT_EQ(check.kind, c.kind) << c.name << ": " << check.reason;
  }
  // The decoded size counts too, where a caller asks for less.
  EXPECT_EQ(platform::checkPng(png(1024, 1024, rowsOf(1024, 1024)), {2048, 2048, 1 << 20}).kind,
            Kind::kTooLarge);
}

TEST(PngBounds, OnlyPngIsDecodedAndOtherPicturesAreRefused) {
  // A 63-byte GIF announcing a 65535 x 65535 screen: the decoder it was meant for would
  // allocate for it; it is refused by its signature.
  Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0};
  gif.resize(63, 0);
  const std::vector<std::pair<const char*, Bytes>> others = {
      {"GIF", gif},
      {"PPM",
       {'P', '6', '\n', '9', '9', '9', '9', '9', ' ', '9', '9', '9', '9', '9', '\n', '2', '5', '5',
        '\n'}},
      {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0}},
      {"PSD", {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 4}},
      {"BMP", {'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0}},
  };
  for (const auto& [name, bytes] : others) {
    EXPECT_FALSE(platform::decodeImage(bytes).has_value()) << name;
    EXPECT_TRUE(platform::isRefusedPicture(bytes, {})) << name;
  }
  EXPECT_TRUE(platform::isRefusedPicture(png(4096, 16, 16), {}));
  EXPECT_FALSE(platform::isRefusedPicture(png(16, 16, rowsOf(16, 16)), {}));
  EXPECT_FALSE(platform::isRefusedPicture(Bytes{'<', 'h', 't', 'm', 'l', '>'}, {}));

  // What is within decodes, with the pixels stb gives.
  const auto decoded = platform::decodeImage(png(16, 16, rowsOf(16, 16)));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->width, 16);
  EXPECT_EQ(decoded->pixel(3, 3), 0u);
}

}  // namespace
