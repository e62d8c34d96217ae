// The rail map when its embedded resources are missing or damaged: every station at (0, 0)
// with its name just above it, no network, and nothing else goes wrong.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/display/text_field.h"
#include "tests/src/display/mrt_map_fixture.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"

namespace {

namespace fs = std::filesystem;

// An install directory with the real artwork and database, and the given rail resources.
class BrokenResources : public ::testing::TestWithParam<const char*> {
protected:
  // Prepares the whole directory before the app is made, since the app gets its path at
  // construction. For "missing" the two rail files are simply left out; for "damaged" they are
  // written with unusable contents.
  void SetUp() override {
    const fs::path real = testing_support::installDir();
    for (const auto& entry : fs::directory_iterator(real)) {
      const std::string name = entry.path().filename().string();
      // The two files must not be linked: writing the damaged versions through a link would
      // overwrite the real ones.
      if (name != "mrt_map" && name != "mrt_graph") {
        fs::create_symlink(entry.path(), install_.path() / name);
      }
    }
    const std::string what = GetParam();
    if (what == "damaged") {
      std::ofstream(install_.path() / "mrt_map", std::ios::binary) << "not a zlib stream";
      std::string bytes = testing_support::readText(real / "mrt_graph");
      bytes.resize(bytes.size() / 2);  // cut short
      std::ofstream(install_.path() / "mrt_graph", std::ios::binary) << bytes;
    }
    testing_support::AppDriverOptions options;
    options.installDir = install_.path();
    app_ = std::make_unique<testing_support::AppDriver>(options);
    ASSERT_TRUE(app_->startUp());
  }

  // Declared before the app, so the directory is removed only after the app has been destroyed.
  testing_support::TempDir install_;
  std::unique_ptr<testing_support::AppDriver> app_;
};

TEST_P(BrokenResources, LeaveEveryStationAtTheOriginWithoutANetwork) {
  auto map = MRTMap::sharedInstance();
  map->init(rail_test::stationRows());
  app_->stage().addChild(map);
  map->show();
  EXPECT_EQ(map->graph(), nullptr);
  // Makes sure the loop below has stations to check; with an empty layer it would pass without
  // testing anything.
  ASSERT_GT(map->mStationLayer->numChildren(), 100);
  for (const auto& group : map->mStationLayer->children()) {
    EXPECT_EQ(group->x(), 0) << group->name();
    EXPECT_EQ(group->y(), 0) << group->name();
    platform::display::TextField* label = map->labelOf(group->name());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->x(), 0);
    // The label's bottom edge comes to y = 5 whatever its height: a label 12 high would start at
    // -7.
    EXPECT_EQ(label->y(), -label->height() + 5) << "just above the group";
  }
  // Moving, drawing a route and dragging must all get through without a network or real positions.
  // The veil shows that drawPath still did its part.
  map->moveTo("NS24/NE6/CC1", true);
  map->drawPath({"NS24", "NS25"});
  app_->drag({100, 300}, {150, 300});
  app_->step(1);
  EXPECT_TRUE(map->mModalLayer->visible());
}

INSTANTIATE_TEST_SUITE_P(Rail, BrokenResources, ::testing::Values("missing", "damaged"));

}  // namespace
