/*
 * Drives an Application through AppDriver and checks how screens are built, switched, slid, paused
 * and updated. For each test the fixture starts a driver and makes three screen classes whose
 * factories hand out RecordingScreen objects. Those write their hooks into one shared log, so a
 * test acts, steps the driver by some seconds and then compares the log, the screens' positions
 * and the application's state. A slide takes 0.3 s and moves only with driver.step, so what is
 * read straight after setScreen is the state at the start of the slide.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Application.h"
#include "Root.h"
#include "platform/display/display_object_container.h"
#include "platform/display/juggler.h"
#include "platform/host/frame_loop.h"
#include "screens/Screen.h"
#include "tests/support/app_driver.h"

namespace {

using testing_support::AppDriver;

records::Stop stop(const std::string& code) {
  return records::Stop{.BS_CODE = code};
}

// A screen that writes every hook the application calls into a shared log.
class RecordingScreen : public Screen {
public:
  RecordingScreen(std::string label, std::shared_ptr<std::vector<std::string>> log)
      : label_(std::move(label)), log_(std::move(log)) {}

  void createScreen() override { note("create"); }
  void restart() override {
    // Null when the screen was given no Stop, and the log line is then plain "restart"; with code
    // 7 the line for B is "B restart 7".
    const records::Stop* data = params.data<records::Stop>();
    note("restart" + (data ? " " + data->BS_CODE : std::string()));
  }
  void exit() override { note("exit"); }
  void pause() override { note("pause"); }
  void sleep() override { note("sleep"); }
  void resume() override { note("resume"); }
  // Counted instead of logged, because frames come many to a step and would swamp the log that
  // tests compare line for line.
  void update(double) override { ++updates; }

  int updates = 0;

private:
  void note(const std::string& what) { log_->push_back(label_ + " " + what); }
  std::string label_;
  std::shared_ptr<std::vector<std::string>> log_;
};

class ApplicationTest : public ::testing::Test {
protected:
  ApplicationTest() {
    const auto make = [this](const std::string& label) {
      // The factory runs when the application first needs the screen, after make has returned, so
      // label is captured by copy. The log is reached through this, so the classes must not be
      // used after the fixture is gone.
      return ScreenClass("test::" + label + "Screen",
                         [this, label] { return std::make_shared<RecordingScreen>(label, log); });
    };
    A = make("A");
    B = make("B");
    C = make("C");
  }

  void SetUp() override { ASSERT_TRUE(driver.startUp()); }

  Application& app() { return driver.app(); }
  // Null until the class has been shown once. The cast is unchecked and holds only for A, B and C,
  // whose factories build RecordingScreen.
  RecordingScreen* screen(const ScreenClass& cls) {
    return static_cast<RecordingScreen*>(app().getScreen(cls));
  }
  // Gives -1 for a screen that is not in the root; a higher index lies further in front.
  int indexInRoot(const ScreenClass& cls) { return app().root()->childIndex(app().getScreen(cls)); }
  std::vector<std::string> takeLog() {
    std::vector<std::string> out = *log;
    log->clear();
    return out;
  }

  AppDriver driver;
  // Members are destroyed in reverse order, so this pointer goes before the driver. Each screen
  // holds its own share of the vector and can still write to it while the driver shuts down.
  std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
  ScreenClass A, B, C;
};

TEST_F(ApplicationTest, ASecondApplicationIsRefused) {
  try {
    // SetUp has already started the driver's application, so this one is the second.
    Application second;
    ADD_FAILURE() << "a second Application was made";
  } catch (const std::logic_error& error) {
    EXPECT_EQ(std::string(error.what()), "Application is Singleton");
  }
}

TEST_F(ApplicationTest, NoClassDoesNothing) {
  Screen* before = app().getScreen();
  EXPECT_EQ(app().setScreen(ScreenClass()), nullptr);
  EXPECT_EQ(app().getScreen(), before);
}

TEST_F(ApplicationTest, ShowingTheActiveScreenDoesNothing) {
  app().setScreen(A, Screen::TRANSIT_NONE, {.DATA = stop("1")});
  takeLog();
  // Differs from the first call in both transition and data, to show that neither is taken: the
  // code stays "1", no hook runs and no slide pauses the application.
  Screen* again = app().setScreen(A, Screen::TRANSIT_SLIDE_FROM_RIGHT, {.DATA = stop("2")});
  EXPECT_EQ(again, app().getScreen(A));
  EXPECT_TRUE(takeLog().empty());
  ASSERT_NE(screen(A)->params.data<records::Stop>(), nullptr);
  EXPECT_EQ(screen(A)->params.data<records::Stop>()->BS_CODE, "1");
  EXPECT_EQ(app().state(), Application::STATE_PLAY);
}

TEST_F(ApplicationTest, OneInstancePerClassBuiltOnce) {
  EXPECT_EQ(app().getScreen(A), nullptr);
  Screen* first = app().setScreen(A);
  app().setScreen(B);
  EXPECT_EQ(app().setScreen(A), first);
  // The log is not emptied in this test, so the count covers both visits to A.
  EXPECT_EQ(std::count(log->begin(), log->end(), "A create"), 1);
}

TEST_F(ApplicationTest, ParametersAccumulateAcrossVisits) {
  app().setScreen(A, Screen::TRANSIT_SLIDE_FROM_RIGHT, {.DATA = stop("01012"), .HISTORY = B});
  driver.step(0.5);
  app().setScreen(B, Screen::TRANSIT_SLIDE_FROM_RIGHT);
  driver.step(0.5);
  // Passes no parameters, so the stop and the history checked below can only come from the first
  // visit. Each 0.5 s step outlasts the slide, so no switch here interrupts another.
  app().setScreen(A, Screen::TRANSIT_SLIDE_FROM_LEFT);
  driver.step(0.5);
  ASSERT_NE(screen(A)->params.history(), nullptr);
  EXPECT_EQ(*screen(A)->params.history(), B);
  ASSERT_NE(screen(A)->params.data<records::Stop>(), nullptr);
  EXPECT_EQ(screen(A)->params.data<records::Stop>()->BS_CODE, "01012");
}

TEST_F(ApplicationTest, TheHooksRunInOrder) {
  app().setScreen(A);
  takeLog();
  app().setScreen(B, Screen::TRANSIT_SLIDE_FROM_RIGHT, {.DATA = stop("7")});
  // The new screen is created before the old one exits, and its restart already sees the new
  // parameters. Resume is missing here because it waits for the end of the slide, which the 0.4 s
  // step passes.
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"B create", "A exit", "B restart 7"}));
  EXPECT_EQ(app().state(), Application::STATE_PAUSED);
  driver.step(0.4);
  EXPECT_EQ(takeLog(), std::vector<std::string>{"B resume"});
  EXPECT_EQ(app().state(), Application::STATE_PLAY);
}

TEST_F(ApplicationTest, SlidingFromTheLeftComesInBehindFromTheRightInFront) {
  app().setScreen(A);
  app().setScreen(B, Screen::TRANSIT_SLIDE_FROM_LEFT);
  EXPECT_LT(indexInRoot(B), indexInRoot(A));
  EXPECT_EQ(app().getScreen(B)->x(), -Application::STAGE_WIDTH);
  driver.step(0.15);
  // Both move: B towards 0, A off to the right.
  EXPECT_GT(app().getScreen(B)->x(), -Application::STAGE_WIDTH);
  EXPECT_LT(app().getScreen(B)->x(), 0);
  EXPECT_GT(app().getScreen(A)->x(), 0);
  // Together with the first step this makes 0.35 s, past the end of the slide, so the positions
  // can be compared exactly.
  driver.step(0.2);
  EXPECT_EQ(app().getScreen(B)->x(), 0);
  EXPECT_EQ(app().getScreen(A)->x(), Application::STAGE_WIDTH);
  EXPECT_FALSE(app().getScreen(A)->visible());
  // The screen that slid out stays in the tree.
  EXPECT_GE(indexInRoot(A), 0);

  app().setScreen(C, Screen::TRANSIT_SLIDE_FROM_RIGHT);
  EXPECT_GT(indexInRoot(C), indexInRoot(B));
  EXPECT_EQ(app().getScreen(C)->x(), Application::STAGE_WIDTH);
  driver.step(0.35);
  EXPECT_EQ(app().getScreen(B)->x(), -Application::STAGE_WIDTH);
  EXPECT_EQ(app().getScreen(C)->x(), 0);
}

TEST_F(ApplicationTest, SwitchingMidSlideRestartsFromTheEdgeAndKeepsTheReturningScreenShown) {
  app().setScreen(A);
  app().setScreen(B, Screen::TRANSIT_SLIDE_FROM_RIGHT);
  driver.step(0.1);
  const double bMid = app().getScreen(B)->x();
  ASSERT_GT(bMid, 0);
  ASSERT_LT(bMid, Application::STAGE_WIDTH);

  // Back to A while B is still coming in: B leaves from where it is, A starts at the edge.
  app().setScreen(A, Screen::TRANSIT_SLIDE_FROM_LEFT);
  EXPECT_EQ(app().getScreen(B)->x(), bMid);
  EXPECT_EQ(app().getScreen(A)->x(), -Application::STAGE_WIDTH);
  // Only the new slide moves A: after 0.1 s of 0.3 with ease-out it has come 1 - (2/3)^3 of
  // the way.
  driver.step(0.1);
  // After a third of the time (1 - 1/3)^3 = 8/27 of the width is still to go, so A stands about
  // 0.3 of a stage width left of its place. A leftover of A's earlier slide out would shift it
  // from there.
  EXPECT_NEAR(app().getScreen(A)->x(), -Application::STAGE_WIDTH * 8.0 / 27.0, 0.5);
  driver.step(0.4);
  EXPECT_EQ(app().getScreen(A)->x(), 0);
  // The first slide would have hidden A at its end, as it does any screen that has slid out.
  // Staying visible shows that this end no longer takes effect.
  EXPECT_TRUE(app().getScreen(A)->visible());
  EXPECT_EQ(app().getScreen(B)->x(), Application::STAGE_WIDTH);
  EXPECT_FALSE(app().getScreen(B)->visible());
  EXPECT_EQ(app().state(), Application::STATE_PLAY);
}

TEST_F(ApplicationTest, ANoneTransitionRemovesTheOldScreenAtOnce) {
  app().setScreen(A);
  app().setScreen(B, Screen::TRANSIT_NONE, {.DATA = stop("x")});
  // Unlike a slide, which leaves the old screen hidden in the tree, this takes it out of the root,
  // and B becomes the last child, in front of the rest.
  EXPECT_EQ(indexInRoot(A), -1);
  EXPECT_EQ(indexInRoot(B), app().root()->numChildren() - 1);
  EXPECT_EQ(app().getScreen(B)->x(), 0);
  EXPECT_TRUE(app().getScreen(B)->visible());
  EXPECT_EQ(app().state(), Application::STATE_PLAY);
  ASSERT_NE(screen(B)->params.data<records::Stop>(), nullptr);
  EXPECT_EQ(screen(B)->params.data<records::Stop>()->BS_CODE, "x");
}

TEST_F(ApplicationTest, ANoneTransitionStopsAScreenThatWasStillSlidingOut) {
  app().setScreen(A);
  app().setScreen(B, Screen::TRANSIT_SLIDE_FROM_RIGHT);
  driver.step(0.1);
  app().setScreen(A, Screen::TRANSIT_NONE);
  // Long enough for the interrupted slide to have carried A off the stage and hidden it, had it
  // gone on running.
  driver.step(0.5);
  EXPECT_EQ(app().getScreen(A)->x(), 0);
  EXPECT_TRUE(app().getScreen(A)->visible());
}

TEST_F(ApplicationTest, ChangeRequestsAlternateTheirSlides) {
  app().setScreen(A);
  // The event carries the wanted class as its data, and the application picks the direction
  // itself: the first request slides in from the right, the second from the left.
  app().getScreen(A)->dispatchEventWith(std::string(Screen::CHANGE), false, B);
  EXPECT_EQ(app().getScreen(), app().getScreen(B));
  EXPECT_EQ(app().getScreen(B)->x(), Application::STAGE_WIDTH);  // from the right
  driver.step(0.5);
  app().getScreen(B)->dispatchEventWith(std::string(Screen::CHANGE), false, C);
  EXPECT_EQ(app().getScreen(C)->x(), -Application::STAGE_WIDTH);  // then from the left
  driver.step(0.5);
  // A screen no longer active is not listened to.
  app().getScreen(A)->dispatchEventWith(std::string(Screen::CHANGE), false, B);
  EXPECT_EQ(app().getScreen(), app().getScreen(C));
}

TEST_F(ApplicationTest, EveryFrameUpdatesTheActiveScreen) {
  app().setScreen(A);
  driver.step(1.0);
  // One second at 30 frames a second gives about 30 updates; the bound leaves room for one frame
  // less.
  EXPECT_GE(screen(A)->updates, 29);
  app().setScreen(B);
  // Read after the switch, so any later rise would mean that the screen being left is still
  // updated.
  const int updates = screen(A)->updates;
  driver.step(0.5);
  EXPECT_EQ(screen(A)->updates, updates);
  EXPECT_GT(screen(B)->updates, 0);
}

TEST_F(ApplicationTest, PauseSleepAndResume) {
  app().setScreen(A);
  takeLog();
  app().sleep();
  // Sleeping runs two hooks, sleep first and then pause, while resume below answers both with a
  // single hook.
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"A sleep", "A pause"}));
  EXPECT_EQ(app().state(), Application::STATE_PAUSED);
  app().resume();
  EXPECT_EQ(takeLog(), std::vector<std::string>{"A resume"});
  EXPECT_EQ(app().state(), Application::STATE_PLAY);
}

TEST_F(ApplicationTest, TheBackgroundDropsTheFrameRateAndSleepsTheScreen) {
  app().setScreen(A);
  takeLog();
  driver.deactivate();
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"A sleep", "A pause"}));
  EXPECT_EQ(driver.frameLoop().frameRate(), 1);
  EXPECT_FALSE(driver.frameLoop().isStarted());
  EXPECT_FALSE(driver.frameLoop().isRendering());
  // Taken after deactivation: with the frame loop stopped, a whole second must add no update.
  const int updates = screen(A)->updates;
  driver.step(1.0);
  EXPECT_EQ(screen(A)->updates, updates);

  driver.activate();
  EXPECT_EQ(driver.frameLoop().frameRate(), 30);
  EXPECT_TRUE(driver.frameLoop().isStarted());
  // The foreground does not resume the screen by itself.
  EXPECT_TRUE(takeLog().empty());
  EXPECT_EQ(app().state(), Application::STATE_PAUSED);
}

}  // namespace
