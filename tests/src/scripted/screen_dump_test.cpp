// Scenario steps run in-process on the real app (headless driver) with the demonstration
// list screen: texts found where the rows draw them, the hooks the gestures reach, and the
// dump of the data the screen drew from.
#include "scripted/ScreenDump.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/Maps.h"
#include "platform/automation/gestures.h"
#include "platform/automation/scenario.h"
#include "platform/automation/scenario_runner.h"
#include "platform/automation/stepped_clock.h"
#include "platform/device/clock.h"
#include "platform/ext/desktop_extension.h"
#include "platform/host/frame_loop.h"
#include "screens/AppScreen.h"
#include "tests/src/screens/demo_app.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"

namespace {

namespace automation = platform::automation;
using list_test::DemoApp;
using list_test::DemoListScreen;

// Members are built in the order they are declared, so app_ must stay above stepped_ and
// gestures_, whose initialisers take its clock, frame loop and queue. A run writes its dumps into
// out_, and readDump fetches them from there.
class ScriptedStepsTest : public ::testing::Test {
protected:
  // Gestures get their frames from stepped_, so the time a hold or a swipe takes passes on the
  // same clock as a scenario's waits.
  ScriptedStepsTest()
      : stepped_(app_.clock(), app_.frameLoop(), app_.queue()),
        gestures_(app_.frameLoop(), [this](double seconds) { stepped_.frame(seconds); }) {}

  // Parses the text under the name case.txt, which is how failure messages begin, and runs it
  // against the screen now shown. A text that does not parse fails the test through EXPECT and
  // gives back a default outcome, since ASSERT cannot be used in a function that returns a value.
  automation::RunOutcome run(const std::string& text) {
    const auto parsed = automation::parseScenario(text, "case.txt");
    EXPECT_TRUE(parsed.scenario) << parsed.error;
    if (!parsed.scenario) return {};
    automation::RunnerHooks hooks;
    // Called when a dump step is reached, so the capture shows the stage as the steps before it
    // left it.
    hooks.dump = [this] { return ScreenDump::capture(app_.stage()); };
    automation::ScenarioRunner runner(stepped_, gestures_, app_.frameLoop(), app_.stage(),
                                      out_.path(), hooks);
    return runner.run(*parsed.scenario);
  }

  // Takes the name given in the dump step, without folder or extension. With exceptions switched
  // off, malformed text comes back as a discarded value, which fails an is_object check instead of
  // throwing.
  nlohmann::json readDump(const std::string& name) {
    return nlohmann::json::parse(testing_support::readText(out_.path() / (name + ".json")), nullptr,
                                 false);
  }

  DemoApp app_;
  testing_support::TempDir out_;
  automation::SteppedClock stepped_;
  automation::Gestures gestures_;
};

TEST_F(ScriptedStepsTest, TextStepsReachTheRowThatShowsTheText) {
  DemoListScreen& screen = app_.show(8);
  // A screen that takes its swipes (the list's release after a hold still taps).
  screen.swipeResult = true;
  const auto outcome =
      run("tap-text \"Row 3\"\nhold-text \"Row 1\"\nswipe left\nwait 1\nswipe right\n");
  ASSERT_TRUE(outcome.ok) << outcome.message;
  // Four gestures leave five entries: the hold on row 1 logs "hold 1" and then "tap 1" on its
  // release. The wait logs nothing.
  EXPECT_EQ(screen.log,
            (std::vector<std::string>{"tap 3", "hold 1", "tap 1", "swipe left", "swipe right"}));
}

TEST_F(ScriptedStepsTest, ADumpHoldsTheRowsInOrderAndWhatIsShown) {
  DemoListScreen& screen = app_.show(3);
  screen.setRows(3);
  const auto outcome = run("dump rows\n");
  ASSERT_TRUE(outcome.ok) << outcome.message;
  ASSERT_EQ(outcome.written.size(), 1u);
  const auto dump = readDump("rows");
  ASSERT_TRUE(dump.is_object());
  EXPECT_EQ(dump["screen"], "DemoListScreen");
  // The comparison covers order as well as content, so a dump with the right rows in another order
  // fails.
  EXPECT_EQ(dump["rows"],
            (nlohmann::json::array({{{"NUMBER", 0}}, {{"NUMBER", 1}}, {{"NUMBER", 2}}})));
  EXPECT_EQ(dump["mapOpen"], false);
  EXPECT_EQ(dump["title"], nullptr);
  // The pull-down text above row 0 is no status.
  EXPECT_EQ(dump["status"], nlohmann::json::array());
  const auto& texts = dump["texts"];
  // Row 2 is the last of the three rows. It is looked up among the texts instead of comparing the
  // whole list, so other texts on the screen do not matter here.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Row 2"), texts.end()) << texts;
}

TEST_F(ScriptedStepsTest, TheDumpSaysWhenAMapLiesOverTheScreen) {
  app_.show(2);
  Maps::showMap(1.2990, 103.8456);
  const auto open = run("dump map\n");
  ASSERT_TRUE(open.ok) << open.message;
  EXPECT_EQ(readDump("map")["mapOpen"], true);
  // Closed, it is no longer reported, though the screens keep their Back hook.
  ASSERT_TRUE(Maps::hideMap());
  // Each run makes a new runner, but the app and its screen carry over from the first one, so
  // closing the map is what changes the second dump.
  const auto closed = run("dump closed\n");
  ASSERT_TRUE(closed.ok) << closed.message;
  EXPECT_EQ(readDump("closed")["mapOpen"], false);
}

TEST_F(ScriptedStepsTest, ATextNobodyShowsStopsTheRunAtItsLine) {
  DemoListScreen& screen = app_.show(3);
  // Three steps on three lines: the first acts and is logged, the second finds no row, the third
  // is never reached. The line number in the message counts from 1, hence case.txt:2.
  const auto outcome = run("tap-text \"Row 1\"\ntap-text \"Row 99\"\ndump never\n");
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.message, "case.txt:2: tap-text failed: no shown text \"Row 99\"");
  // The dump step comes after the failing one, so nothing is listed as written and no file appears
  // in the folder.
  EXPECT_TRUE(outcome.written.empty());
  EXPECT_FALSE(std::filesystem::exists(out_.path() / "never.json"));
  EXPECT_EQ(screen.log, (std::vector<std::string>{"tap 1"}));
}

