// Values written into the map page's script calls and texts put into its HTML.

#include "core/MapScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "core/Maps.h"

namespace {

struct Literal {
  std::string text;
  std::string doubleQuoted;
  std::string singleQuoted;
};

TEST(MapScriptTest, StringLiteralsArePlainAsciiThatEndNothingAroundThem) {
  const Literal cases[] = {
      {"Hotel Grand Pacific", "\"Hotel Grand Pacific\"", "'Hotel Grand Pacific'"},
      {"Tom's \"Best\"", "\"Tom\\u0027s \\\"Best\\\"\"", "'Tom\\'s \\u0022Best\\u0022'"},
      {"</script><script>x()</script>",
       "\"\\u003c/script\\u003e\\u003cscript\\u003ex()\\u003c/script\\u003e\"",
       "'\\u003c/script\\u003e\\u003cscript\\u003ex()\\u003c/script\\u003e'"},
      {"a\\b\nc\r\td", "\"a\\\\b\\nc\\r\\td\"", "'a\\\\b\\nc\\r\\td'"},
      {std::string("nul\0end", 7), "\"nul\\u0000end\"", "'nul\\u0000end'"},
      // U+2028 ends a line in older engines; é and an emoji (a surrogate pair) stay text.
      {"\xE2\x80\xA8 \xC3\xA9 \xF0\x9F\x9A\x8C", "\"\\u2028 \\u00e9 \\ud83d\\ude8c\"",
       "'\\u2028 \\u00e9 \\ud83d\\ude8c'"},
      // Bytes that are not UTF-8 (a lone continuation, a cut sequence, an overlong '/').
      {"\x80x\xE2\x80 \xC0\xAF", "\"\\ufffdx\\ufffd\\ufffd \\ufffd\\ufffd\"",
       "'\\ufffdx\\ufffd\\ufffd \\ufffd\\ufffd'"},
  };
  for (const Literal& c : cases) {
    EXPECT_EQ(map_script::string(c.text), c.doubleQuoted) << c.text;
    EXPECT_EQ(map_script::singleQuoted(c.text), c.singleQuoted) << c.text;
    // A JSON reader (whose strings are JavaScript's) reads the double-quoted form back.
    if (c.doubleQuoted.find("ufffd") == std::string::npos) {
      EXPECT_EQ(nlohmann::json::parse(c.doubleQuoted).get<std::string>(), c.text);
    }
  }
}

// The result is optional: NaN and infinity have no decimal form, so the caller gets nullopt and
// must handle it. Whole numbers carry no decimal point.
TEST(MapScriptTest, NumbersAreShortestDecimalsAndNonNumbersHaveNone) {
  EXPECT_EQ(map_script::number(1.29684825487647), "1.29684825487647");
  EXPECT_EQ(map_script::number(103.85253591654006), "103.85253591654006");
  EXPECT_EQ(map_script::number(16), "16");
  EXPECT_EQ(map_script::number(-0.5), "-0.5");
  EXPECT_EQ(map_script::number(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
  EXPECT_EQ(map_script::number(std::numeric_limits<double>::infinity()), std::nullopt);
}

TEST(MapScriptTest, HtmlTextEscapesEveryMarkupCharacter) {
  EXPECT_EQ(map_script::html("Tom's <b>\"Corner\"</b> & Co"),
            "Tom&#39;s &lt;b&gt;&quot;Corner&quot;&lt;/b&gt; &amp; Co");
  // An entity already in the text is escaped again, so a text must pass through html() exactly
  // once.
  EXPECT_EQ(map_script::html("&amp;"), "&amp;amp;");
}

TEST(MapScriptTest, TheInfoTextHoldsTheStopsTextsEscaped) {
  const records::Stop stop{.BS_CODE = "70021",
                           .BS_ROAD = "</div><img src=x>",
                           .BS_NAME = "A & B",
                           .LATITUDE = 1.302,
                           .LONGITUDE = 103.8015};
  EXPECT_EQ(Maps::stopInfoText(stop),
            "<div id='infoTitle'>A &amp; B</div><div id='infoText'>70021 - "
            "&lt;/div&gt;&lt;img src=x&gt;</div>");
  // Absent fields become empty text, while the markup and the dash between code and road stay.
  EXPECT_EQ(Maps::stopInfoText({.BS_CODE = "1"}),
            "<div id='infoTitle'></div><div id='infoText'>1 - </div>");
}

TEST(MapScriptTest, TheRouteKeyIsASingleQuotedLiteral) {
  const auto calls = Maps::routeScriptCalls("10'-1);alert(1);('", std::nullopt, std::nullopt);
  ASSERT_EQ(calls.size(), 1u);
  // Both apostrophes in the key are escaped, so the whole key remains one argument of showRoute.
  // With the two optional arguments empty, a single entry holds both the zoom and the route call.
  EXPECT_EQ(calls[0], "map.setZoom(16);showRoute('10\\'-1);alert(1);(\\'')");
}

TEST(MapScriptTest, TheMapsScriptAddressGoesIntoThePageAsAttributeText) {
  // Every occurrence of the placeholder is replaced, here two, inside an attribute and outside.
  EXPECT_EQ(Maps::mapPage("<script src=\"@MAPS_API@/maps/api/js?v=3.exp\"></script>@MAPS_API@",
                          "http://127.0.0.1:8080"),
            "<script src=\"http://127.0.0.1:8080/maps/api/js?v=3.exp\"></script>"
            "http://127.0.0.1:8080");
  // The quote in the address becomes an entity, so it cannot close the src attribute.
  EXPECT_EQ(Maps::mapPage("src=\"@MAPS_API@\"", "http://a\"b"), "src=\"http://a&quot;b\"");
}

}  // namespace
