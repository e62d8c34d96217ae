// The simulator's services behind the web map, over HTTP on the fixture network: route KML,
// tiles, marker pictures, the maps script and their faults.

#include <gtest/gtest.h>
#include <httplib.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "platform/codec/bitmap.h"
#include "sim/web_map/map_tiles.h"
#include "sim/web_map/route_kml.h"
#include "tests/sim/fixture.h"

namespace {

class SimWebMapTest : public ::testing::Test {
protected:
  // Static because it runs while the members are still being initialised. Clock and seed keep
  // their defaults, as these tests look at neither dates nor estimates.
  static sim::ServerOptions options(const std::filesystem::path& db) {
    sim::ServerOptions o;
    o.database = db;
    return o;
  }

  httplib::Result get(const std::string& target) {
    httplib::Client client("127.0.0.1", server_.port());
    client.set_read_timeout(30, 0);
    return client.Get(target.c_str());
  }
  // A missing reply, another status, another content type and undecodable bytes all give no image,
  // so a caller's single check covers the four.
  std::optional<platform::Bitmap> image(const std::string& target) {
    auto res = get(target);
    if (!res || res->status != 200 || res->get_header_value("Content-Type") != "image/png")
      return std::nullopt;
    return platform::decodeImage(
        {reinterpret_cast<const std::uint8_t*>(res->body.data()), res->body.size()});
  }

  // The order of the members matters: server_ is built from the path of db_, and being declared
  // later it is destroyed first, while its database still exists.
  sim_test::FixtureDatabase db_;
  testing_support::SimServer server_{options(db_.path())};
};

// (lng, lat) pairs of the KML's line.
std::vector<std::pair<double, double>> lineOf(const std::string& kml) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(kml.c_str())) << kml;
  std::vector<std::pair<double, double>> points;
  // Tuples are separated by whitespace. Without a LineString the text is empty, so the result is
  // an empty list and the caller's comparison fails.
  std::istringstream tuples(doc.select_node("//LineString/coordinates").node().child_value());
  std::string tuple;
  while (tuples >> tuple) {
    double lng = 0, lat = 0;
    // KML puts the longitude first. Both numbers must be read; a height after them would be
    // ignored.
    EXPECT_EQ(std::sscanf(tuple.c_str(), "%lf,%lf", &lng, &lat), 2) << tuple;
    points.push_back({lng, lat});
  }
  return points;
}

TEST_F(SimWebMapTest, ARoutesKmlIsALineThroughItsPlacedStopsInOrder) {
  // The key is the service number and the direction joined by a dash. The points are compared as
  // exact doubles, so the KML must print enough digits to read back the same values.
  auto res = get("/velombar/maps/kml/?route=5-2");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  EXPECT_EQ(lineOf(res->body),
            (std::vector<std::pair<double, double>>{
                {103.8030, 1.3060}, {103.8020, 1.3040}, {103.8010, 1.3020}, {103.8000, 1.3000}}));
  // KML orders colours alpha, blue, green, red: ff631ee9 is opaque with red e9, green 1e and blue
  // 63, which is e91e63 in the web's order.
  EXPECT_NE(res->body.find("<color>ff631ee9</color>"), std::string::npos)
      << "the route colour as aabbggrr";
}

TEST_F(SimWebMapTest, KeysNamingNoRouteAreNotFound) {
  // Among these are an unknown direction, a missing part on either side of the dash, trailing text
  // and a third part, so a key must match in full and not just begin well.
  for (const char* key : {"5-3", "5", "-1", "5-", "5-1x", "Z9-1", "5-1-1", ""}) {
    auto res = get(std::string("/velombar/maps/kml/?route=") + key);
    ASSERT_TRUE(res) << key;
    EXPECT_EQ(res->status, 404) << key;
  }
  // Leaving the parameter out gives the same 404 as an empty key.
  auto res = get("/velombar/maps/kml/");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
}

