/*
 * Compresses byte strings to zlib streams and inflates them again, checking the header, the
 * refusal of damaged streams and the cap on output size.
 */
#include "platform/codec/zlib_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::codec::deflateZlib;
using platform::codec::inflateZlib;

TEST(ZlibStream, RoundTripsSmallAndLargeInputs) {
  Bytes large;
  for (int i = 0; i < 200000; ++i) large.push_back(static_cast<std::uint8_t>((i * 7) % 251));
  for (const Bytes& input : {Bytes{}, Bytes{'a'}, large}) {
    Bytes packed = deflateZlib(input);
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(packed[0] & 0x0F, 8) << "deflate method in the RFC 1950 header";
    // The two header bytes, read as one big-endian number, must be a multiple of 31.
    EXPECT_EQ(((packed[0] << 8) | packed[1]) % 31, 0) << "header check bits";
    auto unpacked = inflateZlib(packed);
    ASSERT_TRUE(unpacked.has_value());
    EXPECT_EQ(*unpacked, input);
  }
}

TEST(ZlibStream, RejectsWhatIsNotOneWholeStream) {
  Bytes packed = deflateZlib(Bytes(1000, 'z'));
  Bytes badChecksum = packed;
  // A zlib stream ends in a four-byte checksum. Flipping its last byte spoils the check, and
  // dropping three bytes below leaves it incomplete.
  badChecksum.back() ^= 0xFF;
  Bytes truncated(packed.begin(), packed.end() - 3);
  std::string plainText = "\x00\x02{}";
  Bytes uncompressed(plainText.begin(), plainText.end());
  for (const Bytes& input : {Bytes{}, badChecksum, truncated, uncompressed}) {
    EXPECT_FALSE(inflateZlib(input).has_value());
  }
}

TEST(ZlibStream, StopsAtTheOutputLimit) {
  Bytes packed = deflateZlib(Bytes(100000, 0));
  // The limit is inclusive: 100,000 bytes fit a limit of 100,000, while 99,999 gives no result
  // rather than a shortened one.
  EXPECT_FALSE(inflateZlib(packed, 99999).has_value());
  EXPECT_TRUE(inflateZlib(packed, 100000).has_value());
}

}  // namespace
