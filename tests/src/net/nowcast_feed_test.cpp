// The nowcast feed as the app reads it: which bodies are feeds at all, which areas it takes,
// and the rain answer for a position.

#include "net/NowCastFeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "core/Location.h"
#include "tests/support/files.h"
#include "tests/support/golden.h"
#include "tests/support/paths.h"

namespace {

// EXPECT is used because gtest's ASSERT macros need a function returning void. A missing file is
// therefore recorded as a failure by name, and the read below still runs.
std::string fixture(const std::string& name) {
  const auto file = testing_support::testDataDir() / "nowcast" / name;
  EXPECT_TRUE(std::filesystem::is_regular_file(file)) << name;
  return testing_support::readText(file);
}

TEST(NowCastFeed, ReadsEveryAreaElementAtAnyDepthInDocumentOrder) {
  std::optional<NowCastFeed> feed = NowCastFeed::parse(fixture("nested_areas.xml"));
  ASSERT_TRUE(feed);
  const auto& areas = feed->areas();
  // "AREA" is another element: names compare exactly.
  ASSERT_EQ(areas.size(), 6u);
  const char* icons[] = {"SH", "FA", "RA", "RA", "TS", "PC"};
  // The size check above is fatal, so this loop cannot run past the six icons or index a shorter
  // list.
  for (std::size_t i = 0; i < areas.size(); ++i) EXPECT_EQ(areas[i].icon, icons[i]) << i;
  EXPECT_DOUBLE_EQ(areas[0].lat, 1.350772);
  EXPECT_DOUBLE_EQ(areas[0].lon, 103.839);
  EXPECT_DOUBLE_EQ(areas[1].lat, 1.357);
  // Missing or unreadable positions are not numbers.
  EXPECT_TRUE(std::isnan(areas[2].lat) && std::isnan(areas[2].lon));
  // The two coordinates are read independently: this area's latitude is not a number, while its
  // longitude is still kept.
  EXPECT_TRUE(std::isnan(areas[3].lat));
  EXPECT_DOUBLE_EQ(areas[3].lon, 103.8);
  // Blanks around a number and a plus sign are read as the number.
  EXPECT_DOUBLE_EQ(areas[4].lat, 1.3);
  EXPECT_DOUBLE_EQ(areas[4].lon, 103.9);
}

TEST(NowCastFeed, AFeedWithoutAreasIsAFeed) {
  std::optional<NowCastFeed> feed = NowCastFeed::parse(fixture("no_areas.xml"));
  // An empty optional means the body was refused, while a feed with an empty list means it was
  // accepted. The fatal check also keeps the next line from dereferencing nothing.
  ASSERT_TRUE(feed);
  EXPECT_TRUE(feed->areas().empty());
}

class NotWellFormed : public ::testing::TestWithParam<const char*> {};

TEST_P(NotWellFormed, IsNoFeed) {
  EXPECT_FALSE(NowCastFeed::parse(fixture(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(
    NowCastFeed, NotWellFormed,
    ::testing::Values("truncated.xml", "unclosed_element.xml", "two_roots.xml", "text_only.xml",
                      "json_body.xml", "text_beside_root.xml", "bad_attribute_quote.xml",
                      "empty.xml"),
    [](const auto& info) {
      // Dropping four characters removes ".xml", so "two_roots.xml" gives "two_roots". Every value
      // in the list must keep that ending, and the names must stay unique within the suite.
      return testing_support::testName(
          std::string_view(info.param).substr(0, std::string_view(info.param).size() - 4));
    });

TEST(NowCastFeed, DeepNestingAndOversizedBodies) {
  std::optional<NowCastFeed> deep = NowCastFeed::parse(fixture("deep_nesting.xml"));
  ASSERT_TRUE(deep);
  ASSERT_EQ(deep->areas().size(), 1u);
  EXPECT_EQ(deep->areas()[0].icon, "TS");

  // The closing tag is added after the loop, so the body is well formed and only its size can get
  // it refused. Each element is 17 bytes, so the text passes the limit by at most 17 before the
  // tag is added.
  std::string large = "<channel>";
  while (large.size() <= NowCastFeed::MAX_BODY_BYTES) large += "<area icon=\"RA\"/>";
  large += "</channel>";
  EXPECT_FALSE(NowCastFeed::parse(large));
}

TEST(NowCastFeed, RainCodes) {
  for (const char* code : {"RA", "PS", "SH", "TS"}) EXPECT_TRUE(NowCastFeed::isRainCode(code));
  // Codes match whole and exactly: lower case, a leading blank, the empty string and a longer word
  // starting with "RA" are all refused.
  for (const char* code : {"ra", "FA", "PC", "HA", "", "RAIN", "TL", " SH"})
    EXPECT_FALSE(NowCastFeed::isRainCode(code)) << code;
}

// A position `metres` north of (lat, lon) on the same meridian.
double latitudeNorth(double lat, double metres) {
  // Arc length over the earth's radius gives radians, which are then turned into degrees: 2500 m
  // is about 0.02246 degrees. Negative metres go south.
  return lat + metres / 6378137.0 * 180 / M_PI;
}

// Areas are written in the order given, which the equal-distance cases depend on. Icons go in
// unescaped, so they must hold no quotes or markup characters.
std::string feedOf(const std::vector<std::tuple<std::string, double, double>>& areas) {
  std::string xml = "<channel><weatherForecast>";
  for (const auto& [icon, lat, lon] : areas) {
    char line[160];
    // Ten decimals keep the rounding of a latitude to about a hundredth of a millimetre. A line
    // with a two-letter icon takes under 60 characters here, and a longer one would be cut off by
    // snprintf.
    std::snprintf(line, sizeof line, "<area icon=\"%s\" lat=\"%.10f\" lon=\"%.10f\"/>",
                  icon.c_str(), lat, lon);
    xml += line;
  }
  return xml + "</weatherForecast></channel>";
}

TEST(NowCastFeed, TheNearestAreaWithinTheRadiusDecides) {
  const double lat = 1.3, lon = 103.85;
  struct Case {
    const char* what;
    std::vector<std::tuple<std::string, double, double>> areas;
    bool rain;
  };
  // The first two cases list the farther area first, so simply taking the first area in the
  // document would give the wrong answer in both.
  const Case cases[] = {
      {"showers 2.4 km away, dry 2.6 km away",
       {{"FA", latitudeNorth(lat, 2600), lon}, {"SH", latitudeNorth(lat, 2400), lon}},
       true},
      {"dry 1 km away, rain 2 km away",
       {{"RA", latitudeNorth(lat, 2000), lon}, {"PC", latitudeNorth(lat, 1000), lon}},
       false},
      {"rain only beyond the radius", {{"TS", latitudeNorth(lat, 2600), lon}}, false},
      {"no area at all", {}, false},
      {"two areas at the same distance: the first decides",
       {{"RA", latitudeNorth(lat, 1500), lon}, {"FA", latitudeNorth(lat, -1500), lon}},
       true},
      {"the same the other way round",
       {{"FA", latitudeNorth(lat, 1500), lon}, {"RA", latitudeNorth(lat, -1500), lon}},
       false},
  };
  for (const Case& c : cases) {
    std::optional<NowCastFeed> feed = NowCastFeed::parse(feedOf(c.areas));
    ASSERT_TRUE(feed) << c.what;
    EXPECT_EQ(feed->rainNear(lat, lon, 2500), c.rain) << c.what;
  }
}

TEST(NowCastFeed, AnAreaExactlyAtTheRadiusCounts) {
  const double lat = 1.3, lon = 103.85;
  const double areaLat = latitudeNorth(lat, 2500);
  std::optional<NowCastFeed> feed = NowCastFeed::parse(feedOf({{"RA", areaLat, lon}}));
  ASSERT_TRUE(feed);
  const NowCastFeed::Area& area = feed->areas()[0];
  // The distance is measured from the parsed coordinates rather than taken as 2500, since printing
  // and floating-point arithmetic can shift the last digits.
  const double d = Location::distanceBetweenCoordinates(area.lat, area.lon, lat, lon);
  EXPECT_TRUE(feed->rainNear(lat, lon, d));
  // nextafter gives the largest double below d, so the two checks together pin the comparison as
  // inclusive.
  EXPECT_FALSE(feed->rainNear(lat, lon, std::nextafter(d, 0.0)));
}

TEST(NowCastFeed, AreasWithoutAPositionAreNeverChosen) {
  // The unplaced dry area would otherwise hide the rain 2 km away.
  std::optional<NowCastFeed> feed = NowCastFeed::parse(
      "<channel><area icon=\"FA\"/><area icon=\"FA\" lat=\"x\" lon=\"103.85\"/>"
      "<area icon=\"RA\" lat=\"1.318\" lon=\"103.85\"/></channel>");
  ASSERT_TRUE(feed);
  // The rain area lies 0.018 degrees north, about 2004 m, well inside the radius.
  EXPECT_TRUE(feed->rainNear(1.3, 103.85, 2500));
  // A caller's position that is not a number matches no area, so the answer is no rain even though
  // the feed has some.
  EXPECT_FALSE(feed->rainNear(std::nan(""), 103.85, 2500));
}

}  // namespace
