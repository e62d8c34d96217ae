/*
 * Checks the generated texture atlases against what the screens need, once for each scale in
 * kScales. loadAtlas turns an XML descriptor and the picture it names into an Atlas, and the tests
 * then look regions up by name and sample the picture's alpha and colour inside them. The tests
 * share no state: each loads its own atlas, and goes on only if loading raised no fatal failure.
 * Two plain tests at the end step outside the per-scale suite, one to compare sizes between scales
 * and one to look at scale 1 alone.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "tests/tools/gen_assets/generated_assets.h"

namespace {

using namespace gen_assets_test;

// Every texture the screens ask for.
constexpr std::array<const char*, 26> kRequiredNames{
    "QUAD",          "ICON_ACCESSIBLE", "ICON_ALERT",  "ICON_BACKSPACE", "ICON_BEARING",
    "ICON_BOOKMARK", "ICON_BUS",        "ICON_CIRCLE", "ICON_DOWN",      "ICON_GEAR",
    "ICON_LOCATION", "ICON_LOOP",       "ICON_MAP",    "ICON_MRT",       "ICON_NO",
    "ICON_RAIN",     "ICON_RESTORE",    "ICON_SPIN",   "ICON_STAR",      "ICON_STOP",
    "ICON_SWIPE",    "ICON_TARGET",     "ICON_TIMER",  "ICON_TRIP",      "ICON_WALK",
    "ICON_YES"};

// In pixels of the atlas picture. The right and bottom ends are exclusive: x 10 with width 4
// covers columns 10 to 13.
struct Region {
  int x = 0, y = 0, width = 0, height = 0;
};

struct Atlas {
  platform::Bitmap image;
  std::string imageName;
  std::map<std::string, Region> regions;  // keyed by name without a ".png" ending
};

// Loads a scale's atlas, failing the test when it is not there in a usable form.
void loadAtlas(int scale, Atlas& atlas) {
  pugi::xml_document doc;
  auto descriptor = loadDescriptor(textureFolder(scale), "TextureAtlas", doc);
  ASSERT_TRUE(descriptor) << "no single TextureAtlas descriptor in " << textureFolder(scale);
  const std::string imagePath = doc.document_element().attribute("imagePath").as_string();
  ASSERT_FALSE(imagePath.empty());
  // The descriptor gives the picture's path relative to its own folder, not to the working
  // directory.
  auto image = platform::loadImageFile((descriptor->parent_path() / imagePath).string());
  ASSERT_TRUE(image) << imagePath << " missing or not a picture";
  atlas.image = std::move(*image);
  atlas.imageName = baseName(imagePath);
  for (pugi::xml_node node : doc.document_element().children("SubTexture")) {
    std::string name = node.attribute("name").as_string();
    // "ICON_BUS.png" becomes "ICON_BUS". The size test leaves a name that is nothing but ".png" as
    // it is instead of emptying it.
    if (name.size() > 4 && name.ends_with(".png")) name.resize(name.size() - 4);
    // A missing x or y reads as -1 and a missing width or height as 0, so the bounds test rejects
    // an incomplete region; a default of 0 for x would pass unnoticed.
    Region region{node.attribute("x").as_int(-1), node.attribute("y").as_int(-1),
                  node.attribute("width").as_int(), node.attribute("height").as_int()};
    // emplace refuses a second entry, which also catches "ICON_BUS" beside "ICON_BUS.png", equal
    // once the ending is cut.
    ASSERT_TRUE(atlas.regions.emplace(name, region).second) << "two regions named " << name;
  }
}

class IconAtlasAtScale : public ::testing::TestWithParam<int> {};

TEST_P(IconAtlasAtScale, HoldsEveryNameInsideItsImage) {
  Atlas atlas;
  // An ASSERT inside loadAtlas returns from loadAtlas only; this wrapper ends the test too, before
  // it reads a half-filled atlas.
  ASSERT_NO_FATAL_FAILURE(loadAtlas(GetParam(), atlas));
  // The loader registers the font under its page's name; the atlas must not take it.
  EXPECT_NE(atlas.imageName, "font");
  for (const char* name : kRequiredNames) {
    auto it = atlas.regions.find(name);
    // Has to be an ASSERT, since the next line dereferences the iterator.
    ASSERT_NE(it, atlas.regions.end()) << name;
    const Region& r = it->second;
    EXPECT_GT(r.width, 0) << name;
    EXPECT_GT(r.height, 0) << name;
    EXPECT_GE(r.x, 0) << name;
    EXPECT_GE(r.y, 0) << name;
    EXPECT_LE(r.x + r.width, atlas.image.width) << name;
    EXPECT_LE(r.y + r.height, atlas.image.height) << name;
  }
}

TEST_P(IconAtlasAtScale, RegionsKeepApartSoFilteringDoesNotMixThem) {
  Atlas atlas;
  ASSERT_NO_FATAL_FAILURE(loadAtlas(GetParam(), atlas));
  for (auto a = atlas.regions.begin(); a != atlas.regions.end(); ++a) {
    for (auto b = std::next(a); b != atlas.regions.end(); ++b) {
      const Region& p = a->second;
      const Region& q = b->second;
      // One axis with a gap is enough. The comparison is strict, so at least one free pixel must
      // lie between: with p at x 0 and width 28, a q at x 28 fails and one at 29 passes.
      const bool apart = p.x + p.width < q.x || q.x + q.width < p.x || p.y + p.height < q.y ||
                         q.y + q.height < p.y;
      EXPECT_TRUE(apart) << a->first << " touches " << b->first;
    }
  }
}

TEST_P(IconAtlasAtScale, IconsAreWhiteShapesOnClearGroundSoTheyTint) {
  Atlas atlas;
  ASSERT_NO_FATAL_FAILURE(loadAtlas(GetParam(), atlas));
  for (const char* name : kRequiredNames) {
    // QUAD is filled right up to its border, the opposite of what is asked here; it has its own
    // test below.
    if (std::string(name) == "QUAD") continue;
    const Region& r = atlas.regions.at(name);
    EXPECT_TRUE(allWhite(atlas.image, r.x, r.y, r.width, r.height)) << name;
    int opaque = 0, clear = 0, edge = 0;
    for (int y = r.y; y < r.y + r.height; ++y) {
      for (int x = r.x; x < r.x + r.width; ++x) {
        const int a = alphaAt(atlas.image, x, y);
        opaque += a == 255;
        clear += a == 0;
        const bool onEdge =
            x == r.x || y == r.y || x == r.x + r.width - 1 || y == r.y + r.height - 1;
        // Keeps the strongest alpha met on the border, so a final 0 means that every border pixel
        // is fully clear.
        if (onEdge) edge = std::max(edge, a);
      }
    }
    EXPECT_GT(opaque, 0) << name << " has no solid part";
    EXPECT_GT(clear, 0) << name << " has no clear ground";
    EXPECT_EQ(edge, 0) << name << " reaches the edge of its region";
  }
}

TEST_P(IconAtlasAtScale, QuadIsSolidWhiteUpToAndAroundItsEdges) {
  Atlas atlas;
  ASSERT_NO_FATAL_FAILURE(loadAtlas(GetParam(), atlas));
  const Region& r = atlas.regions.at("QUAD");
  EXPECT_EQ(r.width, r.height);
  EXPECT_TRUE(allWhite(atlas.image, r.x, r.y, r.width, r.height));
  // One pixel around it as well: a stretched square samples there at its borders.
  for (int y = r.y - 1; y <= r.y + r.height; ++y) {
    for (int x = r.x - 1; x <= r.x + r.width; ++x) {
      // An ASSERT, so a wrong square reports its first bad pixel and not hundreds.
      ASSERT_EQ(alphaAt(atlas.image, x, y), 255) << "at " << x << "," << y;
    }
  }
}

TEST_P(IconAtlasAtScale, SpinnerIsBalancedAboutItsCentre) {
  Atlas atlas;
  ASSERT_NO_FATAL_FAILURE(loadAtlas(GetParam(), atlas));
  const Region& r = atlas.regions.at("ICON_SPIN");
  EXPECT_EQ(r.width, r.height);
  double mass = 0, sumX = 0, sumY = 0;
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      const int a = alphaAt(atlas.image, r.x + x, r.y + y);
      mass += a;
      // Weighs pixel centres by alpha: a solid row of 4 gives (0.5 + 1.5 + 2.5 + 3.5) / 4 = 2,
      // exactly half its width.
      sumX += a * (x + 0.5);
      sumY += a * (y + 0.5);
    }
  }
  ASSERT_GT(mass, 0);
  // Turning about the region's centre must not make it wobble: its weight sits there.
  EXPECT_NEAR(sumX / mass, r.width / 2.0, 0.25 * GetParam());
  // The tolerance is a quarter of a point, so it grows with the scale: 0.5 pixels at scale 2.
  EXPECT_NEAR(sumY / mass, r.height / 2.0, 0.25 * GetParam());
}

INSTANTIATE_TEST_SUITE_P(Scales, IconAtlasAtScale, ::testing::ValuesIn(kScales),
                         [](const auto& info) { return std::to_string(info.param) + "x"; });

TEST(IconAtlas, EveryPictureHasTheSameSizeInPointsAtEveryScale) {
  std::map<int, Atlas> atlases;
  for (int scale : kScales) ASSERT_NO_FATAL_FAILURE(loadAtlas(scale, atlases[scale]));
  for (const char* name : kRequiredNames) {
    // Relies on kScales containing 1; without it this lookup would create an empty atlas and at()
    // would throw.
    const Region& base = atlases[1].regions.at(name);
    for (int scale : kScales) {
      const Region& r = atlases[scale].regions.at(name);
      EXPECT_EQ(r.width, base.width * scale) << name << " at " << scale << "x";
      EXPECT_EQ(r.height, base.height * scale) << name << " at " << scale << "x";
    }
  }
}

TEST(IconAtlas, IconsAreLargeEnoughForHeaderUse) {
  Atlas atlas;
  // At scale 1 a pixel is a point, so widths compare directly with the drawn size.
  ASSERT_NO_FATAL_FAILURE(loadAtlas(1, atlas));
  // Header icons are drawn 28 points wide; smaller pictures would be enlarged and blur.
  for (const char* name : kRequiredNames) {
    const std::string n = name;
    if (n == "QUAD" || n == "ICON_CIRCLE") continue;
    EXPECT_GE(atlas.regions.at(name).width, 28) << name;
  }
}

}  // namespace
