// A window wider than tall shows two panes: the screen a tap opens beside the one it was
// opened from, Back brings the way back in, a touch on the other pane moves the focus there
// (and is that screen's own touch), and a resize to portrait keeps the focused screen and its
// scroll. The dump names the other pane's screen.

#include <gtest/gtest.h>

#include <string>

#include "Application.h"
#include "platform/display/stage.h"
#include "platform/host/frame_loop.h"
#include "screens/BusStopScreen.h"
#include "scripted/ScreenDump.h"
#include "tests/src/screens/nearby_app.h"

namespace nearby_test {
namespace {

bool isStop(Screen* screen) {
  return dynamic_cast<BusStopScreen*>(screen) != nullptr;
}

TEST(ApplicationPanes, TheStopOpensBesideNearbyAndBackAndTouchesMoveTheFocus) {
  NearbySetup setup;
  setup.width = 1280;
  setup.height = 720;
  NearbyApp app(setup);
  ASSERT_TRUE(app.waitForList());
  ASSERT_EQ(Application::PANES, 2);
  ASSERT_EQ(Application::STAGE_WIDTH, 320);
  ASSERT_DOUBLE_EQ(app.stage().stageWidth(), 640);
  Application& shell = app.app();
  EXPECT_EQ(shell.getPaneScreen(), nullptr) << "the right pane is empty at start";
  EXPECT_EQ(ScreenDump::capture(app.stage())["pane"], nullptr);

  // The stop's row in Nearby: its arrivals come in on the right, Nearby stays on the left.
  const auto code = app.textBounds("08057");
  ASSERT_TRUE(code.has_value());
  ASSERT_LT(code->right(), 320);
  app.tap({code->x + code->width / 2, code->y + code->height / 2});
  app.step(0.5);
  ASSERT_TRUE(isStop(app.activeScreen()));
  EXPECT_DOUBLE_EQ(app.activeScreen()->x(), 320);
  EXPECT_EQ(shell.getPaneScreen(), app.nearby());
  EXPECT_DOUBLE_EQ(app.nearby()->x(), 0);
  EXPECT_TRUE(app.isShown(*app.nearby())) << "Nearby still shows beside the stop";
  EXPECT_EQ(shell.activePane(), 1);
  const nlohmann::json dump = ScreenDump::capture(app.stage());
  EXPECT_EQ(dump["screen"], "BusStopScreen");
  EXPECT_EQ(dump["pane"]["screen"], "NearByListScreen");
  EXPECT_FALSE(dump["pane"]["rows"].empty());

  // Back from the stop: Nearby alone again, the stop slid off.
  app.back();
  app.step(0.5);
  EXPECT_EQ(app.activeScreen(), app.nearby());
  EXPECT_EQ(shell.getPaneScreen(), nullptr);
  EXPECT_DOUBLE_EQ(app.nearby()->x(), 0);
  ASSERT_NE(shell.getScreen(BusStopScreen::screenClass()), nullptr);
  EXPECT_FALSE(shell.getScreen(BusStopScreen::screenClass())->visible());

  // Open it again, then drag Nearby's list: the left pane takes the focus and scrolls.
  app.tap({code->x + code->width / 2, code->y + code->height / 2});
  app.step(0.5);
  ASSERT_TRUE(isStop(app.activeScreen()));
  const double scrollBefore = app.nearby()->scrollY();
  app.drag({160, 300}, {160, 200}, 0.3);
  app.step(1);
  EXPECT_EQ(app.activeScreen(), app.nearby()) << "the touched pane has the focus";
  EXPECT_TRUE(isStop(shell.getPaneScreen())) << "the stop stays beside it";
  EXPECT_NE(app.nearby()->scrollY(), scrollBefore) << "the first touch scrolled the list";
  EXPECT_EQ(shell.activePane(), 0);

  // Portrait by a resize: the focused screen, at its scroll, alone on the stage.
  const double scroll = app.nearby()->scrollY();
  app.frameLoop().drawableResized(480, 800);
  app.step(0.5);
  EXPECT_EQ(Application::PANES, 1);
  EXPECT_EQ(Application::STAGE_WIDTH, 320);
  EXPECT_EQ(app.activeScreen(), app.nearby());
  EXPECT_DOUBLE_EQ(app.nearby()->x(), 0);
  EXPECT_DOUBLE_EQ(app.nearby()->scrollY(), scroll);
  EXPECT_FALSE(shell.getScreen(BusStopScreen::screenClass())->visible());
  EXPECT_FALSE(ScreenDump::capture(app.stage()).contains("pane"))
      << "one pane's dump keeps its form";
}

// The focused screen in the right pane: portrait puts it alone on the stage at its scroll,
// and a wide window again puts it in the left pane.
TEST(ApplicationPanes, AResizeKeepsTheFocusedRightPaneScreenAndItsScroll) {
  NearbySetup setup;
  setup.width = 1280;
  setup.height = 720;
  NearbyApp app(setup);
  ASSERT_TRUE(app.waitForList());
  const auto code = app.textBounds("08057");
  ASSERT_TRUE(code.has_value());
  app.tap({code->x + code->width / 2, code->y + code->height / 2});
  app.step(0.5);
  auto* stop = dynamic_cast<BusStopScreen*>(app.activeScreen());
  ASSERT_NE(stop, nullptr);
  ASSERT_TRUE(app.awaitReplies());
  app.step(0.5);
  stop->setScrollY(48 - 100);
  app.step(0.1);
  const double scroll = stop->scrollY();

  app.frameLoop().drawableResized(480, 800);
  app.step(0.5);
  EXPECT_EQ(app.activeScreen(), stop);
  EXPECT_DOUBLE_EQ(stop->x(), 0);
  EXPECT_DOUBLE_EQ(stop->scrollY(), scroll);
  EXPECT_FALSE(app.nearby()->visible()) << "one pane shows the focused screen alone";

  app.frameLoop().drawableResized(1280, 720);
  app.step(0.5);
  EXPECT_EQ(Application::PANES, 2);
  EXPECT_EQ(app.activeScreen(), stop);
  EXPECT_DOUBLE_EQ(stop->x(), 0) << "in the left pane";
  EXPECT_DOUBLE_EQ(stop->scrollY(), scroll);
  EXPECT_EQ(app.app().getPaneScreen(), nullptr);
}

}  // namespace
}  // namespace nearby_test