TEST_F(SimWebMapTest, TilesAreWebMercatorSquaresOfTheStaticMapsPicture) {
  // The tile holding stop 90031 at zoom 17, and where in it the stop lies.
  const double lat = 1.3040, lng = 103.8020;
  const int z = 17;
  // At zoom 17 the world is 131,072 tiles wide and high. The whole part of a world coordinate is
  // the tile and the fraction is the place in it: longitude 103.8020 gives 103329.155, so tile
  // 103329 and pixel column 39.
  const double n = std::pow(2.0, z);
  const double worldX = (lng + 180) / 360 * n;
  // The Mercator formula counts from the north edge downwards, and the equator falls at n / 2.
  const double worldY =
      (1 - std::log(std::tan(lat * M_PI / 180) + 1 / std::cos(lat * M_PI / 180)) / M_PI) / 2 * n;
  const int x = static_cast<int>(worldX), y = static_cast<int>(worldY);
  const std::optional<platform::Bitmap> tile = image(
      "/tiles/" + std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y) + ".png");
  ASSERT_TRUE(tile);
  ASSERT_EQ(tile->width, 256);
  ASSERT_EQ(tile->height, 256);
  // The stop's blue dot at its place.
  const std::uint32_t dot =
      tile->pixel(static_cast<int>((worldX - x) * 256), static_cast<int>((worldY - y) * 256));
  // Shifting out the alpha byte leaves red, green and blue, which must match the dot's colour
  // exactly.
  EXPECT_EQ(dot >> 8, 0x2B6CB0u) << std::hex << dot;

  // Rows at zoom 17 end at 131071 and columns at zoom 2 end at 3, so the first two are one past
  // the edge. In the third, the zoom itself is out of range, as 0/0 exists at every level.
  for (const char* outside :
       {"/tiles/17/0/131072.png", "/tiles/2/4/0.png", "/tiles/21/0/0.png", "/tiles/1/-1/0.png"}) {
    auto res = get(outside);
    ASSERT_TRUE(res) << outside;
    EXPECT_EQ(res->status, 404) << outside;
  }
}

TEST_F(SimWebMapTest, MarkersArePinsOnTransparencyWithTheirTipAtTheBottomCentre) {
  for (const auto& [name, colour] :
       {std::pair{"MARKER_START.png", 0x1E8E3Eu}, std::pair{"MARKER_END.png", 0xD93025u}}) {
    // The pin is 64 by 96, so column 32 is the middle and row 90 lies just above the bottom edge,
    // where the tip is.
    const auto pin = image(std::string("/velombar/maps/images/") + name);
    ASSERT_TRUE(pin) << name;
    EXPECT_EQ(pin->width, 64);
    EXPECT_EQ(pin->height, 96);
    EXPECT_EQ(pin->pixel(0, 0) & 0xFF, 0u) << name << ": a transparent corner";
    // The table gives colours as red, green, blue; shifting by 8 and adding 0xFF makes the opaque
    // pixel value.
    EXPECT_EQ(pin->pixel(32, 90), (colour << 8) | 0xFF) << name << ": near the tip";
    EXPECT_EQ(pin->pixel(32, 30), 0xFFFFFFFFu) << name << ": the white dot";
  }
  auto res = get("/velombar/maps/images/MARKER_OTHER.png");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
}

TEST_F(SimWebMapTest, TheMapsScriptIsLeafletWithTheApiOnTopAndItsControlsMakeItFail) {
  auto res = get("/maps/api/js?v=3.exp");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  EXPECT_EQ(res->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
  // The API is built on Leaflet, so the library's text must come earlier in the script.
  const std::size_t leaflet = res->body.find("Leaflet");
  const std::size_t api = res->body.find("window.google.maps = {");
  EXPECT_NE(leaflet, std::string::npos);
  ASSERT_NE(api, std::string::npos);
  EXPECT_LT(leaflet, api);

  httplib::Client client("127.0.0.1", server_.port());
  // The three faults are set before any request is made. The later 503s for tiles and kml then
  // show that a request to one service doesn't use up another's fault.
  for (const char* service : {"script", "tiles", "kml"}) {
    auto set = client.Post((std::string("/__sim/webmap/") + service).c_str(),
                           R"({"mode": "error", "status": 503, "count": 1})", "application/json");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->status, 200) << set->body;
  }
  // One request for each service above, in the same order.
  for (const char* target :
       {"/maps/api/js?v=3.exp", "/tiles/11/1613/1015.png", "/velombar/maps/kml/?route=5-1"}) {
    auto failed = get(target);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, 503) << target;
    auto again = get(target);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200) << target << ": the fault was for one request";
  }
  // A refused body is answered with 400, as with the stop controls.
  auto bad = client.Post("/__sim/webmap/kml", "not json", "application/json");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 400);
}

}  // namespace