TEST_F(ScriptedStepsTest, WaitUntilReturnsAsSoonAsTheTextShows) {
  DemoListScreen& screen = app_.show(0);
  // Rows arrive 2 s into the wait, as a database reply would.
  app_.juggler().delayCall([&] { screen.setRows(2); }, 2.0);
  // Time is read from the app's stepped clock, so the limits below measure simulated milliseconds
  // and do not depend on how fast the machine runs.
  const double before = app_.clock().nowMs();
  const auto outcome = run("wait-until \"Row 1\" 5\n");
  ASSERT_TRUE(outcome.ok) << outcome.message;
  const double waited = app_.clock().nowMs() - before;
  // The lower limit allows for rounding in the summed frame times. The upper one leaves 200 ms,
  // about six frames of 1/30 s, for the new row to be noticed, and is far below the 5 s limit of
  // the step.
  EXPECT_GE(waited, 1999.9);
  EXPECT_LT(waited, 2200);
}

TEST_F(ScriptedStepsTest, InTheBackgroundAWaitRunsAtTheAppsOneFrameASecond) {
  app_.show(2);
  // Showing the screen may already have run frames, so the count and the clock are both compared
  // with their values here.
  const auto frames = app_.frameLoop().frameCount();
  const double before = app_.clock().nowMs();
  const auto outcome = run("background\nwait 10\nforeground\nwait 1\n");
  ASSERT_TRUE(outcome.ok) << outcome.message;
  // One frame going out, ten of a second, one coming back, thirty of 1/30 s.
  EXPECT_EQ(app_.frameLoop().frameCount() - frames, 1u + 10u + 1u + 30u);
  // Ten seconds of waiting in the background and one in front make 11000 ms; the frames going out
  // and coming back add 1/30 s each, about 66.7 ms together.
  EXPECT_NEAR(app_.clock().nowMs() - before, 11000 + 2000.0 / 30, 0.01);
  EXPECT_EQ(app_.frameLoop().frameRate(), 30);
}

TEST(ScriptedLocation, TheNextFixesComeFromTheScenariosPosition) {
  testing_support::AppDriverOptions options;
  // The position hook and the check after the run both go through the desktop extension, so the
  // driver is asked to have one.
  options.desktopExtension = platform::ext::DesktopExtensionOptions{};
  testing_support::AppDriver app(options);
  ASSERT_TRUE(app.startUp());
  automation::SteppedClock stepped(app.clock(), app.frameLoop(), app.queue());
  automation::Gestures gestures(app.frameLoop(), [&](double seconds) { stepped.frame(seconds); });
  testing_support::TempDir out;
  automation::RunnerHooks hooks;
  // The location step only reaches the app through this hook; the runner itself is given no
  // location service.
  hooks.setPosition = [&](double latitude, double longitude) {
    app.desktopExtension()->setPosition({latitude, longitude});
  };
  automation::ScenarioRunner runner(stepped, gestures, app.frameLoop(), app.stage(), out.path(),
                                    hooks);
  const auto parsed = automation::parseScenario("location 1.3521 103.8198\n", "here.txt");
  ASSERT_TRUE(parsed.scenario) << parsed.error;
  ASSERT_TRUE(runner.run(*parsed.scenario).ok);
  const auto& position = app.desktopExtension()->options().position;
  EXPECT_EQ(position.latitude, 1.3521);
  EXPECT_EQ(position.longitude, 103.8198);

  // Without a location service the step fails rather than passing silently.
  automation::ScenarioRunner bare(stepped, gestures, app.frameLoop(), app.stage(), out.path(), {});
  // The same parsed scenario is run again with empty hooks, so the missing setPosition is the only
  // difference from the run that succeeded.
  const auto outcome = bare.run(*parsed.scenario);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.message,
            "here.txt:1: location failed: this run has no location service to set");
}

}  // namespace
