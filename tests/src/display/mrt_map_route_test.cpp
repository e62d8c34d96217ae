// Drawing a journey's route over the dimmed map, and panning along it.

#include <gtest/gtest.h>

#include <cmath>

#include "Application.h"
#include "display/Line.h"
#include "platform/display/quad.h"
#include "platform/display/text_field.h"
#include "tests/src/display/mrt_map_fixture.h"

namespace {

namespace display = platform::display;
using Path = std::vector<std::string>;

class MapRoute : public mrt_map_test::MapFixture {
protected:
  // The path layer also holds copied groups, names and markers, so the line is searched for by
  // type. The result is null when no route is drawn.
  const Line* routeLine() const {
    for (const auto& child : map_->mPathLayer->children()) {
      if (auto* line = dynamic_cast<const Line*>(child.get())) return line;
    }
    return nullptr;
  }
  // The middle of a code's 36 x 16 box in map coordinates; the code must have a box.
  display::Point centre(const std::string& code) const {
    display::Point corner = *map_->boxOf(code);
    return {corner.x + 18, corner.y + 8};
  }
};

TEST_F(MapRoute, DrawsTheRouteWithCopiesOfItsStationsAndNamesOverAVeil) {
  // Four codes but three stations: NS25 and EW13 are boxes of one station, and the change between
  // them is a segment too. That makes three segments, and one copied name and group per station.
  map_->drawPath({"NS26", "NS25", "EW13", "EW12"});
  ASSERT_NE(map_->mModalLayer, nullptr);
  EXPECT_TRUE(map_->mModalLayer->visible());
  EXPECT_EQ(map_->childIndex(map_->mModalLayer.get()) + 1, map_->childIndex(map_->mPathLayer.get()))
      << "the veil lies directly below the route";
  const Line* line = routeLine();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->numChildren(), 3);
  EXPECT_EQ(map_->path(), (Path{"NS26", "NS25", "EW13", "EW12"}));
  for (const char* full : {"NS26/EW14", "NS25/EW13", "EW12/DT14"}) {
    auto* name = dynamic_cast<display::TextField*>(map_->mPathLayer->childByName(full));
    ASSERT_NE(name, nullptr) << full;
    EXPECT_EQ(name->text(), map_->labelOf(full)->text());
    EXPECT_DOUBLE_EQ(name->x(), map_->labelOf(full)->x());
    // Name and group share the layer, so the group's copy carries an underscore after the full
    // code to keep the two apart.
    display::DisplayObject* group = map_->mPathLayer->childByName(std::string(full) + "_");
    ASSERT_NE(group, nullptr) << full;
    EXPECT_DOUBLE_EQ(group->x(), map_->stationGroup(full)->x());
    EXPECT_DOUBLE_EQ(group->y(), map_->stationGroup(full)->y());
  }

  // An empty path is how a route is cleared: the copies go and the veil is hidden.
  map_->drawPath({});
  EXPECT_EQ(map_->mPathLayer->numChildren(), 0);
  EXPECT_FALSE(map_->mModalLayer->visible());
}

TEST_F(MapRoute, DrawsBranchNodesAtTheirStations) {
  struct Case {
    Path path;
    const char* station;  // where the branch node's segment ends
  };
  // The middle code of each path has no number and stands for a branch's joint, which is drawn at
  // the station given beside it.
  const Case cases[] = {
      {{"CG1", "CG", "EW4"}, "EW4"}, {{"CE1", "CE", "CC4"}, "CC4"}, {{"BP7", "BP", "BP6"}, "BP6"}};
  for (const Case& c : cases) {
    map_->drawPath(c.path);
    const Line* line = routeLine();
    ASSERT_NE(line, nullptr);
    ASSERT_GE(line->numChildren(), 1);
    const auto& first = dynamic_cast<const display::Quad&>(*line->childAt(0));
    // The first segment leads to the branch node, so its end, worked out from start, length and
    // angle, shows where the node was placed.
    const display::Point end{first.x() + first.quadWidth() * std::cos(first.rotation()),
                             first.y() + first.quadWidth() * std::sin(first.rotation())};
    EXPECT_NEAR(end.x, centre(c.station).x, 1) << c.station;
    EXPECT_NEAR(end.y, centre(c.station).y, 1) << c.station;
  }
}

