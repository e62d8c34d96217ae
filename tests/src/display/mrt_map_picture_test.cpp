// Pictures of the rail map for a person to look at, written to BUILD/screenshots/: the whole
// map, and the map as the app shows it at 480 x 800 and 1440 x 2560 around Dhoby Ghaut.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/codec/bitmap.h"
#include "platform/display/stage.h"
#include "platform/render/headless_renderer.h"
#include "platform/render/renderer.h"
#include "tests/src/display/mrt_map_fixture.h"
#include "tests/support/paths.h"

namespace {

namespace display = platform::display;

// Created on demand, so a test can write its picture on a fresh build; a folder that already
// exists is left as it is.
std::filesystem::path screenshots() {
  std::filesystem::path folder = testing_support::buildDir() / "screenshots";
  std::filesystem::create_directories(folder);
  return folder;
}

class WholeMap : public mrt_map_test::MapFixture {};

TEST_F(WholeMap, DrawsEveryStationLineAndName) {
  app_.step(2);  // the static layers are flattened by now
  ASSERT_TRUE(map_->mLineLayer->isFlattened());
  ASSERT_TRUE(map_->mStationLayer->isFlattened());
  ASSERT_TRUE(map_->mLabelLayer->isFlattened());

  // Measured in the layer's own coordinates, so the pivot, scale and position the app has given
  // the layer do not enter into it. The origin need not be 0, which is why bounds.x and bounds.y
  // are subtracted below.
  const display::Rectangle bounds = map_->mMapLayer->boundsIn(map_->mMapLayer.get());
  constexpr double kScale = 0.6;
  constexpr double kMargin = 20;
  // The margin is in points and is added on both sides before scaling: 1000 points would give
  // (1000 + 40) * 0.6 = 624 pixels.
  const int width = static_cast<int>((bounds.width + 2 * kMargin) * kScale);
  const int height = static_cast<int>((bounds.height + 2 * kMargin) * kScale);
  std::string error;
  auto renderer = platform::render::createHeadlessRenderer(width, height, &error);
  ASSERT_TRUE(renderer) << error;

  // The map layer alone on a stage of its own size, one device pixel per point at 0.6.
  display::Stage stage(width, height);
  stage.setColor(MRTMap::BACKGROUND_COLOR);
  auto layer = map_->mMapLayer;
  map_->removeChild(layer.get());
  layer->setPivot(0, 0);
  layer->setScale(kScale);
  // With the pivot at 0, a point p of the layer lands at position + p * scale, so the left edge,
  // bounds.x, lands at 20 * 0.6 = 12 pixels.
  layer->setPosition((kMargin - bounds.x) * kScale, (kMargin - bounds.y) * kScale);
  stage.addChild(layer);
  stage.draw(*renderer);
  auto picture = renderer->readPixels();
  ASSERT_TRUE(picture);
  ASSERT_TRUE(platform::writePngFile(*picture, (screenshots() / "mrt_map_whole.png").string()));
  // The layer leaves the local stage before it goes back under the map, as that stage ends with
  // the test.
  stage.removeChildren();
  map_->addChildAt(layer, 1);

  // Something of each line colour was drawn.
  auto has = [&](std::uint32_t rgb) {
    // Alpha is ignored and the match is exact, so only a pixel of the pure colour counts, not a
    // blended edge: 0xD82715 needs the bytes D8, 27, 15 in a row.
    for (std::size_t i = 0; i + 3 < picture->rgba.size(); i += 4) {
      const std::uint32_t pixel =
          (picture->rgba[i] << 16) | (picture->rgba[i + 1] << 8) | picture->rgba[i + 2];
      if (pixel == rgb) return true;
    }
    return false;
  };
  for (std::uint32_t colour : {0xD82715u, 0x0D9544u, 0x980DA8u, 0xFC9E2Bu, 0x1160C1u, 0x6E8370u}) {
    EXPECT_TRUE(has(colour)) << std::hex << colour;
  }
}

struct ShotSize {
  int width, height;
};

class MapOnScreen : public mrt_map_test::MapFixture,
                    public ::testing::WithParamInterface<ShotSize> {
protected:
  // The options are needed to construct the base, before this object's own part exists, so
  // options() is static and reads the size through the static GetParam().
  MapOnScreen() : MapFixture(options()) {}
  static testing_support::AppDriverOptions options() {
    testing_support::AppDriverOptions o;
    o.width = GetParam().width;
    o.height = GetParam().height;
    return o;
  }
};

TEST_P(MapOnScreen, CentresDhobyGhaut) {
  map_->moveTo("NS24/NE6/CC1");
  app_.step(2);
  const std::string name = "mrt_map_" + std::to_string(GetParam().width) + "x" +
                           std::to_string(GetParam().height) + ".png";
  ASSERT_TRUE(app_.writeScreenshot(screenshots() / name));
  // The centred box stands mid-screen, above the footer band.
  display::DisplayObject* group = map_->stationGroup("NS24/NE6/CC1");
  ASSERT_NE(group, nullptr);
  // The first of the station's three boxes is what gets centred, not the group: its middle is 18
  // points from the group's left edge, the group's own is 54.
  display::DisplayObject* box = dynamic_cast<display::Sprite*>(group)->childByName("NS24");
  ASSERT_NE(box, nullptr);
  const display::Rectangle onStage = box->boundsIn(nullptr);
  EXPECT_NEAR(onStage.x + onStage.width / 2, app_.stage().stageWidth() / 2, 0.01);
  // The map starts 48 points down. On a stage 533 points high the expected middle is about 48 +
  // 483 / 2, or 290.
  EXPECT_NEAR(onStage.y + onStage.height / 2, 48 + (app_.stage().stageHeight() - 50) / 2, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MapOnScreen,
                         ::testing::Values(ShotSize{480, 800}, ShotSize{1440, 2560}));

// The release's network, its whole map fitted to a screen of each size.
class WholeMapOfTheRelease : public mrt_map_test::MapFixture,
                             public ::testing::WithParamInterface<ShotSize> {
protected:
  // Stations come from the database and resources from the install directory, so both must be of
  // the same release. The size parameter is not passed to the app; it sets only the picture's
  // size.
  WholeMapOfTheRelease()
      : MapFixture(options(), testing_support::currentDataDir() / "20150627b.db") {}
  static testing_support::AppDriverOptions options() {
    testing_support::AppDriverOptions o;
    o.installDir = testing_support::currentInstallDir();
    return o;
  }
};

TEST_P(WholeMapOfTheRelease, DrawsEveryLineInItsColour) {
  app_.step(2);
  // Neither station is in the 2015 network, so finding them shows that the release's stations were
  // loaded.
  EXPECT_NE(map_->stationGroup("TE22"), nullptr) << "Gardens by the Bay";
  EXPECT_NE(map_->stationGroup("NS12"), nullptr) << "Canberra";
  const display::Rectangle bounds = map_->mMapLayer->boundsIn(map_->mMapLayer.get());
  const int width = GetParam().width, height = GetParam().height;
  constexpr double kMargin = 20;
  // The tighter side decides: bounds of 1000 x 1000 on 480 x 800 give min(0.44, 0.76) = 0.44.
  const double scale =
      std::min((width - 2 * kMargin) / bounds.width, (height - 2 * kMargin) / bounds.height);
  std::string error;
  auto renderer = platform::render::createHeadlessRenderer(width, height, &error);
  ASSERT_TRUE(renderer) << error;
  display::Stage stage(width, height);
  stage.setColor(MRTMap::BACKGROUND_COLOR);
  auto layer = map_->mMapLayer;
  map_->removeChild(layer.get());
  layer->setPivot(0, 0);
  layer->setScale(scale);
  // Half the space left over goes on each side; in that example 20 pixels left and right, 180
  // above and below.
  layer->setPosition((width - bounds.width * scale) / 2 - bounds.x * scale,
                     (height - bounds.height * scale) / 2 - bounds.y * scale);
  stage.addChild(layer);
  stage.draw(*renderer);
  auto picture = renderer->readPixels();
  ASSERT_TRUE(picture);
  // The size in the name keeps one instance from overwriting the other's picture.
  const std::string name =
      "mrt_map_release_whole_" + std::to_string(width) + "x" + std::to_string(height) + ".png";
  ASSERT_TRUE(platform::writePngFile(*picture, (screenshots() / name).string()));
  stage.removeChildren();
  map_->addChildAt(layer, 1);
  // The Thomson-East Coast Line's own brown among the colours drawn (scaled down, its lines
  // are thin but never blended away entirely).
  bool brown = false;
  for (std::size_t i = 0; i + 3 < picture->rgba.size() && !brown; i += 4) {
    const std::uint32_t pixel =
        (picture->rgba[i] << 16) | (picture->rgba[i + 1] << 8) | picture->rgba[i + 2];
    brown = pixel == 0x9D5B25u;
  }
  EXPECT_TRUE(brown);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WholeMapOfTheRelease,
                         ::testing::Values(ShotSize{480, 800}, ShotSize{1440, 2560}));

}  // namespace
