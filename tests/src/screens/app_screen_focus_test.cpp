// The list screen's keyboard focus on the demonstration screen (320 x 480 points, rows drawn
// down to the footer band at 430): the ring shows only after a focus key and goes with a
// touch, the arrows and Tab walk the header's buttons and the rows, keeping the focused row in
// view, Enter works it as a tap, Page Up and Page Down scroll, and only the active screen
// hears the keys.

#include <gtest/gtest.h>

#include <memory>

#include "Application.h"
#include "display/ImageButton.h"
#include "platform/display/input_events.h"
#include "screens/FocusRing.h"
#include "tests/src/screens/demo_app.h"

namespace list_test {
namespace {

namespace key_code = platform::display::key_code;
using platform::display::Rectangle;

class AppScreenFocusTest : public ::testing::Test {
protected:
  ~AppScreenFocusTest() override { Application::setOverlayCloser(nullptr); }

  void press(int keyCode, bool shift = false) {
    app.frameLoop().keyDown(keyCode, shift);
    app.frameLoop().keyUp(keyCode, shift);
    app.frame();
  }
  // Whether the ring's colour (or its inner frame's) lies on the stage at (x, y), in points
  // (scale 1: pixels).
  bool ringAt(int x, int y, std::uint32_t color = FocusRing::COLOR) {
    const auto shot = app.screenshot();
    if (!shot) return false;
    return (shot->pixel(x, y) >> 8) == color;
  }
  // A 48-point button at the right end of the header that counts its clicks.
  std::shared_ptr<ImageButton> addHeaderButton(DemoListScreen& screen) {
    auto button = std::make_shared<ImageButton>("", [this] { ++clicks; });
    button->setWidth(48);
    button->setHeight(48);
    button->setX(272);
    screen.mHeader->addChild(button);
    return button;
  }

