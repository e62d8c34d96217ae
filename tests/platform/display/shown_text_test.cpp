// What the stage shows as text: text fields and the labels of batches, clipped as drawn.
#include <gtest/gtest.h>

#include <memory>

#include "platform/display/quad.h"
#include "platform/display/quad_batch.h"
#include "platform/display/shown_text.h"
#include "platform/display/sprite.h"
#include "platform/display/stage.h"

namespace {

using platform::display::QuadBatch;
using platform::display::Rectangle;
using platform::display::Sprite;
using platform::display::Stage;

// Nests rows inside list inside the stage, so a label is subject to the position, scale, clip and
// visibility of both parents. The tests change one parent at a time.
struct Scene {
  Stage stage{320, 480};
  std::shared_ptr<Sprite> list = std::make_shared<Sprite>();
  std::shared_ptr<QuadBatch> rows = std::make_shared<QuadBatch>();
  Scene() {
    stage.addChild(list);
    list->addChild(rows);
  }
};

TEST(ShownText, BatchLabelsStandWhereTheBatchIsOnTheStage) {
  Scene scene;
  scene.list->setX(10);
  scene.rows->setY(100);
  // The bounds add up through both parents: x is 5 + 10 from list, y is 6 + 100 from rows, giving
  // (15, 106) with the size unchanged.
  scene.rows->addLabel("12", {5, 6, 20, 10});
  const auto shown = platform::display::findShownText(scene.stage, "12");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->bounds, (Rectangle{15, 106, 20, 10}));
  // The search matches a whole text, so "1" must not find the label "12".
  EXPECT_FALSE(platform::display::findShownText(scene.stage, "1"));
}

TEST(ShownText, LabelsOutsideTheClipOrTheStageOrUnderAHiddenParentAreNotShown) {
  Scene scene;
  // The clip runs from y 88 to 480. The first label ends at y 20, above it, and the third starts
  // at y 900, below both clip and stage.
  scene.list->setClipRect(Rectangle{0, 88, 320, 392});
  scene.rows->addLabel("above the clip", {0, 10, 50, 10});
  scene.rows->addLabel("in view", {0, 200, 50, 10});
  scene.rows->addLabel("below the stage", {0, 900, 50, 10});
  auto texts = platform::display::shownTexts(scene.stage);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "in view");

  scene.list->setVisible(false);
  EXPECT_TRUE(platform::display::shownTexts(scene.stage).empty());
}

TEST(ShownText, ALabelsSizeIsScaledToTheStage) {
  Scene scene;
  scene.list->setScale(2);
  scene.rows->addLabel("12", {5, 6, 20, 10}, 18);
  const auto shown = platform::display::findShownText(scene.stage, "12");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->ink, (Rectangle{10, 12, 40, 20}));
  EXPECT_DOUBLE_EQ(shown->size, 36);
}

// Covered: something drawn after the text lies over its centre. A picture drawn before it
// (the row's background), one beside it, or one hidden does not cover it.
TEST(ShownText, WhatIsDrawnLaterOverATextsCentreCoversIt) {
  Scene scene;
  auto background = std::make_shared<platform::display::Quad>(320, 88, 0x292929);
  // Index 0 puts the background ahead of rows, so it is drawn first and must not count as a cover
  // although it lies under all three labels.
  scene.list->addChildAt(background, 0);
  scene.rows->addLabel("under", {0, 20, 50, 10});
  scene.rows->addLabel("beside", {100, 20, 50, 10});
  scene.rows->addLabel("hidden over", {200, 20, 50, 10});
  // The header spans 60 by 48 from the origin. It holds the centre of "under" at (25, 25) but not
  // that of "beside" at (125, 25).
  auto header = std::make_shared<platform::display::Quad>(60, 48, 0x050505);
  scene.stage.addChild(header);
  auto hidden = std::make_shared<platform::display::Quad>(60, 48, 0x050505);
  // At x 200 this quad would hold the third label's centre, (225, 25), so its being hidden is what
  // keeps that label uncovered.
  hidden->setX(200);
  hidden->setVisible(false);
  scene.stage.addChild(hidden);

  const auto texts = platform::display::shownTexts(scene.stage, true);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_TRUE(texts[0].covered);
  EXPECT_FALSE(texts[1].covered);
  EXPECT_FALSE(texts[2].covered);
  EXPECT_FALSE(platform::display::shownTexts(scene.stage)[0].covered) << "only when asked";
}

TEST(ShownText, ResetForgetsTheLabels) {
  Scene scene;
  scene.rows->addLabel("old", {0, 200, 50, 10});
  scene.rows->reset();
  EXPECT_FALSE(platform::display::findShownText(scene.stage, "old"));
}

}  // namespace
