// The scenario parser: what each step reads, and that every malformed line is refused with
// the file, the line and what was expected.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/automation/iso_time.h"
#include "platform/automation/scenario.h"
#include "platform/automation/scenario_runner.h"
#include "platform/display/input_events.h"
#include "tests/support/paths.h"

namespace {

using platform::automation::parseScenario;
using platform::automation::StepKind;

// One text holds each kind of step once or more, and the checks below index into the parsed list.
// Inserting a line into the text shifts the indexes and line numbers of all that follows it.
TEST(ScenarioParser, ReadsEveryStepWithItsValues) {
  const auto outcome = parseScenario(
      "# the tour\n"
      "\n"
      "tap 10 20.5\n"
      "hold 1 2\n"
      "hold 1 2 3   # three seconds\n"
      "drag 1 2 3 4\n"
      "drag 1 2 3 4 0.25\n"
      "fling up\n"
      "swipe right\n"
      "pinch 160 240 2\n"
      "wheel -3\n"
      "back\n"
      "key Menu\n"
      "key x\n"
      "tap-text \"Near By\"\n"
      "hold-text \"say \\\"hi\\\" # not a comment\" 2\n"
      "wait 60\n"
      "wait-until \"No bus stop found\" 5\n"
      "location 1.3521 103.8198\n"
      "time 2015-06-27T08:05:00+08:00\r\n"
      "background\n"
      "foreground\n"
      "shot nearby-1\n"
      "dump bus_stop.v2",
      "tour.txt");
  // The assertion must stop the test here, since the next line dereferences the scenario.
  ASSERT_TRUE(outcome.scenario) << outcome.error;
  const auto& steps = outcome.scenario->steps;
  // The text has 24 lines; the comment and the blank line yield no step, which leaves 22.
  ASSERT_EQ(steps.size(), 22u);
  EXPECT_EQ(steps[0].kind, StepKind::kTap);
  EXPECT_EQ(steps[0].line, 3);
  EXPECT_EQ(steps[0].numbers, (std::vector<double>{10, 20.5}));
  // Optional seconds that are left out add no number: the parser fills in no default here, so a
  // reader of the step has to look at the size.
  EXPECT_EQ(steps[1].numbers.size(), 2u);
  EXPECT_EQ(steps[2].numbers, (std::vector<double>{1, 2, 3}));
  // The source keeps the line as written, trailing comment included, while the numbers above end
  // at the #.
  EXPECT_EQ(steps[2].source, "hold 1 2 3   # three seconds");
  EXPECT_EQ(steps[4].numbers.back(), 0.25);
  EXPECT_EQ(steps[5].text, "up");
  EXPECT_EQ(steps[6].kind, StepKind::kSwipe);
  EXPECT_EQ(steps[8].numbers, (std::vector<double>{-3}));
  EXPECT_EQ(steps[10].keyCode, platform::display::key_code::kMenu);
  EXPECT_EQ(steps[11].keyCode, 'x');
  EXPECT_EQ(steps[12].text, "Near By");
  // Within quotes a # is plain text, and \" stands for a quote mark. The doubled backslashes in
  // the input are C++ escaping; the scenario itself reads \"hi\".
  EXPECT_EQ(steps[13].text, "say \"hi\" # not a comment");
  // A quoted text goes to the step's text and leaves the numbers to the values after it, here the
  // 2 seconds.
  EXPECT_EQ(steps[13].numbers, (std::vector<double>{2}));
  EXPECT_EQ(steps[15].kind, StepKind::kWaitUntil);
  EXPECT_EQ(steps[16].numbers, (std::vector<double>{1.3521, 103.8198}));
  // 2015-06-27 08:05 in Singapore is 00:05 UTC.
  EXPECT_EQ(steps[17].numbers, (std::vector<double>{1435363500000.0}));
  EXPECT_EQ(steps[20].text, "nearby-1");
  EXPECT_EQ(steps[21].kind, StepKind::kDump);
  // The last line ends without a newline and is still read; the \r\n after the time line counts as
  // one line end.
  EXPECT_EQ(steps[21].line, 24);
}

// A line that must be refused, with a fragment of the expected error. A fragment is enough, so
// several cases leave out the step's usage text and check just the reason.
struct Malformed {
  const char* line;
  const char* message;  // part of what follows "case.txt:2: "
};

TEST(ScenarioParser, RefusesMalformedLinesSayingWhereAndWhatWasExpected) {
  // Cases are grouped by step. Some sit right beside an accepted value: 3600.5 seconds against the
  // limit of 3600, latitude 91 against 90, and 1e999, which is written like a number but is beyond
  // the range of a double.
  const Malformed cases[] = {
      {"tapp 1 2",
       "unknown step \"tapp\"; expected one of tap, hold, drag, fling, swipe, pinch, "
       "wheel, back, key, tap-text, hold-text, wait, wait-until, location, time, "
       "background, foreground, shot, dump"},
      {"\"tap\" 1 2", "unknown step \"tap\"; expected one of"},
      {"tap 10", "expected tap X Y: too few values; got: tap 10"},
      {"tap 10 20 30", "expected tap X Y: too many values; got: tap 10 20 30"},
      {"tap ten 20", "expected tap X Y: \"ten\" is not a number; got: tap ten 20"},
      {"tap 1e999 2", "expected tap X Y: \"1e999\" is not a number"},
      {"tap nan 2", "\"nan\" is not a number"},
      {"tap \"1\" 2", "expected tap X Y: only TEXT goes in quotes"},
      {"hold 1 2 0", "expected hold X Y [SECONDS]: SECONDS must be more than 0"},
      {"drag 1 2 3 4 -1", "SECONDS must be more than 0"},
      {"fling sideways", "expected fling up|down|left|right: a direction"},
      {"swipe up", "expected swipe left|right: a direction: left or right"},
      {"pinch 1 2 0", "FACTOR must be more than 0"},
      {"wheel 1.5", "expected wheel N: N must be a whole number of notches, not 0"},
      {"wheel 0", "N must be a whole number"},
      {"back now", "expected back: too many values"},
      {"key f13", "expected key NAME: a key:"},
      {"key ctrl+", "expected key NAME: a key:"},
      {"key alt+q", "expected key NAME: a key:"},
      {"key ctrl+f13", "expected key NAME: a key:"},
      {"tap-text Near By", "expected tap-text \"TEXT\": TEXT goes in double quotes"},
      {"tap-text \"\"", "TEXT must not be empty"},
      {"tap-text \"Near By", "a quoted text is not closed with \""},
      {"tap-text \"a\\n\"", "a quoted text may hold \\\" and \\\\ only as escapes"},
      {"tap-text \"a\"b", "a quoted text must be followed by a space"},
      {"wait", "expected wait SECONDS: too few values"},
      {"wait -1", "SECONDS must not be negative"},
      {"wait-until \"x\" 0", "TIMEOUT must be more than 0"},
      {"location 91 103", "LAT within -90..90 and LNG within -180..180"},
      {"time 2015-06-27", "expected time ISO8601"},
      {"time 2015-02-29T08:00", "an ISO 8601 moment"},
      {"time 2015-06-27T25:00", "an ISO 8601 moment"},
      {"shot ../etc/x", "expected shot NAME: NAME of letters, digits"},
      {"dump .hidden", "NAME of letters"},
      {"dump a/b", "NAME of letters"},
      {"shot", "expected shot NAME: too few values"},
      {"wait 1e308", "expected wait SECONDS: a step lasts at most 3600 seconds"},
      {"wait 3600.5", "a step lasts at most 3600 seconds"},
      {"hold 1 2 1e9", "expected hold X Y [SECONDS]: a step lasts at most 3600 seconds"},
      {"drag 1 2 3 4 4000", "a step lasts at most 3600 seconds"},
      {"hold-text \"x\" 1e6", "a step lasts at most 3600 seconds"},
      {"wait-until \"x\" 1e300", "a step lasts at most 3600 seconds"},
  };
  // The limit itself is allowed: exactly 3600 seconds passes for wait, hold and wait-until, where
  // the cases above go over it.
  EXPECT_TRUE(
      parseScenario("wait 3600\nhold 1 2 3600\nwait-until \"x\" 3600\n", "ok.txt").scenario);
  for (const Malformed& c : cases) {
    const std::string text = std::string("wait 1\n") + c.line + "\nshot after\n";
    const auto outcome = parseScenario(text, "case.txt");
    EXPECT_FALSE(outcome.scenario) << c.line;
    // Where first, then what was expected.
    EXPECT_EQ(outcome.error.substr(0, 12), "case.txt:2: ") << c.line;
    // The search starts at 12, the length of "case.txt:2: ", so a fragment can't match inside the
    // location.
    EXPECT_NE(outcome.error.find(c.message, 12), std::string::npos)
        << c.line << "\n  said: " << outcome.error;
  }
}

TEST(ScenarioParser, ReadsMomentsInEveryZoneForm) {
  using platform::automation::parseIsoMoment;
  // Milliseconds since the Unix epoch. The offset is subtracted from the written time: 08:05 at
  // +08:00 is 00:05 UTC, and 19:05 on the 26th at -05:00 is the same moment, past midnight on the
  // 27th.
  const double utc = 1435363500000.0;  // 2015-06-27T00:05:00Z
  EXPECT_EQ(parseIsoMoment("2015-06-27T00:05:00Z"), utc);
  EXPECT_EQ(parseIsoMoment("2015-06-27T08:05:00+08:00"), utc);
  // Seconds may be left out, and so may the colon in the offset.
  EXPECT_EQ(parseIsoMoment("2015-06-27T08:05+0800"), utc);
  EXPECT_EQ(parseIsoMoment("2015-06-26T19:05:00-05:00"), utc);
  // No zone: Singapore time.
  EXPECT_EQ(parseIsoMoment("2015-06-27 08:05:00"), utc);
  EXPECT_EQ(parseIsoMoment("2015-06-27T08:05:00.250"), utc + 250);
  // 2016 is a leap year, so 29 February is exactly one day, 86400000 ms, before 1 March. Calling
  // value() makes the test fail if the second text is refused, so two empty results can't pass as
  // equal.
  EXPECT_EQ(parseIsoMoment("2016-02-29T08:00:00"),
            parseIsoMoment("2016-03-01T08:00:00").value() - 86400000.0);
  // The whole text must be consumed: one trailing space is enough to refuse it.
  EXPECT_FALSE(parseIsoMoment("2015-06-27T08:05:00+08:00 "));
  EXPECT_FALSE(parseIsoMoment("2015-13-01T08:00"));
  EXPECT_FALSE(parseIsoMoment("27/06/2015 08:00"));
}

TEST(ScenarioParser, AFileThatCannotBeReadIsNamed) {
  testing_support::TempDir dir;
  const auto missing = dir.path() / "missing.txt";
  const auto outcome = platform::automation::loadScenario(missing);
  EXPECT_FALSE(outcome.scenario);
  // With nothing read there is no line to name, so the path is followed directly by the reason.
  EXPECT_EQ(outcome.error, missing.string() + ": cannot be read");

  const auto file = dir.path() / "tour.txt";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before loadScenario opens it.
  std::ofstream(file) << "back\nbogus\n";
  EXPECT_EQ(platform::automation::loadScenario(file).error,
            file.string() +
                ":2: unknown step \"bogus\"; expected one of tap, hold, drag, "
                "fling, swipe, pinch, wheel, back, key, tap-text, hold-text, wait, "
                "wait-until, location, time, background, foreground, shot, dump");
}

// A point as a scenario writes it, the stage's size, and the point expected on that stage; used by
// the ScenarioPoints test further down.
struct EdgeCase {
  double x, y;
  double width, height;
  double expectedX, expectedY;
};

// Modifier and letter case don't matter: Ctrl+Q gives 'q' with shift unset, so a capital does not
// imply shift. A lone + is the key itself, not a separator with its key missing.
TEST(ScenarioParser, KeysTakeTheirModifiers) {
  struct Case {
    const char* line;
    int code;
    bool shift, ctrl;
  } cases[] = {{"key ctrl+q", 'q', false, true},
               {"key Ctrl+Q", 'q', false, true},
               {"key shift+tab", platform::display::key_code::kTab, true, false},
               {"key ctrl+shift+tab", platform::display::key_code::kTab, true, true},
               {"key pageup", platform::display::key_code::kPageUp, false, false},
               {"key pagedown", platform::display::key_code::kPageDown, false, false},
               {"key +", '+', false, false},
               {"key q", 'q', false, false}};
  for (const Case& c : cases) {
    const auto parsed = parseScenario(std::string(c.line) + "\n", "case.txt");
    ASSERT_TRUE(parsed.scenario) << c.line << ": " << parsed.error;
    const auto& step = parsed.scenario->steps.at(0);
    EXPECT_EQ(step.keyCode, c.code) << c.line;
    EXPECT_EQ(step.shift, c.shift) << c.line;
    EXPECT_EQ(step.ctrl, c.ctrl) << c.line;
  }
}

// The parser keeps -15 as written because it doesn't know the stage; pointOnStage resolves it
// later against the actual size.
TEST(ScenarioPoints, ANegativeCoordinateCountsFromTheFarEdge) {
  const auto parsed = parseScenario("tap -15 24\n", "case.txt");
  ASSERT_TRUE(parsed.scenario) << parsed.error;
  EXPECT_EQ(parsed.scenario->steps.at(0).numbers, (std::vector<double>{-15, 24}));

  // The header's right-hand button on the base stage and on a 1440 x 2560 screen's.
  for (const EdgeCase& c :
       {EdgeCase{-15, 24, 320, 480, 305, 24}, EdgeCase{-15, 24, 360, 640, 345, 24},
        EdgeCase{160, -40, 320, 533, 160, 493}, EdgeCase{0, 0, 320, 480, 0, 0},
        EdgeCase{-0.5, -0.5, 320, 480, 319.5, 479.5}}) {
    // A negative value is added to the width or height, each axis by itself: -15 on a width of 320
    // gives 305, and -40 on a height of 533 gives 493. Zero is not negative and stays at the near
    // edge, while -0.5 already counts from the far one, giving 319.5.
    const auto point =
        platform::automation::ScenarioRunner::pointOnStage(c.x, c.y, c.width, c.height);
    EXPECT_DOUBLE_EQ(point.x, c.expectedX) << c.x << " on " << c.width;
    EXPECT_DOUBLE_EQ(point.y, c.expectedY) << c.y << " on " << c.height;
  }
}

}  // namespace