  DemoApp app;
  int clicks = 0;
};

TEST_F(AppScreenFocusTest, TheRingShowsOnlyOnceAKeyIsPressedAndATouchHidesIt) {
  DemoListScreen& screen = app.show(10);
  app.tap({160, rowMiddle(1)});
  app.frame();
  EXPECT_EQ(screen.focusRingBox(), std::nullopt) << "a tap shows no ring";
  EXPECT_FALSE(ringAt(2, 50));

  press(key_code::kDown);
  EXPECT_EQ(screen.focusedRow(), 0) << "the first row in view";
  EXPECT_EQ(screen.focusRingBox(), (Rectangle{0, 48, 320, 88}));
  EXPECT_TRUE(ringAt(2, 50)) << "drawn just inside the row's top left corner";
  EXPECT_TRUE(ringAt(317, 133)) << "and its bottom right one";
  EXPECT_TRUE(ringAt(4, 90, FocusRing::INNER_COLOR)) << "a black frame inside the amber one";
  EXPECT_FALSE(ringAt(160, rowMiddle(0))) << "the inside of the row is left clear";

  app.press({160, rowMiddle(3)});
  app.release({160, rowMiddle(3)});
  EXPECT_EQ(screen.focusRingBox(), std::nullopt);
  EXPECT_FALSE(ringAt(2, 50));

  press(key_code::kDown);
  EXPECT_EQ(screen.focusedRow(), 0) << "the first key after a touch shows the focus in place";
  press(key_code::kDown);
  EXPECT_EQ(screen.focusedRow(), 1);
}

TEST_F(AppScreenFocusTest, ATouchWhereTheListTakesNoneHidesTheRingToo) {
  DemoListScreen& screen = app.show(10);
  addHeaderButton(screen);
  app.frame();
  press(key_code::kTab);
  ASSERT_TRUE(screen.focusRingBox());
  // As while a map lies over the rows: the list hears no touches.
  screen.exit();
  app.tap({160, 300});
  EXPECT_EQ(screen.focusRingBox(), std::nullopt);
}

TEST_F(AppScreenFocusTest, ArrowsKeepTheFocusedRowInView) {
  DemoListScreen& screen = app.show(20);
  for (int i = 0; i < 6; ++i) press(key_code::kDown);
  ASSERT_EQ(screen.focusedRow(), 5);
  // Row 5 lay at 488..576, below the band: the list moved up just enough.
  EXPECT_DOUBLE_EQ(screen.scrollY(), 430 - 6 * 88);
  EXPECT_EQ(screen.focusRingBox(), (Rectangle{0, 342, 320, 88}));

  for (int i = 0; i < 5; ++i) press(key_code::kUp);
  EXPECT_EQ(screen.focusedRow(), 0);
  EXPECT_GE(screen.scrollY(), 0) << "row 0 shows whole again";
  const auto box = screen.focusRingBox();
  ASSERT_TRUE(box);
  EXPECT_DOUBLE_EQ(box->height, 88);
}

TEST_F(AppScreenFocusTest, EnterAndSpaceTapTheFocusedRowAtItsMiddle) {
  DemoListScreen& screen = app.show(10);
  screen.takeLog();
  press(key_code::kDown);
  press(key_code::kDown);
  press(key_code::kEnter);
  EXPECT_EQ(screen.takeLog(), (std::vector<std::string>{"tap 1"}));
  EXPECT_DOUBLE_EQ(screen.lastTap.first, 160);
  EXPECT_DOUBLE_EQ(screen.lastTap.second, rowMiddle(1));
  press(key_code::kSpace);
  EXPECT_EQ(screen.takeLog(), (std::vector<std::string>{"tap 1"}));
}

TEST_F(AppScreenFocusTest, TabWalksTheButtonsThenTheRowsAndWrapsRound) {
  DemoListScreen& screen = app.show(12);
  const auto button = addHeaderButton(screen);
  app.frame();

  press(key_code::kTab);
  EXPECT_EQ(screen.focusedRow(), -1) << "the header's button comes first";
  EXPECT_EQ(screen.focusRingBox(), (Rectangle{272, 0, 48, 48}));
  EXPECT_TRUE(ringAt(318, 2)) << "inside the stage's corner, not cut by it";
  press(key_code::kEnter);
  EXPECT_EQ(clicks, 1);

  press(key_code::kTab);
  EXPECT_EQ(screen.focusedRow(), 0);
  press(key_code::kTab, true);
  EXPECT_EQ(screen.focusedRow(), -1) << "Shift+Tab goes back to the button";
  press(key_code::kTab, true);
  EXPECT_EQ(screen.focusedRow(), 11) << "and wraps round to the last row";
  EXPECT_LE(screen.focusRingBox()->bottom(), 430) << "brought into view";

  press(key_code::kDown);
  EXPECT_EQ(screen.focusedRow(), 11) << "nothing below the last row: the focus stays";
}

TEST_F(AppScreenFocusTest, AHiddenHeaderComesBackForItsButton) {
  DemoListScreen& screen = app.show(20);
  addHeaderButton(screen);
  app.fling({160, 400}, {160, 100});
  app.step(1);
  ASSERT_NE(screen.mHeader->y(), 0) << "the fling hid the header";

  press(key_code::kTab);
  EXPECT_EQ(screen.mHeader->y(), 0);
  EXPECT_EQ(screen.focusRingBox(), (Rectangle{272, 0, 48, 48}));
}

TEST_F(AppScreenFocusTest, PageKeysScrollAScreenfulAndTheFocusWithIt) {
  DemoListScreen& screen = app.show(20);
  // The band 48..430 holds four whole rows; a page keeps one of them in sight.
  press(key_code::kPageDown);
  EXPECT_DOUBLE_EQ(screen.scrollY(), 48 - 3 * 88);
  EXPECT_EQ(screen.focusRingBox(), std::nullopt) << "scrolling alone shows no ring";

  press(key_code::kPageUp);
  EXPECT_DOUBLE_EQ(screen.scrollY(), 48);
  press(key_code::kPageUp);
  EXPECT_DOUBLE_EQ(screen.scrollY(), 48) << "no further than the top";

  press(key_code::kDown);
  press(key_code::kPageDown);
  EXPECT_EQ(screen.focusedRow(), 3);
  EXPECT_EQ(screen.focusRingBox(), (Rectangle{0, 48, 320, 88}));

  for (int i = 0; i < 10; ++i) press(key_code::kPageDown);
  EXPECT_EQ(screen.focusedRow(), 19) << "the last row at the end";
  const auto box = screen.focusRingBox();
  ASSERT_TRUE(box);
  EXPECT_LE(box->bottom(), 430);
}

TEST_F(AppScreenFocusTest, OnlyTheActiveScreenHearsTheKeys) {
  DemoListScreen& first = app.show(10);
  press(key_code::kDown);
  press(key_code::kDown);
  ASSERT_EQ(first.focusedRow(), 1);

  auto* other = dynamic_cast<DemoListScreen*>(Application::instance().setScreen(
      DemoListScreen::Other::screenClass(), Screen::TRANSIT_SLIDE_FROM_RIGHT,
      ScreenParams{.HISTORY = DemoListScreen::screenClass()}));
  ASSERT_NE(other, nullptr);
  other->setRows(5);
  app.step(0.4);
  press(key_code::kDown);
  EXPECT_EQ(other->focusedRow(), 0);
  EXPECT_EQ(first.focusedRow(), 1);
  EXPECT_EQ(first.focusRingBox(), std::nullopt) << "a screen out of sight shows no ring";

  EXPECT_TRUE(app.back());
  app.step(0.4);
  EXPECT_EQ(first.focusRingBox(), (Rectangle{0, 136, 320, 88}))
      << "back on the first screen, its ring is where the rider left it";
}

TEST_F(AppScreenFocusTest, TheMapOverlayKeepsTheKeys) {
  DemoListScreen& screen = app.show(10);
  press(key_code::kDown);
  Application::setOverlayCloser([] { return true; });
  press(key_code::kDown);
  press(key_code::kEnter);
  EXPECT_EQ(screen.focusRingBox(), std::nullopt) << "no ring over the map";
  Application::setOverlayCloser(nullptr);
  EXPECT_EQ(screen.focusedRow(), 0);
  EXPECT_TRUE(std::find(screen.log.begin(), screen.log.end(), "tap 0") == screen.log.end());
}

}  // namespace
}  // namespace list_test
