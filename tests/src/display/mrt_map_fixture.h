#pragma once
// The real app booted headless with the rail map built from the shipped database's stations
// and the build's resources, placed as the rail station screen places it (48 points from the
// top) and shown.

#include <memory>

#include <gtest/gtest.h>

#include "display/MRTMap.h"
#include "platform/display/stage.h"
#include "tests/support/app_driver.h"
#include "tests/tools/build_rail/rail_resources.h"

namespace mrt_map_test {

class MapFixture : public ::testing::Test {
protected:
  // `database`: the plain database whose stations the map shows (the 2015 network's when
  // empty); its install directory goes in the options.
  explicit MapFixture(testing_support::AppDriverOptions options = {},
                      std::filesystem::path database = {})
      : app_(std::move(options)), database_(std::move(database)) {}

  void SetUp() override {
    ASSERT_TRUE(app_.startUp());
    map_ = MRTMap::sharedInstance();
    map_->init(rail_test::stationRows(database_));
    map_->setY(48);
    app_.stage().addChild(map_);
    map_->show();
    app_.step(0.1);
  }

  testing_support::AppDriver app_;
  std::filesystem::path database_;
  std::shared_ptr<MRTMap> map_;
};

}  // namespace mrt_map_test
