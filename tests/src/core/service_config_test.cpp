#include "core/ServiceConfig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/codec/zlib_stream.h"
#include "platform/crypto/sealed_box.h"
#include "tests/support/paths.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const nlohmann::json& sampleConfig() {
  static const nlohmann::json config = {
      {"DATA_MALL",
       {{"method", "GET"},
        {"baseUrl", "http://127.0.0.1:8080"},
        {"headers",
         nlohmann::json::array({nlohmann::json::array({"AccountKey", "test-account-key"}),
                                nlohmann::json::array({"accept", "application/json"})})}}},
      {"NOWCAST",
       {{"method", "GET"},
        {"url", "http://127.0.0.1:8080/nowcast"},
        {"headers", nlohmann::json::array()}}},
      {"GMAPS", "http://127.0.0.1:8080/staticmap?center="}};
  return config;
}

constexpr const char* kKeyText = "deployment-text-0123ABCD";

// Runs an open with stdout and stderr captured; fails the test when anything was printed.
std::optional<nlohmann::json> openQuietly(const Bytes& resource, const std::string& keyText) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  auto config = ServiceConfig::open(resource, keyText);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  return config;
}

TEST(ServiceConfig, KeyMaterialIsTheLastEightCharactersLengthPrefixed) {
  struct Case {
    std::string text;
    Bytes expected;
  };
  const Case cases[] = {
      {"0123456789ABCDEFGH", {0, 8, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}},
      {"ABCDEFGH", {0, 8, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}},
      {"abc", {0, 3, 'a', 'b', 'c'}},
      {"", {0, 0}},
      // Characters, not bytes: eight code points of which one takes two bytes.
      {"xx\xC3\xA9"
       "1234567",
       {0, 9, 0xC3, 0xA9, '1', '2', '3', '4', '5', '6', '7'}},
  };
  for (const auto& c : cases) EXPECT_EQ(ServiceConfig::keyMaterial(c.text), c.expected) << c.text;
  EXPECT_FALSE(ServiceConfig::keyMaterial("bad \xFF text").has_value());
}

TEST(ServiceConfig, SealThenOpenRoundTripsTheThreeFields) {
  auto sealed = ServiceConfig::seal(sampleConfig(), kKeyText);
  ASSERT_TRUE(sealed.ok()) << sealed.error;
  auto config = openQuietly(sealed.bytes, kKeyText);
  ASSERT_TRUE(config.has_value());
  EXPECT_EQ((*config)["DATA_MALL"], sampleConfig()["DATA_MALL"]);
  EXPECT_EQ((*config)["NOWCAST"], sampleConfig()["NOWCAST"]);
  EXPECT_EQ((*config)["GMAPS"], "http://127.0.0.1:8080/staticmap?center=");
  std::string asText(sealed.bytes.begin(), sealed.bytes.end());
  EXPECT_EQ(asText.find("test-account-key"), std::string::npos);
}

TEST(ServiceConfig, OnlyTheLastEightCharactersOfTheKeyTextMatter) {
  auto sealed = ServiceConfig::seal(sampleConfig(), "first-0123ABCD");
  ASSERT_TRUE(sealed.ok());
  EXPECT_TRUE(openQuietly(sealed.bytes, "other prefix 0123ABCD").has_value());
  EXPECT_FALSE(openQuietly(sealed.bytes, "first-0123ABCE").has_value());
  EXPECT_FALSE(openQuietly(sealed.bytes, "first-0123ABC").has_value());
}

TEST(ServiceConfig, TamperedTruncatedOrWronglyKeyedResourceGivesNothingAndSaysNothing) {
  auto sealed = ServiceConfig::seal(sampleConfig(), kKeyText);
  ASSERT_TRUE(sealed.ok());
  const Bytes& good = sealed.bytes;
  struct Case {
    const char* what;
    Bytes resource;
    std::string keyText;
  };
  std::vector<Case> cases;
  for (std::size_t at :
       {std::size_t{0}, std::size_t{4}, std::size_t{10}, good.size() / 2, good.size() - 1}) {
    Bytes flipped = good;
    flipped[at] ^= 0x20;
    cases.push_back({"flipped byte", flipped, kKeyText});
  }
  cases.push_back({"truncated by one", Bytes(good.begin(), good.end() - 1), kKeyText});
  cases.push_back({"only the header", Bytes(good.begin(), good.begin() + 20), kKeyText});
  cases.push_back({"empty", {}, kKeyText});
  cases.push_back({"wrong key text", good, "deployment-text-0123ABCE"});
  cases.push_back({"empty key text", good, ""});
  for (const auto& c : cases) EXPECT_FALSE(openQuietly(c.resource, c.keyText)) << c.what;
}

TEST(ServiceConfig, AuthenticPayloadThatIsNoConfigurationGivesNothing) {
  auto key = *ServiceConfig::keyMaterial(kKeyText);
  auto sealRaw = [&](const std::string& text, bool compress) {
    Bytes bytes(text.begin(), text.end());
    if (compress) bytes = platform::codec::deflateZlib(bytes);
    return platform::crypto::seal(bytes, key).bytes;
  };
  EXPECT_FALSE(openQuietly(sealRaw("{\"GMAPS\":\"x\"}", false), kKeyText)) << "not zlib";
  EXPECT_FALSE(openQuietly(sealRaw("{\"GMAPS\":", true), kKeyText)) << "not JSON";
  EXPECT_FALSE(openQuietly(sealRaw("[1,2,3]", true), kKeyText)) << "not an object";
  EXPECT_TRUE(openQuietly(sealRaw("{\"GMAPS\":\"x\"}", true), kKeyText)) << "control";
}

TEST(ServiceConfig, OpenFileReadsTheResourceAndMissingFileGivesNothing) {
  testing_support::TempDir dir;
  auto sealed = ServiceConfig::seal(sampleConfig(), kKeyText);
  auto path = dir.path() / "app_data";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(sealed.bytes.data()),
             static_cast<std::streamsize>(sealed.bytes.size()));
  EXPECT_EQ(ServiceConfig::openFile(path, kKeyText), sampleConfig());
  EXPECT_FALSE(ServiceConfig::openFile(dir.path() / "missing", kKeyText).has_value());
}

TEST(ServiceConfig, SealRefusesWhatCannotBeAConfiguration) {
  EXPECT_FALSE(ServiceConfig::seal(nlohmann::json::array(), kKeyText).ok());
  EXPECT_FALSE(ServiceConfig::seal(sampleConfig(), "bad \xFF").ok());
}

}  // namespace
