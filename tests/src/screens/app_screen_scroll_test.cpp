// Vertical scrolling of the list screen: settling at the top and bottom, flings with the
// header hiding and showing, the mouse wheel, scrollToIndex, scrollToTop and clampScroll.

#include <gtest/gtest.h>

#include <any>
#include <memory>

#include "platform/display/quad.h"
#include "tests/src/screens/demo_app.h"

namespace list_test {
namespace {

// Durations are read from a clock of milliseconds since the epoch, exact to about a
// microsecond; speeds and fling targets inherit that.
constexpr double kNear = 0.01;

TEST(AppScreenScrollTest, AShortListEndsADragAtItsTop) {
  // Three rows (264 points) are fewer than the 440 points rows are drawn into.
  const struct {
    bool alwaysShowHeader;
    double dy;
    double scrollY;
    double headerY;
  } cases[] = {
      {false, -100, 0, -48},  // up: the header hides and row 0 reaches the top
      {true, -100, 0, 0},     // up, header always shown: it covers row 0's first 48 points
      {false, 100, 48, 0},    // down: just below the header
      {true, 100, 48, 0},
  };
  for (const auto& c : cases) {
    DemoApp app;
    DemoListScreen& screen = app.show(3);
    screen.mAlwaysShowHeader = c.alwaysShowHeader;
    app.drag({160, 300}, {160, 300 + c.dy}, 0.3);
    app.step(0.6);
    SCOPED_TRACE(testing::Message() << "always " << c.alwaysShowHeader << " dy " << c.dy);
    EXPECT_DOUBLE_EQ(screen.scrollY(), c.scrollY);
    EXPECT_DOUBLE_EQ(screen.mHeader->y(), c.headerY);
    EXPECT_TRUE(screen.takeLog().empty()) << "a 0.3 s drag is no pull-down";
  }
}

TEST(AppScreenScrollTest, AFlingCarriesOnAndHidesTheHeaderThenADownwardOneShowsIt) {
  DemoApp app;
  DemoListScreen& screen = app.show(20);
  // 200 points up: released at that speed, the list travels on for 500 ms.
  app.drag({160, 400}, {160, 200}, 0.2);
  app.step(0.6);
  const double afterFling = 48 - 200 - 200 / releaseMs(0.2) * 500;
  EXPECT_NEAR(screen.scrollY(), afterFling, kNear);
  EXPECT_DOUBLE_EQ(screen.mHeader->y(), -48);

  // A slow drag down barely carries on, and brings the header back.
  app.drag({160, 200}, {160, 300}, 2);
  app.step(0.6);
  EXPECT_NEAR(screen.scrollY(), afterFling + 100 + 100 / releaseMs(2) * 500, kNear);
  EXPECT_DOUBLE_EQ(screen.mHeader->y(), 0);
}

TEST(AppScreenScrollTest, AFlingPastTheEndStopsAtTheLastRowAboveTheFooter) {
  DemoApp app;
  DemoListScreen& screen = app.show(20);
  // 20 rows are 1760 points; the last one ends 50 points above the stage's bottom when
  // scrollY = -(1760 - 430).
  screen.setScrollY(-1200);
  app.fling({160, 400}, {160, 100});
  app.step(0.6);
  EXPECT_DOUBLE_EQ(screen.scrollY(), -1330);
  // Dragged beyond it and let go slowly, it comes back to the same place.
  app.drag({160, 400}, {160, 200}, 3);
  EXPECT_LT(screen.scrollY(), -1330);
  app.step(0.6);
  EXPECT_DOUBLE_EQ(screen.scrollY(), -1330);
}

TEST(AppScreenScrollTest, ManySmallReportsAddUpToAScroll) {
  DemoApp app;
  DemoListScreen& screen = app.show(20);
  // 90 reports of 1 point each, as a mouse moved slowly gives them: none alone passes the
  // 2-point threshold, together they scroll the list by the whole way.
  app.press({160, 300});
  for (int i = 1; i <= 90; ++i) app.move({160, 300.0 - i});
  EXPECT_TRUE(screen.isScrolling());
  EXPECT_DOUBLE_EQ(screen.scrollY(), 48 - 90);
}

TEST(AppScreenScrollTest, TheWheelScrollsAndSettlesWithoutMomentum) {
  DemoApp app;
  DemoListScreen& screen = app.show(20);
  for (int i = 0; i < 3; ++i) {
    app.wheel(-40);
    app.frame();
  }
  EXPECT_DOUBLE_EQ(screen.scrollY(), 48 - 120);
  app.step(0.8);
  EXPECT_DOUBLE_EQ(screen.scrollY(), -72) << "stays where the wheel left it";
  EXPECT_DOUBLE_EQ(screen.mHeader->y(), -48) << "scrolling down hides the header";

  app.wheel(40);
  app.step(0.8);
  EXPECT_DOUBLE_EQ(screen.scrollY(), -32);
  EXPECT_DOUBLE_EQ(screen.mHeader->y(), 0) << "scrolling up shows it";

  // Turned up past the top, the list settles back under the header.
  app.wheel(80);
  app.frame();
  app.wheel(80);
  EXPECT_DOUBLE_EQ(screen.scrollY(), 128);
  app.step(0.8);
  EXPECT_DOUBLE_EQ(screen.scrollY(), 48);
  EXPECT_TRUE(screen.takeLog().empty()) << "too quick for a pull-down";
}

TEST(AppScreenScrollTest, TurningTheWheelUpPastTheTopForHalfASecondIsAPullDown) {
  DemoApp app;
  DemoListScreen& screen = app.show(20);
  for (int i = 0; i < 4; ++i) {
    app.wheel(40);
    app.step(0.15);
  }
  EXPECT_DOUBLE_EQ(screen.scrollY(), 48 + 160);
  app.step(0.3);
  EXPECT_EQ(screen.takeLog(), std::vector<std::string>{"pull"});
  app.step(0.6);
  EXPECT_DOUBLE_EQ(screen.scrollY(), 48);
}

TEST(AppScreenScrollTest, TheWheelStopsARunningFling) {
  DemoApp app;
  DemoListScreen& screen = app.show(50);
  app.fling({160, 400}, {160, 200});
  app.frame();
  app.frame();
  const double during = screen.scrollY();
  app.wheel(-40);
  app.step(0.8);
  EXPECT_DOUBLE_EQ(screen.scrollY(), during - 40);
}

TEST(AppScreenScrollTest, ScrollToIndexPutsTheRowUnderTheHeaderOrAtTheTop) {
  const struct {
    double headerY;
    int index;
    double scrollY;
  } cases[] = {
      {0, 5, -5 * 88 + 48},    // shown: just below it
      {-48, 5, -5 * 88},       // hidden: at the very top
      {0, 0, 48},              //
      {0, 99, -19 * 88 + 48},  // beyond the last row: the last row
      {-48, -3, 0},            // before the first: the first
  };
  DemoApp app;
  DemoListScreen& screen = app.show(20);
  for (const auto& c : cases) {
    screen.mHeader->setY(c.headerY);
    screen.scrollToIndex(c.index);
    EXPECT_DOUBLE_EQ(screen.scrollY(), c.scrollY) << "header " << c.headerY << " index " << c.index;
    EXPECT_TRUE(screen.mRedrawRequired);
    app.frame();
  }
}

TEST(AppScreenScrollTest, ScrollToIndexAnimatedTakesAThirdOfASecond) {
  DemoApp app;
  DemoListScreen& screen = app.show(20);
  screen.scrollToIndex(10, true);
  app.step(0.15);
  EXPECT_GT(screen.scrollY(), -10 * 88 + 48);
  EXPECT_LT(screen.scrollY(), 48);
  app.step(0.2);
  EXPECT_DOUBLE_EQ(screen.scrollY(), -10 * 88 + 48);

  // scrollToTop, as a button's click callback calls it.
  screen.scrollToTop(std::any(7));
  app.step(0.35);
  EXPECT_DOUBLE_EQ(screen.scrollY(), 48);
}

TEST(AppScreenScrollTest, WithoutRowsScrollToIndexAndClampScrollDoNothing) {
  DemoApp app;
  DemoListScreen& screen = app.show(0);
  screen.setScrollY(30);
  screen.scrollToIndex(3);
  screen.clampScroll(false);
  EXPECT_DOUBLE_EQ(screen.scrollY(), 30);
}

TEST(AppScreenScrollTest, ClampScrollBringsTheListBackWithinItsContent) {
  // 20 rows: the bottom limit is -(1760 - (480 - 50 - 48)) = -1378.
  const struct {
    int rows;
    double headerY;
    bool always;
    double scrollY;
    double expected;
  } cases[] = {
      {20, 0, false, 100, 48},       // above the top
      {20, 0, false, 20, 48},        // between 0 and the top
      {20, -48, false, 20, 0},       // header hidden: the top is 0
      {20, -48, true, 20, 48},       // always shown: the top is 48
      {20, -48, false, -300, -300},  // within: stays
      {20, 0, false, -2000, -1378},  // past the end
      {3, 0, false, -100, 48},       // a short list is always at its top
  };
  DemoApp app;
  DemoListScreen& screen = app.show(0);
  for (const auto& c : cases) {
    for (bool animated : {false, true}) {
      screen.setRows(c.rows);
      screen.mHeader->setY(c.headerY);
      screen.mAlwaysShowHeader = c.always;
      screen.setScrollY(c.scrollY);
      screen.clampScroll(animated);
      if (animated) {
        if (c.expected != c.scrollY) {
          EXPECT_DOUBLE_EQ(screen.scrollY(), c.scrollY) << "moves over time";
        }
        app.step(0.35);
      }
      EXPECT_DOUBLE_EQ(screen.scrollY(), c.expected)
          << c.rows << " rows, header " << c.headerY << ", from " << c.scrollY
          << (animated ? ", animated" : "");
    }
  }
}

TEST(AppScreenScrollTest, ContentHeightCountsTheBackgroundLayerMeasuredOnce) {
  DemoApp app;
  DemoListScreen& screen = app.show(2);
  auto status = std::make_shared<display::Quad>(100, 20);
  status->setY(500);
  screen.mBackgroundLayer->addChild(status);
  // The background layer sits at scrollY (48): its bottom edge is at 48 + 520.
  EXPECT_DOUBLE_EQ(screen.contentHeight(), 568);
  status->setY(900);
  EXPECT_DOUBLE_EQ(screen.contentHeight(), 568) << "remembered from the first use";
  screen.setRows(10);
  EXPECT_DOUBLE_EQ(screen.contentHeight(), 880);

  // A drag settles against it: 568 - 430 = 138 points of scrolling.
  screen.setRows(2);
  app.drag({160, 400}, {160, 100}, 1);
  app.step(0.6);
  EXPECT_DOUBLE_EQ(screen.scrollY(), -138);
}

}  // namespace
}  // namespace list_test
