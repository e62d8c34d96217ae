/*
 * Checks the pure text side of the geocoder: the addresses of the two requests and the notice made
 * from a reply body, with no network involved. Reply bodies are fixture files, each paired with a
 * golden file that holds the expected notice, and the start of a file's name picks the parser it
 * goes through. The parameter list is read from the directory, so a new pair of files becomes a
 * test without a change here.
 */
#include "platform/ext/geocoder_protocol.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/files.h"
#include "tests/support/golden.h"
#include "tests/support/paths.h"

namespace {

namespace geocoder = platform::ext::geocoder;
namespace fs = std::filesystem;

fs::path fixtures() {
  return testing_support::testDataDir() / "geocoder";
}

// A notice as its golden writes it: null for none; a level that is a JSON object as the
// object, any other as its text.
nlohmann::json written(const std::optional<geocoder::Notice>& notice) {
  if (!notice) return nullptr;
  // Parsing without exceptions: text that is not JSON gives a discarded value, which is not an
  // object and so falls back to plain text below.
  nlohmann::json level = nlohmann::json::parse(notice->level, nullptr, false);
  // A level such as "5" parses as a number but is still written as the string it was.
  if (!level.is_object()) level = notice->level;
  return {{"code", notice->code}, {"level", level}};
}

// Each NAME.in.json is a reply body of the request its name begins with (search_ or
// reverse_); NAME.expected.json, its golden, the notice it gives.
class GeocoderReply : public ::testing::TestWithParam<std::string> {};

TEST_P(GeocoderReply, GivesItsGoldenNotice) {
  const std::string& name = GetParam();
  const std::string body = testing_support::readText(fixtures() / (name + ".in.json"));
  const auto notice = name.starts_with("search_") ? geocoder::searchReplyNotice(body)
                                                  : geocoder::reverseReplyNotice(body);
  EXPECT_TRUE(
      testing_support::matchesGoldenJson(fixtures() / (name + ".expected.json"), written(notice)));
}

INSTANTIATE_TEST_SUITE_P(Golden, GeocoderReply,
                         ::testing::ValuesIn(testing_support::fixtureNames(fixtures(), ".in.json")),
                         [](const auto& info) { return testing_support::testName(info.param); });

// The table comes from a directory listing, so lost files would just mean fewer tests; these
// minimums make that a failure.
TEST(GeocoderProtocol, TheFixtureTableHoldsBothRequests) {
  int searched = 0, reversed = 0;
  for (const std::string& name : testing_support::fixtureNames(fixtures(), ".in.json"))
    ++(name.starts_with("search_") ? searched : reversed);
  EXPECT_GE(searched, 5);
  EXPECT_GE(reversed, 4);
}

TEST(GeocoderProtocol, AddressesOfTheTwoRequests) {
  EXPECT_EQ(geocoder::searchUrl("http://127.0.0.1:9000", "Singapore 238801"),
            "http://127.0.0.1:9000/geocode/search?q=Singapore%20238801");
  // A trailing slash on the base is not doubled, and characters with a meaning in a query are
  // escaped, so "&" cannot start another parameter.
  EXPECT_EQ(geocoder::searchUrl("http://127.0.0.1:9000/", "a&b=c#d/e?"),
            "http://127.0.0.1:9000/geocode/search?q=a%26b%3Dc%23d%2Fe%3F");
  // Escaping works byte by byte: the two UTF-8 bytes of "é" become %C3%A9, while "~-._" stay as
  // they are.
  EXPECT_EQ(geocoder::searchUrl("http://h", "Caf\xC3\xA9 ~-._"),
            "http://h/geocode/search?q=Caf%C3%A9%20~-._");
  EXPECT_EQ(geocoder::reverseUrl("http://127.0.0.1:9000", 1.299, 103.8456),
            "http://127.0.0.1:9000/geocode/reverse?lat=1.299&lng=103.8456");
  // Several trailing slashes are dropped too, and numbers are written with no padding zeros.
  EXPECT_EQ(geocoder::reverseUrl("http://h//", -1.5, 0.1),
            "http://h/geocode/reverse?lat=-1.5&lng=0.1");
}

}  // namespace