TEST_F(MapRoute, KeepsTheMarkersOnTop) {
  auto start = std::make_shared<display::Sprite>();
  start->setName("START");
  // The marker is there before the route is drawn, so drawPath has to keep it and also lift it
  // above everything it adds.
  map_->mPathLayer->addChild(start);
  map_->drawPath({"NE1", "NE3", "NE4"});
  ASSERT_EQ(map_->mPathLayer->childByName("START"), start.get());
  EXPECT_EQ(map_->mPathLayer->childIndex(start.get()), map_->mPathLayer->numChildren() - 1);
}

TEST_F(MapRoute, AStationsMarkerSitsBesideItsBoxesAndNeverOverItsName) {
  int onTheRight = 0;
  for (const nlohmann::json& row : rail_test::stationRows()) {
    map_->setStartStation(row["STN_CODE"]);
    // The group the start went to: a station drawn twice starts at one of its groups.
    ASSERT_TRUE(map_->start()) << row["STN_CODE"];
    const std::string code = *map_->start();
    const display::Sprite* group = map_->stationGroup(code);
    const display::TextField* label = map_->labelOf(code);
    ASSERT_TRUE(group && label) << code;
    const display::DisplayObject* marker = map_->mPathLayer->childByName("START");
    ASSERT_NE(marker, nullptr) << code;
    const display::Rectangle at{marker->x(), marker->y(), 16, 16};
    const display::Rectangle name{label->x(), label->y(), label->width(), label->height()};
    // The comparisons are strict, so a marker that only touches the edge of a name does not count
    // as overlapping it.
    const bool overlaps =
        at.x < name.right() && name.x < at.right() && at.y < name.bottom() && name.y < at.bottom();
    EXPECT_FALSE(overlaps) << code << " at " << at.x << "," << at.y;
    // On the left the marker's right edge meets the group, on the right its left edge does. For a
    // group at x 100 and 72 wide, the marker is at 84 or at 172.
    const bool left = std::abs(at.right() - group->x()) < 1e-9;
    const bool right = std::abs(at.x - (group->x() + group->width())) < 1e-9;
    EXPECT_TRUE(left || right) << code << ": beside its boxes";
    if (right) ++onTheRight;
  }
  // Without this, the check for the right-hand side could go unused and nobody would notice.
  EXPECT_GT(onTheRight, 0) << "the data has names on the left of their boxes";
}

TEST_F(MapRoute, PansAlongTheRouteToItsLastStation) {
  const Path route{"NE1", "NE3", "NE4", "NE5", "NE6"};
  map_->drawPath(route);
  map_->animate(route);
  // Allows 0.4 s for each of the five stations and half a second to spare, 2.5 s in all.
  app_.step(0.4 * 5 + 0.5);
  const display::Point last = map_->mMapLayer->localToGlobal(centre("NE6"));
  EXPECT_NEAR(last.x, Application::STAGE_WIDTH / 2.0, 1e-6);
  // The map starts 48 points down and the middle is taken over the stage height less 50: a stage
  // 480 high gives 48 + 215 = 263.
  EXPECT_NEAR(last.y, 48 + (Application::STAGE_HEIGHT - 50) / 2.0, 1e-6);
  // The route is on a layer of its own, which must move along with the map or the line would slide
  // off its stations.
  EXPECT_DOUBLE_EQ(map_->mPathLayer->x(), map_->mMapLayer->x());
  EXPECT_DOUBLE_EQ(map_->mPathLayer->y(), map_->mMapLayer->y());
}

}  // namespace
