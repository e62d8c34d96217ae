#pragma once
// Runs a parsed scenario against a running app: gestures through Gestures, time through the
// stepped clock, "shot" through the headless renderer (PNG), "dump" through a hook the app
// supplies (what its active screen drew from), "location" through a hook that sets the
// extension's next fixes.
//
// A step that cannot be done (no such text shown, a wait-until that timed out, a file that
// cannot be written) stops the run: the outcome names the file, the line and what failed,
// and nothing is written for the steps after it. Before the first step, the files the
// scenario will write that an earlier run left in the output folder are removed, so that
// a failed run cannot be mistaken for a finished one. Shots and dumps are written whole or
// not at all.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/automation/scenario.h"
#include "platform/display/geometry.h"

namespace platform {

class FrameLoop;
namespace display {
class Stage;
}

namespace automation {

class Gestures;
class SteppedClock;

struct RunnerHooks {
  // The dump of what the app shows now.
  std::function<nlohmann::json()> dump;
  // The position the location service reports from its next fixes on.
  std::function<void(double latitude, double longitude)> setPosition;
  // Called after every step, with the step; false stops the run with `hookError`.
  std::function<bool(const Step&, std::string& hookError)> afterStep;
  // The part of the stage the rider acts on now (a wide window's focused pane): the points of
  // taps, holds, drags, flings, swipes and wheel notches count from its corner, and a text
  // shown inside it is found before the same text elsewhere. Unset: the whole stage.
  std::function<display::Rectangle()> focusFrame;
};

struct RunOutcome {
  bool ok = false;
  std::string message;                         // why it stopped, when not ok
  std::vector<std::filesystem::path> written;  // shots and dumps, in order
};

class ScenarioRunner {
public:
  ScenarioRunner(SteppedClock& clock, Gestures& gestures, FrameLoop& frameLoop,
                 display::Stage& stage, std::filesystem::path outDir, RunnerHooks hooks);

  // Runs every step; `log` (may be null) hears one line per file written.
  RunOutcome run(const Scenario& scenario, std::ostream* log = nullptr);

  // The files a scenario writes into `outDir`, in order.
  static std::vector<std::filesystem::path> outputsOf(const Scenario& scenario,
                                                      const std::filesystem::path& outDir);
  // A step's point on a stage of `width` x `height` points: a negative coordinate counts
  // from the right or bottom edge (-15 is 15 points in from it), so that a step reaches a
  // button pinned to that edge on a stage of any size.
  static display::Point pointOnStage(double x, double y, double width, double height);

private:
  // Runs one step; false with `error` set when it failed.
  bool runStep(const Step& step, std::string& error, RunOutcome& outcome, std::ostream* log);
  bool waitUntilShown(const std::string& text, double timeoutSeconds);
  bool centreOfText(const std::string& text, display::Point& centre) const;
  display::Rectangle focusFrame() const;

  SteppedClock& clock_;
  Gestures& gestures_;
  FrameLoop& frameLoop_;
  display::Stage& stage_;
  std::filesystem::path outDir_;
  RunnerHooks hooks_;
};

}  // namespace automation
}  // namespace platform
