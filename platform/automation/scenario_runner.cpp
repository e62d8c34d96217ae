/*
 * Carries out a parsed scenario step by step and stops at the first one that fails. run() clears
 * old output, then brackets each runStep() with beginStep() and endStep(), so the frames of one
 * step share one settling budget on the clock. runStep() asks for the focus frame once per step
 * and maps coordinates through it. Failure text travels back through `error`, and run() puts the
 * file and line in front of it. Step numbers are indexed unchecked, so the parser must already
 * have checked how many each step has.
 */
#include "platform/automation/scenario_runner.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <span>
#include <system_error>

#include "platform/automation/gestures.h"
#include "platform/automation/stepped_clock.h"
#include "platform/codec/bitmap.h"
#include "platform/device/atomic_file.h"
#include "platform/display/shown_text.h"
#include "platform/display/stage.h"
#include "platform/host/frame_loop.h"

namespace platform::automation {

namespace fs = std::filesystem;

namespace {

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

}  // namespace

// The clock, gestures, frame loop and stage are held by reference and not owned, so they must
// outlive the runner.
ScenarioRunner::ScenarioRunner(SteppedClock& clock, Gestures& gestures, FrameLoop& frameLoop,
                               display::Stage& stage, fs::path outDir, RunnerHooks hooks)
    : clock_(clock),
      gestures_(gestures),
      frameLoop_(frameLoop),
      stage_(stage),
      outDir_(std::move(outDir)),
      hooks_(std::move(hooks)) {}

// These names must match the ones runStep() builds for shots and dumps, or run() would leave an
// old file in place. A name used twice is listed twice. step.text has to be a bare name, because
// joining an absolute path would replace outDir.
std::vector<fs::path> ScenarioRunner::outputsOf(const Scenario& scenario, const fs::path& outDir) {
  std::vector<fs::path> files;
  for (const Step& step : scenario.steps) {
    if (step.kind == StepKind::kShot) files.push_back(outDir / (step.text + ".png"));
    if (step.kind == StepKind::kDump) files.push_back(outDir / (step.text + ".json"));
  }
  return files;
}

// `ok` stays false until the last step is done, so an early return only has to fill in the
// message. `written` keeps the files finished before a failure.
RunOutcome ScenarioRunner::run(const Scenario& scenario, std::ostream* log) {
  RunOutcome outcome;
  std::error_code ec;
  fs::create_directories(outDir_, ec);
  if (ec || !fs::is_directory(outDir_)) {
    outcome.message = "cannot make the output folder " + outDir_.string();
    return outcome;
  }
  for (const fs::path& file : outputsOf(scenario, outDir_)) {
    // Removing a file that does not exist is no error, so a first run passes here, and so does the
    // second mention of a repeated name.
    fs::remove(file, ec);
    if (ec) {
      outcome.message = "cannot remove " + file.string() + " left by an earlier run";
      return outcome;
    }
  }
  for (const Step& step : scenario.steps) {
    std::string error;
    clock_.beginStep();
    const bool ran = runStep(step, error, outcome, log);
    // Closed before any result is looked at, so the returns below leave no budget open. Frames
    // that the afterStep hook causes fall outside the step's budget.
    clock_.endStep();
    // Tested before `ran`, because a stop cuts steps short in different ways: a wait still returns
    // true, while a wait-until returns false and would be reported as timed out.
    if (clock_.stopRequested()) {
      outcome.message = scenario.file + ":" + std::to_string(step.line) + ": the run was stopped";
      return outcome;
    }
    if (!ran) {
      outcome.message = scenario.file + ":" + std::to_string(step.line) + ": " +
                        std::string(stepName(step.kind)) + " failed: " + error;
      return outcome;
    }
    if (hooks_.afterStep && !hooks_.afterStep(step, error)) {
      outcome.message = scenario.file + ":" + std::to_string(step.line) + ": " + error;
      return outcome;
    }
  }
  outcome.ok = true;
  return outcome;
}

display::Rectangle ScenarioRunner::focusFrame() const {
  if (hooks_.focusFrame) return hooks_.focusFrame();
  return {0, 0, stage_.stageWidth(), stage_.stageHeight()};
}

// Takes the first exact match whose middle lies within the frame's x range, else the first match
// anywhere. With a frame from x 400 to 800 and matches centred at 200 and 600, it picks 600. The
// right edge is excluded, so panes side by side never both claim a middle. `centre` is left alone
// when nothing matches.
bool ScenarioRunner::centreOfText(const std::string& text, display::Point& centre) const {
  const display::Rectangle frame = focusFrame();
  std::optional<display::Point> found;
  for (const display::ShownText& shown : display::shownTexts(stage_)) {
    if (shown.text != text) continue;
    const display::Point middle{shown.bounds.x + shown.bounds.width / 2,
                                shown.bounds.y + shown.bounds.height / 2};
    if (middle.x >= frame.x && middle.x < frame.x + frame.width) {
      centre = middle;
      return true;
    }
    if (!found) found = middle;
  }
  if (!found) return false;
  centre = *found;
  return true;
}

// The limit counts device time, not real time. The text is looked for before the limit is tested,
// so a timeout of 0 still finds a text already shown, and one that appears with the final frame
// counts.
bool ScenarioRunner::waitUntilShown(const std::string& text, double timeoutSeconds) {
  const double frameSeconds = clock_.nativeFrameSeconds();
  const double startMs = clock_.deviceTime();
  for (;;) {
    if (display::findShownText(stage_, text)) return true;
    if (clock_.deviceTime() - startMs >= timeoutSeconds * 1000.0 - 1e-6) return false;
    if (clock_.stopRequested()) return false;
    clock_.frame(frameSeconds);
  }
}

// Zero counts from the left or top, and nothing is clamped. At a height of 800, y -40 gives 760
// and y 900 stays 900.
display::Point ScenarioRunner::pointOnStage(double x, double y, double width, double height) {
  return {x < 0 ? width + x : x, y < 0 ? height + y : y};
}

bool ScenarioRunner::runStep(const Step& step, std::string& error, RunOutcome& outcome,
                             std::ostream* log) {
  const auto& n = step.numbers;
  const display::Rectangle frame = focusFrame();
  const double width = frame.width;
  const double height = frame.height;
  const display::Point centre{frame.x + width / 2, frame.y + height / 2};
  // `first` is the index of the x in the step's numbers, with y right after it; a drag uses 0 and
  // 2. The edge rule applies inside the frame before its corner is added: in a frame at x 400 and
  // 400 wide, -15 becomes 385, then 785 on the stage.
  const auto point = [&](std::size_t first) {
    const display::Point at = pointOnStage(n[first], n[first + 1], width, height);
    return display::Point{frame.x + at.x, frame.y + at.y};
  };
  switch (step.kind) {
    case StepKind::kTap:
      gestures_.tap(point(0));
      return true;
    case StepKind::kHold:
      gestures_.hold(point(0), n.size() > 2 ? n[2] : kDefaultHoldSeconds);
      return true;
    case StepKind::kDrag:
      gestures_.drag(point(0), point(2), n.size() > 4 ? n[4] : kDefaultDragSeconds);
      return true;
    case StepKind::kFling: {
      // A quick stroke through the middle of the stage; "up" moves the finger up.
      const double dy = height * 0.3, dx = width * 0.3;
      // In a frame 800 high at y 0, the centre is 400 and dy 240, so "up" runs from 640 to 160.
      if (step.text == "up") gestures_.fling({centre.x, centre.y + dy}, {centre.x, centre.y - dy});
      if (step.text == "down")
        gestures_.fling({centre.x, centre.y - dy}, {centre.x, centre.y + dy});
      if (step.text == "left")
        gestures_.fling({centre.x + dx, centre.y}, {centre.x - dx, centre.y});
      if (step.text == "right")
        gestures_.fling({centre.x - dx, centre.y}, {centre.x + dx, centre.y});
      return true;
    }
    case StepKind::kSwipe: {
      // Well past 40 % of the width, at an unhurried pace: a swipe by distance alone.
      const double from = frame.x + (step.text == "left" ? width * 0.85 : width * 0.15);
      const double to = frame.x + (step.text == "left" ? width * 0.15 : width * 0.85);
      // In a frame 400 wide at x 0, "left" runs from 340 to 60: 280 points in 0.4 s.
      gestures_.drag({from, centre.y}, {to, centre.y}, 0.4);
      return true;
    }
    case StepKind::kPinch: {
      const double start = 100;
      // Only the ratio comes from the scenario: a factor of 2 ends at 200, and 0.5 at 50.
      gestures_.pinch(point(0), start, start * n[2]);
      return true;
    }
    case StepKind::kWheel:
      gestures_.wheel(static_cast<int>(n[0]), centre);
      return true;
    case StepKind::kBack:
      gestures_.back();
      return true;
    case StepKind::kKey:
      gestures_.key(step.keyCode, step.shift, step.ctrl);
      return true;
    case StepKind::kTapText:
    case StepKind::kHoldText: {
      display::Point at;
      if (!centreOfText(step.text, at)) {
        error = "no shown text " + quoted(step.text);
        return false;
      }
      if (step.kind == StepKind::kTapText) {
        gestures_.tap(at);
      } else {
        // No coordinates come first here, so the optional duration is n[0], where a plain hold has
        // it at n[2].
        gestures_.hold(at, n.empty() ? kDefaultHoldSeconds : n[0]);
      }
      return true;
    }
    case StepKind::kWait:
      clock_.wait(n[0]);
      return true;
    case StepKind::kWaitUntil: {
      const double timeout = n.empty() ? kDefaultWaitUntilSeconds : n[0];
      if (!waitUntilShown(step.text, timeout)) {
        char seconds[32];
        // %g keeps the message short: 10 prints as "10" and 2.5 as "2.5", without trailing zeros.
        std::snprintf(seconds, sizeof seconds, "%g", timeout);
        error = "timed out after " + std::string(seconds) + " s waiting for " + quoted(step.text);
        return false;
      }
      return true;
    }
    case StepKind::kLocation:
      if (!hooks_.setPosition) {
        error = "this run has no location service to set";
        return false;
      }
      hooks_.setPosition(n[0], n[1]);
      return true;
    case StepKind::kTime:
      // Runs no frame, so the app draws for the new time only when a later frame runs.
      clock_.setDeviceTime(n[0]);
      return true;
    case StepKind::kBackground:
      gestures_.deactivate();
      return true;
    case StepKind::kForeground:
      gestures_.activate();
      return true;
    case StepKind::kShot: {
      const fs::path file = outDir_ / (step.text + ".png");
      if (frameLoop_.renderer() == nullptr) {
        error = "no renderer to draw the frame with";
        return false;
      }
      const std::vector<std::uint8_t> png = frameLoop_.screenshotPng();
      // A shot is the run's output, made again by the next run: whole or absent, not synced.
      const FileStatus status = writeFileAtomically(file, png, Durability::kUnsynced);
      if (png.empty() || !status) {
        error = "cannot write " + file.string() + (status ? "" : ": " + status.error);
        return false;
      }
      outcome.written.push_back(file);
      // Flushed at once, so the line is visible even while a later step is still waiting.
      if (log) *log << "wrote " << file.string() << '\n' << std::flush;
      return true;
    }
    case StepKind::kDump: {
      const fs::path file = outDir_ / (step.text + ".json");
      if (!hooks_.dump) {
        error = "this run cannot dump the screen";
        return false;
      }
      // The first dump() is the hook; the second is the JSON library's, which prints with an
      // indent of 2.
      const FileStatus status =
          writeTextAtomically(file, hooks_.dump().dump(2) + "\n", Durability::kUnsynced);
      if (!status) {
        error = "cannot write " + file.string() + ": " + status.error;
        return false;
      }
      outcome.written.push_back(file);
      if (log) *log << "wrote " << file.string() << '\n' << std::flush;
      return true;
    }
  }
  // Reached only by a value outside the listed kinds. With no default case, compiler warnings can
  // point out a new kind that is not handled.
  error = "unknown step";
  return false;
}

}  // namespace platform::automation
