/*
 * Checks texture atlases: looking up regions by name, measuring them in points at several scales,
 * and loading them from a picture and its XML. The first two tests use a ready-made fixture atlas,
 * while the last writes the fixture to a temporary folder and reads it back. Loading returns a
 * result that holds either a value or an error text, and the failure cases check that the text
 * names what was wrong.
 */
#include "platform/display/texture_atlas.h"

#include <gtest/gtest.h>

#include "platform/display/image.h"
#include "tests/support/display_fixtures.h"
#include "tests/support/paths.h"

namespace {

using namespace platform::display;

TEST(TextureAtlas, RegionsAndFramesInPointsAtEveryScale) {
  for (int scale : {1, 2, 4}) {
    SCOPED_TRACE(scale);
    auto atlas = testing_support::loadTestAtlas(scale);
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->imagePath(), "atlas.png");
    auto square = atlas->getTexture("ICON_SQUARE.png");
    ASSERT_TRUE(square);
    EXPECT_DOUBLE_EQ(square->width(), 16);
    // Pixels grow with the scale while points and texture coordinates stay put. At scale 2 the
    // region starts at pixel 16 of 128, which is still 8/64.
    EXPECT_DOUBLE_EQ(square->pixelRegion().x, 8.0 * scale);
    auto uv = square->uv();
    EXPECT_FLOAT_EQ(uv[0], 8.0f / 64);
    EXPECT_FLOAT_EQ(uv[3], 16.0f / 32);

    auto trim = atlas->getTexture("ICON_TRIM");
    ASSERT_TRUE(trim);
    EXPECT_DOUBLE_EQ(trim->width(), 16) << "a trimmed picture measures its frame";
    Image image(trim);
    EXPECT_DOUBLE_EQ(image.width(), 16);
    auto corners = image.corners(1.0);
    // The picture is drawn only from 4 to 12 across, though the image measures 16: the trimmed
    // margins count towards the size but are not covered.
    EXPECT_FLOAT_EQ(corners[0].x, 4);
    EXPECT_FLOAT_EQ(corners[3].x, 12);
    EXPECT_EQ(atlas->getTexture("ICON_SQUARE"), nullptr) << "names match exactly";
  }
}

TEST(TextureAtlas, NamesByPrefixInOrder) {
  auto atlas = testing_support::loadTestAtlas();
  EXPECT_EQ(atlas->getNames("ICON_"),
            (std::vector<std::string>{"ICON_HALF", "ICON_SQUARE.png", "ICON_TRIM"}));
  // One region more than the three listed above, so the prefix did filter.
  EXPECT_EQ(atlas->getTextures().size(), 4u);
  atlas->removeRegion("ICON_HALF");
  EXPECT_EQ(atlas->getNames("ICON_H").size(), 0u);
}

TEST(TextureAtlas, LoadsFromFilesAndReportsFailures) {
  testing_support::TempDir dir;
  auto fixture = testing_support::makeTestAtlas(2);
  // The loader gets only the path of the XML, so the picture must be in place, under this name,
  // before the load.
  ASSERT_TRUE(platform::writePngFile(fixture.picture, (dir.path() / "atlas.png").string()));
  {
    std::FILE* f = std::fopen((dir.path() / "atlas.xml").string().c_str(), "wb");
    std::fwrite(fixture.xml.data(), 1, fixture.xml.size(), f);
    // Closing flushes the data, which has to be on disk before the atlas is read below.
    std::fclose(f);
  }
  auto loaded = TextureAtlas::fromFile((dir.path() / "atlas.xml").string(), 2);
  ASSERT_TRUE(loaded) << loaded.error;
  EXPECT_DOUBLE_EQ(loaded.value->getTexture("QUAD")->width(), 4);
  // The source counts real pixels: 64 points at scale 2 are 128.
  EXPECT_EQ(loaded.value->texture()->source()->pixelWidth(), 128);

  auto missing = TextureAtlas::fromFile((dir.path() / "none.xml").string());
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.find("none.xml"), std::string::npos);

  auto texture = Texture::fromBitmap(fixture.picture);
  // Well-formed XML with the wrong root element is refused, and the error names the element found.
  auto wrong = TextureAtlas::fromXml(texture, "<font/>");
  EXPECT_FALSE(wrong);
  EXPECT_NE(wrong.error.find("font"), std::string::npos);
}

}  // namespace
