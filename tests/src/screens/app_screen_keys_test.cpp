// The Back key of a list screen: the map overlay first, then HISTORY, else the system's
// own action (the app leaves the foreground).

#include <gtest/gtest.h>

#include <utility>

#include "Application.h"
#include "platform/display/event.h"
#include "tests/src/screens/demo_list_screen.h"
#include "tests/src/screens/list_harness.h"

namespace list_test {
namespace {

class AppScreenKeysTest : public ::testing::Test {
protected:
  ~AppScreenKeysTest() override { AppScreen::closeOverlay = nullptr; }

  ListHarness app;
};

TEST_F(AppScreenKeysTest, BackWithNothingToCloseOrReturnToIsLeftToTheSystem) {
  app.show<DemoListScreen>();
  ASSERT_TRUE(app.inForeground());
  app.back();
  EXPECT_FALSE(app.inForeground());
  EXPECT_EQ(Application::instance().getScreen(),
            Application::instance().getScreen(DemoListScreen::screenClass()));
}

TEST_F(AppScreenKeysTest, BackReturnsToHistorySlidingFromTheLeft) {
  DemoListScreen& first = app.show<DemoListScreen>();
  Screen* other = Application::instance().setScreen(DemoListScreen::Other::screenClass(),
                                                    Screen::TRANSIT_SLIDE_FROM_RIGHT,
                                                    {{"HISTORY", DemoListScreen::screenClass()}});
  app.wait(0.4);
  ASSERT_FALSE(first.visible());

  app.back();
  EXPECT_TRUE(app.inForeground()) << "consumed";
  EXPECT_EQ(Application::instance().getScreen(), &first);
  EXPECT_FALSE(app.stage().hasEventListener(platform::display::event_type::kKeyDown, other))
      << "the screen left stops listening for keys";
  // Transition 1: the returning screen comes in from the left, behind the leaving one.
  EXPECT_DOUBLE_EQ(first.x(), -320);
  app.wait(0.4);
  EXPECT_DOUBLE_EQ(first.x(), 0);
  EXPECT_DOUBLE_EQ(other->x(), 320);
}

TEST_F(AppScreenKeysTest, AnOpenOverlayClosesFirst) {
  app.show<DemoListScreen>();
  Screen* other =
      Application::instance().setScreen(DemoListScreen::Other::screenClass(), Screen::TRANSIT_NONE,
                                        {{"HISTORY", DemoListScreen::screenClass()}});
  bool overlayOpen = true;
  int closes = 0;
  AppScreen::closeOverlay = [&] {
    ++closes;
    return std::exchange(overlayOpen, false);
  };

  app.back();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(app.inForeground());
  EXPECT_EQ(Application::instance().getScreen(), other) << "the overlay took the key";

  app.back();  // nothing left to close: HISTORY
  EXPECT_EQ(closes, 2);
  EXPECT_TRUE(app.inForeground());
  EXPECT_EQ(Application::instance().getScreen(),
            Application::instance().getScreen(DemoListScreen::screenClass()));
}

TEST_F(AppScreenKeysTest, ANullHistoryIsNoHistory) {
  app.show<DemoListScreen>();
  Application::instance().setScreen(DemoListScreen::Other::screenClass(), Screen::TRANSIT_NONE,
                                    {{"HISTORY", nlohmann::json()}});
  app.back();
  EXPECT_FALSE(app.inForeground());
}

TEST_F(AppScreenKeysTest, OtherKeysAreNotTouched) {
  Application::instance().setScreen(DemoListScreen::screenClass(), Screen::TRANSIT_NONE,
                                    {{"HISTORY", DemoListScreen::Other::screenClass()}});
  app.loop().keyDown(platform::display::key_code::kEnter);
  app.loop().keyDown('a');
  EXPECT_EQ(Application::instance().getScreen(),
            Application::instance().getScreen(DemoListScreen::screenClass()));
}

}  // namespace
}  // namespace list_test
