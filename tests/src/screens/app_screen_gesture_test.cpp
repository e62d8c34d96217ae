// The list screen's gestures: pull-down-and-release, swipes and the spring back, taps
// (also on a list stopped mid-fling), and tap-and-hold.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/display/quad.h"
#include "tests/src/screens/demo_list_screen.h"
#include "tests/src/screens/list_harness.h"

namespace list_test {
namespace {

using Log = std::vector<std::string>;

// Row i lies from 48 + 88 i to 136 + 88 i while the list is at its top.
constexpr double rowMiddle(int i) {
  return 48 + 88 * i + 44;
}

class AppScreenGestureTest : public ::testing::Test {
protected:
  DemoListScreen& showRows(int rows) {
    DemoListScreen& screen = app.show<DemoListScreen>();
    screen.setRows(rows);
    app.frame();
    return screen;
  }

  ListHarness app;
};

TEST_F(AppScreenGestureTest, APullDownCountsWhenLongAndFarEnough) {
  const struct {
    double headerY;  // the list at its top, under the header or at the very top
    double distance;
    double ms;
    bool pulls;
  } cases[] = {
      {0, 150, 600, true},   // 198 >= 0 + 96, held 600 ms
      {0, 150, 300, false},  // released within 500 ms: only settles
      {0, 40, 800, false},   // 88 < 96: short of the mark
      {-48, 60, 800, true},  // header hidden: 60 >= -48 + 96
      {0, 60 - 48, 800, false},
  };
  for (const auto& c : cases) {
    ListHarness app;
    DemoListScreen& screen = app.show<DemoListScreen>();
    screen.setRows(20);
    screen.mHeader->setY(c.headerY);
    screen.setScrollY(c.headerY + 48);
    app.frame();
    app.drag({160, 150}, {160, 150 + c.distance}, c.ms);
    SCOPED_TRACE(testing::Message()
                 << "header " << c.headerY << ", " << c.distance << " points in " << c.ms << " ms");
    EXPECT_EQ(screen.takeLog(), c.pulls ? Log{"pull"} : Log{});
    app.wait(0.6);
    EXPECT_DOUBLE_EQ(screen.scrollY(), 48) << "settles under the header, which shows";
    EXPECT_DOUBLE_EQ(screen.mHeader->y(), 0);
  }
}

TEST_F(AppScreenGestureTest, AHandledPullDownSkipsTheFling) {
  for (bool handled : {true, false}) {
    ListHarness app;
    DemoListScreen& screen = app.show<DemoListScreen>();
    screen.setRows(20);
    screen.pullDownResult = handled;
    app.drag({160, 150}, {160, 300}, 600);
    ASSERT_EQ(screen.takeLog(), Log{"pull"});
    // From 198 to 48: the settle eases in (still near 198 after a quarter second), the
    // fling that replaces it eases out (already near 48).
    app.wait(0.25);
    if (handled) {
      EXPECT_GT(screen.scrollY(), 150);
    } else {
      EXPECT_LT(screen.scrollY(), 100);
    }
    app.wait(0.3);
    EXPECT_DOUBLE_EQ(screen.scrollY(), 48);
  }
}

TEST_F(AppScreenGestureTest, ThePullDownTextAndArrowTurnWithTheMark) {
  DemoListScreen& screen = app.show<DemoListScreen>();
  screen.addPullDown();
  screen.setRows(20);
  app.frame();
  EXPECT_EQ(screen.mPullDownText->text(), "Pull down to refresh...");

  app.drag({160, 150}, {160, 300}, 300, /*lift=*/false);
  EXPECT_EQ(screen.mPullDownText->text(), "Release to refresh...");
  EXPECT_GT(screen.mPullDownArrow->rotation(), 0);
  EXPECT_LT(screen.mPullDownArrow->rotation(), std::numbers::pi) << "turning over 0.5 s";
  app.wait(0.55);
  EXPECT_DOUBLE_EQ(screen.mPullDownArrow->rotation(), std::numbers::pi);

  app.slide({160, 300}, {160, 150}, 100, /*lift=*/false);  // back above 96
  EXPECT_EQ(screen.mPullDownText->text(), "Pull down to refresh...");
  app.wait(0.4);
  EXPECT_DOUBLE_EQ(screen.mPullDownArrow->rotation(), 0);
}

TEST_F(AppScreenGestureTest, SwipesByDistanceOrBySpeed) {
  const struct {
    double dx;
    double ms;
    Log log;
  } cases[] = {
      {130, 3000, {"swipe right"}},  // beyond 0.4 of the width (128), however slow
      {-130, 3000, {"swipe left"}},
      {40, 100, {"swipe right"}},  // 0.4 points per ms
      {-40, 100, {"swipe left"}},
      {40, 1000, {}},   // slow and short: no swipe
      {120, 3000, {}},  // short of 128 and slow
  };
  for (const auto& c : cases) {
    ListHarness app;
    DemoListScreen& screen = app.show<DemoListScreen>();
    screen.setRows(20);
    screen.swipeResult = true;
    app.drag({160, 268}, {160 + c.dx, 268}, c.ms);
    EXPECT_EQ(screen.takeLog(), c.log) << c.dx << " points in " << c.ms << " ms";
    EXPECT_DOUBLE_EQ(screen.scrollY(), 48) << "a sideways drag does not scroll";
  }
}

TEST_F(AppScreenGestureTest, AHandledSwipeLeavesTheRowsWhereTheyAre) {
  DemoListScreen& screen = showRows(20);
  screen.swipeResult = true;
  app.drag({100, 268}, {230, 268}, 3000);
  ASSERT_EQ(screen.takeLog(), Log{"swipe right"});
  app.wait(1);
  EXPECT_NEAR(screen.scrollX(), 130, 1e-9);
}

TEST_F(AppScreenGestureTest, AnUnhandledSwipeSpringsTheRowsBackInHalfASecond) {
  DemoListScreen& screen = showRows(20);
  app.drag({100, 268}, {230, 268}, 3000, /*lift=*/false);
  // Rows, texts, header and background were drawn at the dragged offset.
  EXPECT_NEAR(screen.mRowLayer->x(), 130, 1e-9);
  EXPECT_NEAR(screen.mTextLayer->x(), 130, 1e-9);
  EXPECT_NEAR(screen.mHeader->x(), 130, 1e-9);
  EXPECT_NEAR(screen.mBackgroundLayer->x(), 130, 1e-9);
  app.release(230, 268);
  EXPECT_EQ(screen.takeLog(), Log{"swipe right"}) << "no tap either: the rows were moved";
  app.wait(0.25);
  EXPECT_GT(screen.scrollX(), 0);
  EXPECT_LT(screen.scrollX(), 130 * 0.25) << "eases out";
  app.wait(0.25);
  EXPECT_DOUBLE_EQ(screen.scrollX(), 0);
  EXPECT_DOUBLE_EQ(screen.mRowLayer->x(), 0);
}

TEST_F(AppScreenGestureTest, TheCoverFollowsTheRowsFromTheRightEdge) {
  DemoListScreen& screen = showRows(20);
  auto cover = std::make_shared<display::Quad>(320, 480, 0x202020);
  screen.mCover = cover;
  screen.addChild(cover);
  screen.setScrollX(0);
  app.frame();
  EXPECT_DOUBLE_EQ(cover->x(), 320);
  app.drag({250, 268}, {150, 268}, 1500, /*lift=*/false);
  EXPECT_NEAR(cover->x(), 220, 1e-9);
}

TEST_F(AppScreenGestureTest, VerticalMovementIsIgnoredWhileTheRowsAreDraggedSideways) {
  DemoListScreen& screen = showRows(20);
  app.drag({100, 268}, {160, 268}, 500, /*lift=*/false);
  app.slide({160, 268}, {163, 200}, 300, /*lift=*/false);
  EXPECT_DOUBLE_EQ(screen.scrollY(), 48);
  EXPECT_FALSE(screen.mIsScrolling);
}

TEST_F(AppScreenGestureTest, ATapGivesTheRowAndThePointInTheRowLayer) {
  DemoListScreen& screen = showRows(3);
  app.tap(100, rowMiddle(2));
  EXPECT_EQ(screen.takeLog(), Log{"tap 2"});
  EXPECT_DOUBLE_EQ(screen.lastTap.first, 100);
  EXPECT_DOUBLE_EQ(screen.lastTap.second, rowMiddle(2));

  // A touch that moves no more than 2 points is still a tap.
  app.press(100, rowMiddle(0));
  app.move(101, rowMiddle(0) + 1);
  app.release(101, rowMiddle(0) + 1);
  EXPECT_EQ(screen.takeLog(), Log{"tap 0"});

  app.tap(100, 20);            // the header
  app.tap(100, rowMiddle(3));  // below the last row
  EXPECT_EQ(screen.takeLog(), Log{});
}

TEST_F(AppScreenGestureTest, TouchingDuringAFlingStopsItAndIsATap) {
  DemoListScreen& screen = showRows(100);
  app.drag({160, 400}, {160, 200}, 200);
  app.frame(3);
  app.press(160, 300);
  const double stopped = screen.scrollY();
  EXPECT_GT(stopped, -652);
  EXPECT_LT(stopped, -152);
  app.wait(0.3);
  EXPECT_DOUBLE_EQ(screen.scrollY(), stopped) << "the fling stopped where it was";
  app.release(160, 300);
  const int row = static_cast<int>(std::floor((300 - stopped) / 88));
  EXPECT_EQ(screen.takeLog(), Log{"tap " + std::to_string(row)});
  app.wait(1);
  EXPECT_DOUBLE_EQ(screen.scrollY(), stopped);
}

TEST_F(AppScreenGestureTest, NoTapAfterAScroll) {
  DemoListScreen& screen = showRows(100);
  app.drag({160, 400}, {160, 390}, 500);
  app.wait(1);
  EXPECT_EQ(screen.takeLog(), Log{});
}

TEST_F(AppScreenGestureTest, HoldingARowForASecond) {
  DemoListScreen& screen = showRows(5);
  app.press(100, rowMiddle(2));
  app.wait(0.9);
  EXPECT_EQ(screen.takeLog(), Log{});
  app.wait(0.15);
  EXPECT_EQ(screen.takeLog(), Log{"hold 2"});
  app.release(100, rowMiddle(2));
  EXPECT_EQ(screen.takeLog(), Log{"tap 2"}) << "the release is a tap as well";

  // Released before the second is out: a tap and no hold.
  app.press(100, rowMiddle(1));
  app.wait(0.5);
  app.release(100, rowMiddle(1));
  app.wait(1);
  EXPECT_EQ(screen.takeLog(), Log{"tap 1"});
}

TEST_F(AppScreenGestureTest, AHoldNeedsOneFingerThatStaysPut) {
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
    ListHarness app;
    DemoListScreen& screen = app.show<DemoListScreen>();
    screen.setRows(5);
    app.frame();
    app.loop().touch(0, TouchPhase::kBegan, 100, rowMiddle(3));
    if (c.secondFinger) app.loop().touch(1, TouchPhase::kBegan, 200, rowMiddle(3));
    app.frame();
    if (c.moveBy != 0) app.move(100, rowMiddle(3) + c.moveBy);
    EXPECT_EQ(screen.takeLog(), Log{}) << c.what;
    app.wait(1.5);
    EXPECT_EQ(screen.takeLog(), c.log) << c.what;
  }
}

TEST_F(AppScreenGestureTest, ANewFingerCancelsAHold) {
  DemoListScreen& screen = showRows(5);
  app.press(100, rowMiddle(3));
  app.wait(0.5);
  app.press(200, 20, /*id=*/1);  // on the header
  app.wait(1);
  EXPECT_EQ(screen.takeLog(), Log{});
}

}  // namespace
}  // namespace list_test
