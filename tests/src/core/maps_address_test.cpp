// The texts the static map is named by: its location key, the image address and the link
// to the public maps site.

#include <gtest/gtest.h>

#include <charconv>
#include <string>

#include "core/Maps.h"

namespace {

TEST(MapsAddressTest, TheLocationKeyIsTheShortestTextThatReadsBackToEachCoordinate) {
  struct Case {
    double lat, lng;
    const char* key;
  } cases[] = {
      {1.29684825487647, 103.85253591654006, "1.29684825487647,103.85253591654006"},
      {1.3, 103.8, "1.3,103.8"},
      {1.0, 104.0, "1,104"},
      {-1.25, -0.5, "-1.25,-0.5"},
      {0.1 + 0.2, 103.8, "0.30000000000000004,103.8"},
      {1e-7, 103.8, "1e-07,103.8"},
  };
  for (const Case& c : cases) {
    const std::string key = Maps::locationKey(c.lat, c.lng);
    EXPECT_EQ(key, c.key);
    // Each half reads back to the very same double.
    const std::size_t comma = key.find(',');
    double lat = 0, lng = 0;
    std::from_chars(key.data(), key.data() + comma, lat);
    std::from_chars(key.data() + comma + 1, key.data() + key.size(), lng);
    EXPECT_EQ(lat, c.lat) << key;
    EXPECT_EQ(lng, c.lng) << key;
  }
}

TEST(MapsAddressTest, TheImageIsAskedAtTheContentScaleUpToTwo) {
  struct Case {
    double contentScale;
    const char* scale;
  } cases[] = {{1, "1"}, {1.5, "1.5"}, {1.25, "1.25"}, {2, "2"}, {3, "2"}, {4, "2"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Maps::staticMapAddress("http://127.0.0.1:8080/staticmap?center=", "1.3,103.8",
                                     c.contentScale, 640, 640),
              std::string("http://127.0.0.1:8080/staticmap?center=1.3,103.8&size=640x640&scale=") +
                  c.scale)
        << c.contentScale;
  }
  EXPECT_EQ(Maps::staticMapAddress("http://h/staticmap?center=", "1.3,103.8", 1.5, 320, 445),
            "http://h/staticmap?center=1.3,103.8&size=320x445&scale=1.5")
      << "the size asked for";
}

TEST(MapsAddressTest, ThePublicMapLinkHoldsZoomAndKeyInThatOrder) {
  EXPECT_EQ(Maps::mapsLink("https://maps.google.com", "1.3,103.8"),
            "https://maps.google.com/maps?z=18&q=1.3,103.8");
  EXPECT_EQ(Maps::mapsLink("http://127.0.0.1:9/", "-1.25,103.85253591654006"),
            "http://127.0.0.1:9/maps?z=18&q=-1.25,103.85253591654006");
  // Nothing a key holds is escaped; what a query cannot hold is.
  EXPECT_EQ(Maps::mapsLink("https://maps.google.com", "1e+30,1"),
            "https://maps.google.com/maps?z=18&q=1e%2B30,1");
}

}  // namespace
