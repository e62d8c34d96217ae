// The list screen's gestures: pull-down-and-release, swipes and the spring back, taps
// (also on a list stopped mid-fling), and tap-and-hold.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/display/quad.h"
#include "tests/src/screens/demo_app.h"

namespace list_test {
namespace {

using Log = std::vector<std::string>;

TEST(AppScreenGestureTest, APullDownCountsWhenLongAndFarEnough) {
  const struct {
    double headerY;  // the list at its top, under the header or at the very top
    double distance;
    double seconds;  // of the drag; the release comes a frame later
    bool pulls;
  } cases[] = {
      {0, 150, 0.6, true},   // 198 >= 0 + 96, released after 633 ms
      {0, 150, 0.3, false},  // released within 500 ms: only settles
      {0, 40, 0.8, false},   // 88 < 96: short of the mark
      {-48, 60, 0.8, true},  // header hidden: 60 >= -48 + 96
      {0, 12, 0.8, false},   // header shown: 60 < 96
  };
  for (const auto& c : cases) {
    DemoApp app;
    DemoListScreen& screen = app.show(20);
    screen.mHeader->setY(c.headerY);
    screen.setScrollY(c.headerY + 48);
    app.frame();
    app.drag({160, 150}, {160, 150 + c.distance}, c.seconds);
    SCOPED_TRACE(testing::Message() << "header " << c.headerY << ", " << c.distance << " points in "
                                    << c.seconds << " s");
    EXPECT_EQ(screen.takeLog(), c.pulls ? Log{"pull"} : Log{});
    app.step(0.6);
    EXPECT_DOUBLE_EQ(screen.scrollY(), 48) << "settles under the header, which shows";
    EXPECT_DOUBLE_EQ(screen.mHeader->y(), 0);
  }
}

TEST(AppScreenGestureTest, AHandledPullDownSkipsTheFling) {
  for (bool handled : {true, false}) {
    DemoApp app;
    DemoListScreen& screen = app.show(20);
    screen.pullDownResult = handled;
    app.drag({160, 150}, {160, 300}, 0.6);
    ASSERT_EQ(screen.takeLog(), Log{"pull"});
    // From 198 to 48: the settle eases in (still near 198 after a quarter second), the
    // fling that replaces it eases out (already near 48).
    app.step(0.25);
    if (handled) {
      EXPECT_GT(screen.scrollY(), 150);
    } else {
      EXPECT_LT(screen.scrollY(), 100);
    }
    app.step(0.3);
    EXPECT_DOUBLE_EQ(screen.scrollY(), 48);
  }
}

TEST(AppScreenGestureTest, ThePullDownTextAndArrowTurnWithTheMark) {
  DemoApp app;
  DemoListScreen& screen = app.show(20);
  screen.addPullDown();
  screen.setScrollY(48);
  app.frame();
  EXPECT_EQ(screen.mPullDownText->text(), "Pull down to refresh...");

  app.press({160, 150});
  app.slide({160, 150}, {160, 300}, 0.3);
  EXPECT_EQ(screen.mPullDownText->text(), "Release to refresh...");
  EXPECT_GT(screen.mPullDownArrow->rotation(), 0);
  EXPECT_LT(screen.mPullDownArrow->rotation(), std::numbers::pi) << "turning over 0.5 s";
  app.step(0.55);
  EXPECT_DOUBLE_EQ(screen.mPullDownArrow->rotation(), std::numbers::pi);

  app.slide({160, 300}, {160, 150}, 0.1);  // back above the mark
  EXPECT_EQ(screen.mPullDownText->text(), "Pull down to refresh...");
  app.step(0.4);
  EXPECT_DOUBLE_EQ(screen.mPullDownArrow->rotation(), 0);
}

TEST(AppScreenGestureTest, SwipesByDistanceOrBySpeed) {
  const struct {
    double dx;
    double seconds;
    Log log;
  } cases[] = {
      {130, 3, {"swipe right"}},  // beyond 0.4 of the width (128), however slow
      {-130, 3, {"swipe left"}},
      {60, 0.1, {"swipe right"}},  // 60 points in 133 ms: 0.45 points per ms
      {-60, 0.1, {"swipe left"}},
      {40, 1, {}},   // slow and short: no swipe
      {120, 3, {}},  // short of 128 and slow
  };
  for (const auto& c : cases) {
    DemoApp app;
    DemoListScreen& screen = app.show(20);
    screen.swipeResult = true;
    app.drag({160, rowMiddle(2)}, {160 + c.dx, rowMiddle(2)}, c.seconds);
    EXPECT_EQ(screen.takeLog(), c.log) << c.dx << " points in " << c.seconds << " s";
    EXPECT_DOUBLE_EQ(screen.scrollY(), 48) << "a sideways drag does not scroll";
  }
}

TEST(AppScreenGestureTest, AHandledSwipeLeavesTheRowsWhereTheyAre) {
  DemoApp app;
  DemoListScreen& screen = app.show(20);
  screen.swipeResult = true;
  app.drag({100, rowMiddle(2)}, {230, rowMiddle(2)}, 3);
  ASSERT_EQ(screen.takeLog(), Log{"swipe right"});
  app.step(1);
  EXPECT_NEAR(screen.scrollX(), 130, 1e-9);
}

TEST(AppScreenGestureTest, AnUnhandledSwipeSpringsTheRowsBackInHalfASecond) {
  DemoApp app;
  DemoListScreen& screen = app.show(20);
  app.press({100, rowMiddle(2)});
  app.slide({100, rowMiddle(2)}, {230, rowMiddle(2)}, 3);
  // Rows, texts, header and background are drawn at the dragged offset.
  EXPECT_NEAR(screen.mRowLayer->x(), 130, 1e-9);
  EXPECT_NEAR(screen.mTextLayer->x(), 130, 1e-9);
  EXPECT_NEAR(screen.mHeader->x(), 130, 1e-9);
  EXPECT_NEAR(screen.mBackgroundLayer->x(), 130, 1e-9);
  app.release({230, rowMiddle(2)});
  EXPECT_EQ(screen.takeLog(), Log{"swipe right"}) << "and no tap: the rows were moved";
  app.step(0.25);
  EXPECT_GT(screen.scrollX(), 0);
  EXPECT_LT(screen.scrollX(), 130 * 0.25) << "eases out";
  app.step(0.25);
  EXPECT_DOUBLE_EQ(screen.scrollX(), 0);
  EXPECT_DOUBLE_EQ(screen.mRowLayer->x(), 0);
}

TEST(AppScreenGestureTest, TheCoverFollowsTheRowsFromTheRightEdge) {
  DemoApp app;
  DemoListScreen& screen = app.show(20);
  auto cover = std::make_shared<display::Quad>(320, 480, 0x202020);
  screen.mCover = cover;
  screen.addChild(cover);
  screen.setScrollX(0);
  app.frame();
  EXPECT_DOUBLE_EQ(cover->x(), 320);
  app.press({250, rowMiddle(2)});
  app.slide({250, rowMiddle(2)}, {150, rowMiddle(2)}, 1.5);
  EXPECT_NEAR(cover->x(), 220, 1e-9);
}

TEST(AppScreenGestureTest, VerticalMovementIsIgnoredWhileTheRowsAreDraggedSideways) {
  DemoApp app;
  DemoListScreen& screen = app.show(20);
  app.press({100, rowMiddle(2)});
  app.slide({100, rowMiddle(2)}, {160, rowMiddle(2)}, 0.5);
  app.slide({160, rowMiddle(2)}, {163, rowMiddle(2) - 70}, 0.3);
  EXPECT_DOUBLE_EQ(screen.scrollY(), 48);
  EXPECT_FALSE(screen.isScrolling());
  EXPECT_NEAR(screen.scrollX(), 60, 1e-9);
}

TEST(AppScreenGestureTest, ATapGivesTheRowAndThePointInTheRowLayer) {
  DemoApp app;
  DemoListScreen& screen = app.show(3);
  app.tap({100, rowMiddle(2)});
  EXPECT_EQ(screen.takeLog(), Log{"tap 2"});
  EXPECT_DOUBLE_EQ(screen.lastTap.first, 100);
  EXPECT_DOUBLE_EQ(screen.lastTap.second, rowMiddle(2));

  // A touch that moves no more than 2 points is still a tap.
  app.press({100, rowMiddle(0)});
  app.move({101, rowMiddle(0) + 1});
  app.release({101, rowMiddle(0) + 1});
  EXPECT_EQ(screen.takeLog(), Log{"tap 0"});

  app.tap({100, 20});            // the header
  app.tap({100, rowMiddle(3)});  // below the last row
  EXPECT_EQ(screen.takeLog(), Log{});
}

TEST(AppScreenGestureTest, TouchingDuringAFlingStopsItAndIsATap) {
  DemoApp app;
  DemoListScreen& screen = app.show(100);
  app.drag({160, 400}, {160, 200}, 0.2);
  app.frame(3 * DemoApp::kFrameSeconds);
  app.press({160, 300});
  const double stopped = screen.scrollY();
  EXPECT_GT(stopped, 48 - 200 - 200 / releaseMs(0.2) * 500);
  EXPECT_LT(stopped, 48 - 200);
  app.step(0.3);
  EXPECT_DOUBLE_EQ(screen.scrollY(), stopped) << "the fling stopped where it was";
  app.release({160, 300});
  const int row = static_cast<int>(std::floor((300 - stopped) / 88));
  EXPECT_EQ(screen.takeLog(), Log{"tap " + std::to_string(row)});
  app.step(1);
  EXPECT_DOUBLE_EQ(screen.scrollY(), stopped);
}

TEST(AppScreenGestureTest, AfterAFlingANewTouchStartsAfresh) {
  DemoApp app;
  DemoListScreen& screen = app.show(100);
  screen.swipeResult = true;
  // A finger that stops a fling may hold the row under it.
  app.fling({160, 400}, {160, 200});
  app.frame();
  app.hold({160, 300});
  ASSERT_EQ(screen.takeLog().front().rfind("hold ", 0), 0u);
  // A fling that ran its course stops nothing: the next drag may swipe.
  app.fling({160, 400}, {160, 200});
  app.step(0.6);
  app.drag({100, 300}, {230, 300}, 3);
  EXPECT_EQ(screen.takeLog(), Log{"swipe right"});
}

TEST(AppScreenGestureTest, NoTapAfterAScroll) {
  DemoApp app;
  DemoListScreen& screen = app.show(100);
  app.drag({160, 400}, {160, 390}, 0.5);
  app.step(1);
  EXPECT_EQ(screen.takeLog(), Log{});
  EXPECT_LT(screen.scrollY(), 48);
}

TEST(AppScreenGestureTest, HoldingARowForASecond) {
  DemoApp app;
  DemoListScreen& screen = app.show(5);
  app.press({100, rowMiddle(2)});
  app.step(0.9);
  EXPECT_EQ(screen.takeLog(), Log{});
  app.step(0.15);
  EXPECT_EQ(screen.takeLog(), Log{"hold 2"});
  app.release({100, rowMiddle(2)});
  EXPECT_EQ(screen.takeLog(), Log{"tap 2"}) << "the release is a tap as well";

  app.hold({100, rowMiddle(4)});
  EXPECT_EQ(screen.takeLog(), (Log{"hold 4", "tap 4"}));

  // Released before the second is out: a tap and no hold.
  app.hold({100, rowMiddle(1)}, 0.5);
  app.step(1);
  EXPECT_EQ(screen.takeLog(), Log{"tap 1"});
}

TEST(AppScreenGestureTest, AHoldNeedsOneFingerThatStaysPut) {
  const struct {
    const char* what;
    double moveBy;  // one movement of the finger after the press (0: none)
    bool secondFinger;
    Log log;
  } cases[] = {
      {"a still finger", 0, false, {"hold 3"}},
      {"a move of 1 point", 1, false, {"hold 3"}},
      {"a move of 3 points", 3, false, {}},
      {"a second finger in the same event", 0, true, {}},
  };
  for (const auto& c : cases) {
    DemoApp app;
    DemoListScreen& screen = app.show(5);
    app.touchBegin(1, {100, rowMiddle(3)});
    if (c.secondFinger) app.touchBegin(2, {200, rowMiddle(3)});
    app.frame();
    if (c.moveBy != 0) app.move({100, rowMiddle(3) + c.moveBy});
    EXPECT_EQ(screen.takeLog(), Log{}) << c.what;
    app.step(1.5);
    EXPECT_EQ(screen.takeLog(), c.log) << c.what;
  }
}

TEST(AppScreenGestureTest, ANewFingerCancelsAHold) {
  DemoApp app;
  DemoListScreen& screen = app.show(5);
  app.press({100, rowMiddle(3)});
  app.step(0.5);
  app.press({200, 20}, /*id=*/2);  // on the header
  app.step(1);
  EXPECT_EQ(screen.takeLog(), Log{});
}

}  // namespace
}  // namespace list_test
