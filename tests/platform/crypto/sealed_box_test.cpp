/*
 * Seals byte strings under key material and opens them again, checking both the round trip and the
 * ways opening must fail. Both seal and open return a result carrying ok(), error and bytes, so
 * the tests assert ok() before they use the bytes of a successful step. The failure tests start
 * from one good box and damage a copy, shorten it, lengthen it or change the key. They share no
 * state, so they can run in any order.
 */
#include "platform/crypto/sealed_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

TEST(SealedBox, OpensWhatItSealed) {
  Bytes plain = bytesOf("a configuration that must stay private");
  Bytes key = bytesOf("key material");
  auto sealed = platform::crypto::seal(plain, key);
  ASSERT_TRUE(sealed.ok()) << sealed.error;
  // The payload adds exactly its own length to the fixed header and tag, so padding the ciphertext
  // would break this sum.
  EXPECT_EQ(sealed.bytes.size(),
            platform::crypto::kSealedHeaderSize + plain.size() + platform::crypto::kSealedTagSize);
  auto opened = platform::crypto::open(sealed.bytes, key);
  ASSERT_TRUE(opened.ok()) << opened.error;
  EXPECT_EQ(opened.bytes, plain);
}

TEST(SealedBox, EmptyPayloadAndEmptyKeyMaterialRoundTrip) {
  auto sealed = platform::crypto::seal({}, {});
  ASSERT_TRUE(sealed.ok()) << sealed.error;
  auto opened = platform::crypto::open(sealed.bytes, {});
  ASSERT_TRUE(opened.ok()) << opened.error;
  EXPECT_TRUE(opened.bytes.empty());
  // A key of one zero byte must not count as the empty key, which would happen if short keys were
  // filled up with zeros.
  EXPECT_FALSE(platform::crypto::open(sealed.bytes, Bytes{0}).ok());
}

TEST(SealedBox, CiphertextHidesThePlainTextAndVariesPerSeal) {
  Bytes plain = bytesOf("AccountKey-AccountKey-AccountKey");
  Bytes key = bytesOf("k");
  auto first = platform::crypto::seal(plain, key);
  auto second = platform::crypto::seal(plain, key);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE(first.bytes, second.bytes);  // fresh salt and nonce each time
  std::string asText(first.bytes.begin(), first.bytes.end());
  EXPECT_EQ(asText.find("AccountKey"), std::string::npos);
}

TEST(SealedBox, EveryFlippedByteFailsAuthentication) {
  Bytes plain = bytesOf("{\"x\":1}");
  Bytes key = bytesOf("material");
  auto sealed = platform::crypto::seal(plain, key);
  ASSERT_TRUE(sealed.ok());
  // The index runs over the whole box, so header, ciphertext and tag are all covered by
  // authentication.
  for (std::size_t i = 0; i < sealed.bytes.size(); ++i) {
    Bytes tampered = sealed.bytes;
    tampered[i] ^= 0x01;
    auto opened = platform::crypto::open(tampered, key);
    EXPECT_FALSE(opened.ok()) << "byte " << i;
    // A failed open must hand back no bytes, not even a partly decrypted payload.
    EXPECT_TRUE(opened.bytes.empty()) << "byte " << i;
  }
}

TEST(SealedBox, TruncationsAndOtherKeysFail) {
  Bytes plain = bytesOf("payload payload payload");
  Bytes key = bytesOf("material");
  auto sealed = platform::crypto::seal(plain, key);
  ASSERT_TRUE(sealed.ok());
  // Sizes run from 0 to one below the full length, so the complete box is the one prefix left out.
  for (std::size_t size = 0; size < sealed.bytes.size(); ++size) {
    Bytes cut(sealed.bytes.begin(), sealed.bytes.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(platform::crypto::open(cut, key).ok()) << "size " << size;
  }
  Bytes extended = sealed.bytes;
  extended.push_back(0);
  EXPECT_FALSE(platform::crypto::open(extended, key).ok());
  for (const char* other : {"materiaL", "material ", "", "m"}) {
    auto opened = platform::crypto::open(sealed.bytes, bytesOf(other));
    EXPECT_FALSE(opened.ok()) << other;
    EXPECT_EQ(opened.error, "authentication failed");
  }
}

TEST(SealedBox, ErrorsNeverRepeatTheKeyMaterial) {
  Bytes key = bytesOf("s3cr3t-material");
  auto sealed = platform::crypto::seal(bytesOf("x"), key);
  ASSERT_TRUE(sealed.ok());
  // Three ways to fail: no input at all, five bytes that are too short for a box, and a whole box
  // opened with the wrong key.
  for (auto bytes : {Bytes{}, Bytes{'V', 'L', 'S', 'B', 9}, sealed.bytes}) {
    auto opened = platform::crypto::open(bytes, bytesOf("wrong"));
    EXPECT_EQ(opened.error.find("s3cr3t"), std::string::npos);
    EXPECT_EQ(opened.error.find("wrong"), std::string::npos);
  }
}

}  // namespace
