#pragma once
// Scenarios: small text files that drive the app, one step a line. "#" starts a comment
// (outside quotes); blank lines are skipped; texts go in double quotes, with \" and \\ inside.
//
//   tap X Y                      hold X Y [SECONDS]          drag X1 Y1 X2 Y2 [SECONDS]
//   fling up|down|left|right     swipe left|right            pinch X Y FACTOR
//   wheel N                      back                        key NAME
//   tap-text "TEXT"              hold-text "TEXT"
//   wait SECONDS                 wait-until "TEXT" [TIMEOUT]
//   location LAT LNG             time ISO8601                background / foreground
//   shot NAME                    dump NAME
//
// Coordinates are stage points. Parsing checks every line before anything runs, so a
// malformed line never leaves a half-run scenario behind.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::automation {

enum class StepKind {
  kTap,
  kHold,
  kDrag,
  kFling,
  kSwipe,
  kPinch,
  kWheel,
  kBack,
  kKey,
  kTapText,
  kHoldText,
  kWait,
  kWaitUntil,
  kLocation,
  kTime,
  kBackground,
  kForeground,
  kShot,
  kDump,
};

struct Step {
  StepKind kind = StepKind::kBack;
  int line = 0;                 // 1-based line in the file
  std::string source;           // the line as written, without its comment
  std::vector<double> numbers;  // coordinates, seconds, factor, notches, lat/lng, time (ms)
  std::string text;             // quoted text, direction, key name or output name
  int keyCode = 0;              // key: the code NAME stands for
  bool shift = false;           // key: NAME began "shift+"
  bool ctrl = false;            // key: NAME began "ctrl+"
};

struct Scenario {
  std::string file;  // as named in messages
  std::vector<Step> steps;
};

struct ParseOutcome {
  std::optional<Scenario> scenario;
  std::string error;  // "FILE:LINE: what was expected", when scenario is empty
};

// Default durations of the steps that take an optional one.
inline constexpr double kDefaultHoldSeconds = 1.2;
inline constexpr double kDefaultDragSeconds = 0.5;
inline constexpr double kDefaultWaitUntilSeconds = 10;

ParseOutcome parseScenario(std::string_view text, std::string fileName);
// Reads and parses a file; a file that cannot be read is an error naming it.
ParseOutcome loadScenario(const std::filesystem::path& file);

// The step's name as written in scenarios ("tap-text").
std::string_view stepName(StepKind kind);

// Whether NAME may be the name of a shot or dump: letters, digits, "_", "-" and "."; not
// starting with "."; at most 100 characters. The file lands in the output folder and
// nowhere else.
bool isOutputName(std::string_view name);

}  // namespace platform::automation
