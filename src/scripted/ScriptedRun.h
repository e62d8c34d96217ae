#pragma once
// `velombar --script FILE --out DIR`: the real app, headless or in a window, driven through a
// scenario (platform/automation/scenario.h) on a stepped clock, writing the shots and dumps
// the scenario asks for into DIR.
//
// The device clock starts at the real time, or at the scenario's first step when that is a
// `time` step, and from then on moves only with the frames the scenario runs. With a
// simulator address the simulator is kept on the same clock (SimClockLink).
//
// Exit codes: 0 the scenario ran to its end; 1 a step failed (the message names the file
// and line); 2 the scenario or the options are malformed (nothing ran).

#include <filesystem>
#include <string>

#include "platform/ext/desktop_options.h"
#include "platform/render/renderer_choice.h"

struct ScriptedRunOptions {
  std::filesystem::path script;
  std::filesystem::path outDir;
  int width = 480;
  int height = 800;
  bool headless = false;
  // A window's backend (headless runs always draw on the CPU).
  platform::render::RendererChoice renderer = platform::render::RendererChoice::kAuto;
  // Pace frames with the real clock even headless (a windowed run always does).
  bool realTime = false;
  // Empty: a fresh temporary folder, removed at the end, so every run starts alike.
  std::filesystem::path dataDir;
  std::filesystem::path installDir;
  bool verbose = false;
  platform::ext::DesktopExtensionOptions extension;
  // Every dump carries its texts' boxes ("textBoxes"), and every shot NAME.png is written
  // with NAME.boxes.json beside it: the same for the frame shot.
  bool textBoxes = false;
  // velombar-sim's address ("http://127.0.0.1:PORT"); empty: no simulator to keep in step.
  std::string simClockUrl;
};

class ScriptedRun {
public:
  ScriptedRun() = delete;

  // Runs the scenario; messages go to standard error, one line per written file to
  // standard output. Once the app has started it ends the process with the exit code
  // (the app's singletons are never torn down); before that it returns the code.
  static int run(ScriptedRunOptions options);
};
