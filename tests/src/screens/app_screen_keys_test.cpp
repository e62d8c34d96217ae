// The Back key of a list screen: the map overlay first, then HISTORY, else the system's
// own action (the app leaves the foreground).

#include <gtest/gtest.h>

#include <utility>

#include "Application.h"
#include "platform/display/event.h"
#include "tests/src/screens/demo_app.h"

namespace list_test {
namespace {

// Each test brings a DemoApp to a known screen, sends it keys and checks which screen is current
// afterwards. Calling getScreen() without an argument gives the current screen, and with a class
// it gives that class's screen, so comparing the two shows whether a key navigated. The result of
// back() tells whether the app used the key. The HISTORY given to setScreen is where Back leads
// from that screen.
class AppScreenKeysTest : public ::testing::Test {
protected:
  // The closer is static and would outlast the fixture, while the one set in
  // AnOpenOverlayClosesFirst refers to that test's local variables. Clearing it here keeps it out
  // of later tests, even when an assertion ends a test early.
  ~AppScreenKeysTest() override { Application::setOverlayCloser(nullptr); }

  DemoApp app;
};

TEST_F(AppScreenKeysTest, BackWithNothingToCloseOrReturnToDoesNothing) {
  app.show(3);
  ASSERT_TRUE(app.inForeground());
  EXPECT_FALSE(app.back());
  EXPECT_TRUE(app.inForeground()) << "on a desktop, Back on a root screen leaves it as it is";
  EXPECT_EQ(Application::instance().getScreen(),
            Application::instance().getScreen(DemoListScreen::screenClass()));
}

TEST_F(AppScreenKeysTest, BackReturnsToHistorySlidingFromTheLeft) {
  DemoListScreen& first = app.show(3);
  Screen* other = Application::instance().setScreen(DemoListScreen::Other::screenClass(),
                                                    Screen::TRANSIT_SLIDE_FROM_RIGHT,
                                                    {.HISTORY = DemoListScreen::screenClass()});
  dynamic_cast<DemoListScreen&>(*other).keepKeysOnExit = true;
  app.step(0.4);
  ASSERT_FALSE(first.visible());

  EXPECT_TRUE(app.back());
  EXPECT_TRUE(app.inForeground());
  EXPECT_EQ(Application::instance().getScreen(), &first);
  EXPECT_FALSE(app.stage().hasEventListener(platform::display::event_type::kKeyDown, other))
      << "Back stops the screen it leaves listening for keys";
  // Transition 1: the returning screen comes in from the left, behind the leaving one.
  EXPECT_LT(first.x(), 0);
  // The check for a negative x has to come before this step: after 0.4 s the slide is over, with
  // the returning screen at 0 and the other one stage width (320) to the right.
  app.step(0.4);
  EXPECT_DOUBLE_EQ(first.x(), 0);
  EXPECT_DOUBLE_EQ(other->x(), 320);
}

TEST_F(AppScreenKeysTest, AnOpenOverlayClosesFirst) {
  app.show(3);
  Screen* other =
      Application::instance().setScreen(DemoListScreen::Other::screenClass(), Screen::TRANSIT_NONE,
                                        {.HISTORY = DemoListScreen::screenClass()});
  bool overlayOpen = true;
  int closes = 0;
  Application::setOverlayCloser([&] {
    ++closes;
    // Returns true on the first call and false from then on, so the first Back stops at the
    // overlay and the second, with closes at 2, goes on to HISTORY.
    return std::exchange(overlayOpen, false);
  });

  EXPECT_TRUE(app.back());
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(Application::instance().getScreen(), other) << "the overlay took the key";

  EXPECT_TRUE(app.back()) << "nothing left to close: HISTORY";
  EXPECT_EQ(closes, 2);
  EXPECT_EQ(Application::instance().getScreen(),
            Application::instance().getScreen(DemoListScreen::screenClass()));
}

TEST_F(AppScreenKeysTest, ANullHistoryIsNoHistory) {
  app.show(3);
  Application::instance().setScreen(DemoListScreen::Other::screenClass(), Screen::TRANSIT_NONE,
                                    {.HISTORY = SystemBack{}});
  EXPECT_FALSE(app.back());
  EXPECT_TRUE(app.inForeground());
  EXPECT_EQ(Application::instance().getScreen(),
            Application::instance().getScreen(DemoListScreen::Other::screenClass()));
}

TEST_F(AppScreenKeysTest, OtherKeysAreNotTouched) {
  // With a HISTORY set, a key mistaken for Back would change the current screen and fail the check
  // below.
  Application::instance().setScreen(DemoListScreen::screenClass(), Screen::TRANSIT_NONE,
                                    {.HISTORY = DemoListScreen::Other::screenClass()});
  app.frameLoop().keyDown(platform::display::key_code::kEnter);
  app.frameLoop().keyDown('a');
  app.frame();
  EXPECT_EQ(Application::instance().getScreen(),
            Application::instance().getScreen(DemoListScreen::screenClass()));
}

}  // namespace
}  // namespace list_test
