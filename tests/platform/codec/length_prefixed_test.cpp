/*
 * Checks a text format of two length bytes followed by UTF-8 bytes, first as written and then as
 * read back. Both directions return an optional: writing fails on a text that is too long, reading
 * on bytes that do not hold a whole, valid text.
 */
#include "platform/codec/length_prefixed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::codec::readLengthPrefixed;
using platform::codec::writeLengthPrefixed;

TEST(LengthPrefixed, WritesBigEndianLengthThenTheBytes) {
  auto ascii = writeLengthPrefixed("abcdefgh");
  ASSERT_TRUE(ascii.has_value());
  EXPECT_EQ(*ascii, (Bytes{0, 8, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}));

  std::string long300(300, 'x');
  auto longer = writeLengthPrefixed(long300);
  ASSERT_TRUE(longer.has_value());
  // 300 is 0x012C, so the high byte 0x01 comes first.
  EXPECT_EQ((*longer)[0], 0x01);
  EXPECT_EQ((*longer)[1], 0x2C);
  EXPECT_EQ(longer->size(), 302u);

  auto utf8 = writeLengthPrefixed("\xC3\xA9");  // one character, two bytes
  EXPECT_EQ(*utf8, (Bytes{0, 2, 0xC3, 0xA9}));
}

TEST(LengthPrefixed, LengthLimit) {
  // 65,535 is the most two bytes can count; one more is refused, not wrapped to 0.
  EXPECT_TRUE(writeLengthPrefixed(std::string(0xFFFF, 'a')).has_value());
  EXPECT_FALSE(writeLengthPrefixed(std::string(0x10000, 'a')).has_value());
}

TEST(LengthPrefixed, ReadsBackAndRejectsMalformedInput) {
  auto bytes = writeLengthPrefixed("{\"NO_REFRESH\":true}");
  EXPECT_EQ(readLengthPrefixed(*bytes), "{\"NO_REFRESH\":true}");
  Bytes trailing = *bytes;
  trailing.push_back('!');
  // Bytes after the stated length are ignored.
  EXPECT_EQ(readLengthPrefixed(trailing), "{\"NO_REFRESH\":true}");

  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"half a length", {0}},
      {"shorter than said", {0, 3, 'a', 'b'}},
      {"stray continuation byte", {0, 1, 0x80}},
      {"cut multi-byte sequence", {0, 1, 0xC3}},
      {"overlong slash", {0, 2, 0xC0, 0xAF}},
      {"surrogate", {0, 3, 0xED, 0xA0, 0x80}},
  };
  // The last four cases have a correct length, so only the UTF-8 check can refuse them.
  for (const auto& c : cases) EXPECT_FALSE(readLengthPrefixed(c.bytes).has_value()) << c.what;
  EXPECT_EQ(readLengthPrefixed(Bytes{0, 0}), "");
}

}  // namespace
