// Building the rail map from the stations and the shipped resources: groups, boxes, labels,
// the lines, and the flattening of the static layers.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "STYLES.h"
#include "core/ai/MRTLines.h"
#include "display/Line.h"
#include "platform/display/image.h"
#include "platform/display/quad.h"
#include "platform/display/text_field.h"
#include "tests/src/display/mrt_map_fixture.h"

namespace {

namespace display = platform::display;

class MapBuild : public mrt_map_test::MapFixture {};

TEST_F(MapBuild, PlacesAGroupOfCodeBoxesPerStation) {
  const auto layout = rail_test::shippedLayout();
  const nlohmann::json rows = rail_test::stationRows();
  ASSERT_EQ(map_->mStationLayer->numChildren(), static_cast<int>(rows.size()));
  for (const nlohmann::json& row : rows) {
    const std::string code = row["STN_CODE"];
    display::Sprite* group = map_->stationGroup(code);
    ASSERT_NE(group, nullptr) << code;
    EXPECT_DOUBLE_EQ(group->x(), layout.at(code).x) << code;
    EXPECT_DOUBLE_EQ(group->y(), layout.at(code).y) << code;
    // A station with several codes has one box for each, side by side: "NS24/NE6/CC1" gives boxes
    // at x 0, 36 and 72 and a touch area 108 wide.
    const auto codes = mrt_lines::split(code, '/');
    for (std::size_t k = 0; k < codes.size(); ++k) {
      auto* box = dynamic_cast<display::Quad*>(group->childByName(codes[k]));
      ASSERT_NE(box, nullptr) << codes[k];
      EXPECT_EQ(box->bounds(), (display::Rectangle{36.0 * k, 16, 36, 16})) << codes[k];
      EXPECT_EQ(box->color(), STYLES::lineColor(codes[k])) << codes[k];
      // boxOf finds a box by its single code and answers in the map's coordinates, so the group's
      // position is added to the box's place in the group.
      std::optional<display::Point> corner = map_->boxOf(codes[k]);
      ASSERT_TRUE(corner);
      EXPECT_DOUBLE_EQ(corner->x, group->x() + 36.0 * k);
      EXPECT_DOUBLE_EQ(corner->y, group->y() + 16);
    }
    // The whole group is its touch area and its own touch target.
    const display::Rectangle area = group->boundsIn(group);
    EXPECT_EQ(area, (display::Rectangle{0, 0, 36.0 * codes.size(), 48})) << code;
    // The first point is on a code box and the second in the empty band above it. Both must give
    // the group, so a tap anywhere in the area reaches the same object.
    EXPECT_EQ(group->hitTest({5, 20}, true), group) << code;
    EXPECT_EQ(group->hitTest({5, 2}, true), group) << code;
  }
}

TEST_F(MapBuild, ShowsTheBusIconAtTheListedInterchangesOnly) {
  // The icon is recognised by its type: a child that is an Image counts as the bus icon, so
  // another picture added to a group would make this helper answer true.
  auto hasIcon = [&](const std::string& code) {
    for (const auto& child : map_->stationGroup(code)->children()) {
      if (dynamic_cast<display::Image*>(child.get())) return true;
    }
    return false;
  };
  EXPECT_TRUE(hasIcon("NS1/EW24"));
  EXPECT_TRUE(hasIcon("BP6"));
  EXPECT_TRUE(hasIcon("NE17/PTC"));
  EXPECT_FALSE(hasIcon("NS24/NE6/CC1"));
  EXPECT_FALSE(hasIcon("EW12/DT14"));
}

TEST_F(MapBuild, PutsEveryNameAtItsLabelPlace) {
  const auto layout = rail_test::shippedLayout();
  for (const nlohmann::json& row : rail_test::stationRows()) {
    const std::string code = row["STN_CODE"];
    display::TextField* label = map_->labelOf(code);
    ASSERT_NE(label, nullptr) << code;
    EXPECT_EQ(label->text(), row["STN_NAME"].get<std::string>());
    // The layout keeps a label's place under the station's full code with an underscore added, and
    // the map drops the fraction of both coordinates.
    EXPECT_DOUBLE_EQ(label->x(), std::trunc(layout.at(code + "_").x));
    EXPECT_DOUBLE_EQ(label->y(), std::trunc(layout.at(code + "_").y));
    EXPECT_EQ(label->fontSize(), STYLES::FONTSIZE_TINY);
  }
  // The pointers are compared, so both codes must lead to the same label and not to two with equal
  // text.
  EXPECT_EQ(map_->labelOf("NE6"), map_->labelOf("NS24/NE6/CC1")) << "found by a single code";
  EXPECT_EQ(map_->stationName("NS24/NE6/CC1"), "Dhoby Ghaut");
}

// The end of the last segment of a line.
display::Point endOf(const Line& line) {
  // A segment is turned about its start, so its end is the start plus its length along the angle.
  // The line needs at least one segment, since the last child is read without a check.
  const auto& quad = dynamic_cast<const display::Quad&>(*line.childAt(line.numChildren() - 1));
  return {quad.x() + quad.quadWidth() * std::cos(quad.rotation()),
          quad.y() + quad.quadWidth() * std::sin(quad.rotation())};
}

// Half of a 36 x 16 box is added to its corner. The code must have a box, because the result of
// boxOf is dereferenced unchecked.
display::Point centreOf(const MRTMap& map, const std::string& code) {
  display::Point corner = *map.boxOf(code);
  return {corner.x + 18, corner.y + 8};
}

TEST_F(MapBuild, DrawsTheLinesThroughTheBoxCentresAndClosesTheLoops) {
  // The lines of the release's network: on the 2015 one the Thomson-East Coast Line has no
  // box and draws nothing; the west loop's later runs (PW5-PW1, PW1-PTC) only their start.
  ASSERT_EQ(map_->mLineLayer->numChildren(), 15);
  auto line = [&](int i) -> const Line& {
    return dynamic_cast<const Line&>(*map_->mLineLayer->childAt(i));
  };
  // NS: NS6 and NS12 have no station in 2015, so 26 boxes and 25 segments.
  EXPECT_EQ(line(0).numChildren(), 25);
  const auto& first = dynamic_cast<const display::Quad&>(*line(0).childAt(0));
  EXPECT_DOUBLE_EQ(first.x(), centreOf(*map_, "NS1").x);
  EXPECT_DOUBLE_EQ(first.y(), centreOf(*map_, "NS1").y);
  EXPECT_EQ(first.color(), STYLES::lineColor("NS2"));
  // Segment NS5-NS7 joins the neighbours of the missing NS6.
  const auto& skip = dynamic_cast<const display::Quad&>(*line(0).childAt(4));
  EXPECT_DOUBLE_EQ(skip.x(), centreOf(*map_, "NS5").x);
  const struct {
    int index;
    const char* closesOn;
    int segments;
  } loops[] = {{7, "BP6", 13}, {9, "STC", 6}, {10, "STC", 9}, {11, "PTC", 8}};
  for (const auto& loop : loops) {
    EXPECT_EQ(line(loop.index).numChildren(), loop.segments) << loop.closesOn;
    display::Point end = endOf(line(loop.index));
    display::Point centre = centreOf(*map_, loop.closesOn);
    EXPECT_NEAR(end.x, centre.x, 1) << loop.closesOn;
    EXPECT_NEAR(end.y, centre.y, 1) << loop.closesOn;
  }
  // BP6-BP14: BP14 had closed, so the line has its start and no segment.
  EXPECT_EQ(line(8).numChildren(), 0);
  // The west loop ends at PW5: PW1-PW4 had not opened, so it does not close to PTC.
  EXPECT_EQ(line(12).numChildren(), 3);
  EXPECT_EQ(line(13).numChildren(), 0);
  EXPECT_EQ(line(14).numChildren(), 0);
}

TEST_F(MapBuild, FlattensTheStaticLayersOneAfterAnother) {
  // The fixture has run 0.1 s since the build.
  app_.step(0.45);
  EXPECT_TRUE(map_->mLineLayer->isFlattened());
  EXPECT_FALSE(map_->mStationLayer->isFlattened());
  app_.step(0.5);
  EXPECT_TRUE(map_->mStationLayer->isFlattened());
  EXPECT_FALSE(map_->mLabelLayer->isFlattened());
  app_.step(0.5);
  EXPECT_TRUE(map_->mLabelLayer->isFlattened());
}

TEST_F(MapBuild, IsBuiltOnce) {
  const int groups = map_->mStationLayer->numChildren();
  // The fixture has already built the map, so this second call must neither add the station nor
  // replace the existing ones.
  map_->init(nlohmann::json::array({{{"STN_CODE", "XX1"}, {"STN_NAME", "Nowhere"}}}));
  EXPECT_EQ(map_->mStationLayer->numChildren(), groups);
  EXPECT_EQ(map_->stationGroup("XX1"), nullptr);
  EXPECT_EQ(&MRTMap::getInstance(), map_.get());
  ASSERT_NE(map_->graph(), nullptr);
  // NE1 and NE3 are direct neighbours, so the path has no code between them; this also shows that
  // the network was loaded.
  EXPECT_EQ(map_->graph()->getPath("NE1", "NE3", 1), (std::vector<std::string>{"NE1", "NE3"}));
}

}  // namespace
