#include "platform/ext/geocoder_protocol.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/files.h"
#include "tests/support/paths.h"

namespace {

namespace geocoder = platform::ext::geocoder;
namespace fs = std::filesystem;

// An expected notice: null for none; an object level is compared as JSON.
void expectNotice(const std::optional<geocoder::Notice>& notice, const nlohmann::json& expected,
                  const std::string& name) {
  if (expected.is_null()) {
    EXPECT_FALSE(notice.has_value()) << name;
    return;
  }
  ASSERT_TRUE(notice.has_value()) << name;
  EXPECT_EQ(notice->code, expected["code"]) << name;
  if (expected["level"].is_object())
    EXPECT_EQ(nlohmann::json::parse(notice->level), expected["level"]) << name;
  else
    EXPECT_EQ(notice->level, expected["level"]) << name;
}

TEST(GeocoderProtocol, RepliesFromTheFixtureTable) {
  int searched = 0, reversed = 0;
  for (const auto& entry : fs::directory_iterator(testing_support::testDataDir() / "geocoder")) {
    std::string file = entry.path().filename().string();
    const std::string suffix = ".in.json";
    if (file.size() <= suffix.size() || file.substr(file.size() - suffix.size()) != suffix)
      continue;
    std::string name = file.substr(0, file.size() - suffix.size());
    std::string body = testing_support::readText(entry.path());
    auto expected = nlohmann::json::parse(
        testing_support::readText(entry.path().parent_path() / (name + ".expected.json")));
    if (name.rfind("search_", 0) == 0) {
      expectNotice(geocoder::searchReplyNotice(body), expected, name);
      ++searched;
    } else {
      expectNotice(geocoder::reverseReplyNotice(body), expected, name);
      ++reversed;
    }
  }
  EXPECT_GE(searched, 5);
  EXPECT_GE(reversed, 4);
}

TEST(GeocoderProtocol, AddressesOfTheTwoRequests) {
  EXPECT_EQ(geocoder::searchUrl("http://127.0.0.1:9000", "Singapore 238801"),
            "http://127.0.0.1:9000/geocode/search?q=Singapore%20238801");
  EXPECT_EQ(geocoder::searchUrl("http://127.0.0.1:9000/", "a&b=c#d/e?"),
            "http://127.0.0.1:9000/geocode/search?q=a%26b%3Dc%23d%2Fe%3F");
  EXPECT_EQ(geocoder::searchUrl("http://h", "Caf\xC3\xA9 ~-._"),
            "http://h/geocode/search?q=Caf%C3%A9%20~-._");
  EXPECT_EQ(geocoder::reverseUrl("http://127.0.0.1:9000", 1.299, 103.8456),
            "http://127.0.0.1:9000/geocode/reverse?lat=1.299&lng=103.8456");
  EXPECT_EQ(geocoder::reverseUrl("http://h//", -1.5, 0.1),
            "http://h/geocode/reverse?lat=-1.5&lng=0.1");
}

}  // namespace
