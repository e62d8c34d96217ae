// Panning, pinching, centring and hiding the rail map, through touches on the real stage.

#include <gtest/gtest.h>

#include <cmath>

#include "Application.h"
#include "platform/display/quad.h"
#include "tests/src/display/mrt_map_fixture.h"

namespace {

namespace display = platform::display;
using Point = display::Point;

// Drives the map with simulated touches and stepped time, then reads position and scale back from
// its layers. Each test starts with the interchange centred and one step run, so its first
// readings come from that placed map. The path layer and the map layer hold separate transforms
// that have to stay equal, which expectLayersTogether compares after a move, while onStage turns a
// map point into the stage point where it is drawn.
class MapTouch : public mrt_map_test::MapFixture {
protected:
  void SetUp() override {
    MapFixture::SetUp();
    map_->moveTo("NS24/NE6/CC1");
    app_.step(0.1);
  }
  void expectLayersTogether() {
    EXPECT_DOUBLE_EQ(map_->mPathLayer->x(), map_->mMapLayer->x());
    EXPECT_DOUBLE_EQ(map_->mPathLayer->y(), map_->mMapLayer->y());
    EXPECT_DOUBLE_EQ(map_->mPathLayer->pivotX(), map_->mMapLayer->pivotX());
    EXPECT_DOUBLE_EQ(map_->mPathLayer->pivotY(), map_->mMapLayer->pivotY());
    EXPECT_DOUBLE_EQ(map_->mPathLayer->scaleX(), map_->mMapLayer->scaleX());
  }
  // Where a map point stands on the stage.
  Point onStage(Point mapPoint) const { return map_->mMapLayer->localToGlobal(mapPoint); }
};

TEST_F(MapTouch, MoveToCentresTheFirstCodeOfAStation) {
  const Point corner = *map_->boxOf("NS24");
  // The centred point lies 18 right and 8 down from the corner of the code's box, not on the
  // corner itself.
  const Point centre = onStage({corner.x + 18, corner.y + 8});
  EXPECT_NEAR(centre.x, Application::STAGE_WIDTH / 2.0, 1e-9);
  EXPECT_NEAR(centre.y, 48 + (Application::STAGE_HEIGHT - 50) / 2.0, 1e-9);
  expectLayersTogether();

  map_->moveTo("DT1", true);  // a code without a box changes nothing
  app_.step(0.5);
  EXPECT_NEAR(onStage({corner.x + 18, corner.y + 8}).x, centre.x, 1e-9);

  // Zoomed beforehand, so the animated move has to bring the scale back to 1 as well as centre the
  // station.
  map_->mMapLayer->setScale(1.5);
  map_->moveTo("NS1/EW24", true);
  app_.step(0.3);
  const Point jurong = *map_->boxOf("NS1");
  EXPECT_NEAR(onStage({jurong.x + 18, jurong.y + 8}).x, Application::STAGE_WIDTH / 2.0, 1e-6);
  EXPECT_DOUBLE_EQ(map_->mMapLayer->scaleX(), 1);
  expectLayersTogether();
}

TEST_F(MapTouch, ADragPansBothLayers) {
  const double x = map_->mMapLayer->x(), y = map_->mMapLayer->y();
  app_.drag({100, 300}, {160, 340});
  EXPECT_NEAR(map_->mMapLayer->x(), x + 60, 1e-6);
  EXPECT_NEAR(map_->mMapLayer->y(), y + 40, 1e-6);
  expectLayersTogether();
}

TEST_F(MapTouch, MovementsOfTwoPointsOrLessDoNotPan) {
  const double x = map_->mMapLayer->x(), y = map_->mMapLayer->y();
  app_.touchBegin(1, {100, 300});
  app_.frame();
  // One step is 1.5 by 1, about 1.8 points long, yet the ten add up to 15 by 10. The map staying
  // still shows that small movements are not summed into a pan.
  for (int i = 1; i <= 10; ++i) {
    app_.touchMove(1, {100 + 1.5 * i, 300 + 1.0 * i});
    app_.frame();
  }
  app_.touchEnd(1, {115, 310});
  app_.frame();
  EXPECT_DOUBLE_EQ(map_->mMapLayer->x(), x);
  EXPECT_DOUBLE_EQ(map_->mMapLayer->y(), y);
}

TEST_F(MapTouch, PinchZoomsAboutTheFingersWithinItsBounds) {
  const Point centre{160, 300};
  // The map point under the fingers is noted before the zoom and may drift at most 3 points on
  // either axis.
  const Point under = map_->mMapLayer->globalToLocal(centre);
  app_.pinch(centre, 100, 150);
  const double scale = map_->mMapLayer->scaleX();
  EXPECT_GT(scale, 1.3);
  EXPECT_LT(scale, 1.6);
  const Point after = onStage(under);
  EXPECT_NEAR(after.x, centre.x, 3);
  EXPECT_NEAR(after.y, centre.y, 3);
  expectLayersTogether();

  // Both pinches ask for far more than the limits allow, so the scale has to land exactly on each
  // bound.
  app_.pinch(centre, 60, 300);
  EXPECT_DOUBLE_EQ(map_->mMapLayer->scaleX(), MRTMap::SCALE_MAX);
  app_.pinch(centre, 300, 20);
  EXPECT_DOUBLE_EQ(map_->mMapLayer->scaleX(), MRTMap::SCALE_MIN);
  expectLayersTogether();
}

TEST_F(MapTouch, TouchesOnTheBarNeverPan) {
  auto bar = std::make_shared<display::Quad>(Application::STAGE_WIDTH, 44, 0x393939);
  map_->mInfoLayer->addChild(bar);
  const double x = map_->mMapLayer->x();
  app_.drag({100, 70}, {200, 70});
  EXPECT_DOUBLE_EQ(map_->mMapLayer->x(), x);
}

TEST_F(MapTouch, HideAndShowKeepZoomAndPosition) {
  // Zoom and position are moved off their starting values first, so a reset on hide or show would
  // be noticed.
  app_.pinch({160, 300}, 100, 150);
  app_.drag({100, 300}, {130, 320});
  const double x = map_->mMapLayer->x(), y = map_->mMapLayer->y();
  const double scale = map_->mMapLayer->scaleX();
  map_->hide();
  EXPECT_FALSE(map_->visible());
  app_.drag({100, 300}, {160, 340});  // not listening while hidden
  map_->show();
  EXPECT_TRUE(map_->visible());
  EXPECT_DOUBLE_EQ(map_->mMapLayer->x(), x);
  EXPECT_DOUBLE_EQ(map_->mMapLayer->y(), y);
  EXPECT_DOUBLE_EQ(map_->mMapLayer->scaleX(), scale);
}

TEST_F(MapTouch, HideStopsTheCentringAnimation) {
  const double x = map_->mMapLayer->x();
  // No step runs between the move and the hide, so x must stay exactly as it was. The 0.5 that
  // follows is longer than the 0.3 in which the first test sees this same move finished.
  map_->moveTo("NS1/EW24", true);
  map_->hide();
  app_.step(0.5);
  EXPECT_DOUBLE_EQ(map_->mMapLayer->x(), x);
}

}  // namespace
