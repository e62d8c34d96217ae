// The desktop entry: builds the runtime's services (window or headless drawable, clocks, the
// main queue, storage), installs them and starts the app through Startup_Mobile, then runs
// the frame loop until the window closes, or, headless, for a number of frames. With
// --script it hands over to the scripted run instead.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "Startup_Mobile.h"
#include "platform/device/app_version.h"
#include "platform/device/clock.h"
#include "platform/ext/desktop_options.h"
#include "platform/host/desktop_services.h"
#include "scripted/ScriptedRun.h"

namespace {

namespace fs = std::filesystem;

// The help text comes in two halves: main prints this one, then the extension's own option help,
// then kUsageEnd, so the extension's options land under the heading that closes this half. The
// defaults quoted here repeat the initial values in LaunchOptions and must change together with
// them.
constexpr std::string_view kUsage = R"(Usage: velombar [options]

Runs Velombar, Singapore public transport, on the desktop. The window stands in for the
phone's screen: its size sets the stage and the content scale. Options take their value
after a space or after "=".

Display:
  --window WxH                window (or headless drawable) size in pixels; default 480x800
  --headless                  no window: draw offscreen (no display server needed)
  --frames N                  headless: run N frames of 1/30 s, then exit; default 90
  --screenshot FILE           headless: write the last frame to FILE (PNG)
  --verbose                   log every step of the asset loader

Scripted runs (see docs/scripted-runs.md):
  --script FILE               drive the app through the scenario in FILE, one step a line:
                                tap X Y | hold X Y [S] | drag X1 Y1 X2 Y2 [S]
                                fling up|down|left|right | swipe left|right
                                pinch X Y FACTOR | wheel N | back | key NAME
                                tap-text "TEXT" | hold-text "TEXT" [S]
                                wait S | wait-until "TEXT" [TIMEOUT]
                                location LAT LNG | time ISO8601 | background | foreground
                                shot NAME (DIR/NAME.png) | dump NAME (DIR/NAME.json)
                              (stage points, seconds; "#" starts a comment). Frame and
                              device clocks move only with the steps; exit 0 when every
                              step ran, 1 when one failed, 2 when the scenario is malformed
  --out DIR                   where shots and dumps go (needed with --script)
  --sim-clock URL             keep velombar-sim at URL (http://127.0.0.1:PORT, started with
                              --frozen-clock) on the run's device clock
  --real-time                 headless: pace the frames with the real clock (a window
                              always does)
  Without --data-dir, a scripted run keeps its storage in a fresh temporary folder.

Storage:
  --data-dir DIR              private storage (settings, bookmarks, the database copy);
                              default $XDG_DATA_HOME/velombar, else ~/.local/share/velombar
  --install-dir DIR           what the build produced (assets, shipped database,
                              resources); default: the build's app folder

Native extension (device location, geocoder, platform):
)";

constexpr std::string_view kUsageEnd = R"(
  --version                   print the app's version
  --help                      this text
)";

// The initial values are the defaults. An empty path or text stands for an option that was not
// given, and both parseOptions and main test for that with empty().
struct LaunchOptions {
  int width = 480;
  int height = 800;
  bool headless = false;
  int frames = 90;
  fs::path screenshot;
  bool verbose = false;
  // Stays empty when not given: a plain run then uses the default storage folder, while a scripted
  // run is handed the empty path.
  fs::path dataDir;
  fs::path installDir = VELOMBAR_DEFAULT_INSTALL_DIR;
  platform::ext::DesktopExtensionOptions extension;
  bool help = false;
  bool version = false;
  fs::path script;
  fs::path outDir;
  std::string simClockUrl;
  bool realTime = false;
  // Tells a typed "--frames 90" from the default of 90, because --script refuses the option
  // whatever its value.
  bool framesGiven = false;
};

// Reads a number, one character and a number, and writes width and height only once the whole text
// has passed, so a failed parse leaves the defaults alone. "480x800" and "480 X 800" pass;
// "480x800px", "0x800" and "480" do not.
bool parseSize(std::string_view text, int& width, int& height) {
  std::istringstream in{std::string(text)};
  char x = 0;
  int w = 0, h = 0;
  if (!(in >> w >> x >> h) || (x != 'x' && x != 'X') || w <= 0 || h <= 0) return false;
  in >> std::ws;
  // Tests for the end of the text and not for stream failure: reading the last digit has already
  // reached the end, and skipping spaces from there may set the fail bit on good input.
  if (!in.eof()) return false;
  width = w;
  height = h;
  return true;
}

// Takes the whole text or nothing, as parseSize does: "90" passes, "90s" and a number too large
// for int fail with value untouched. Zero and negative numbers pass, so the caller checks the
// range.
bool parseInt(std::string_view text, int& value) {
  std::istringstream in{std::string(text)};
  int v = 0;
  if (!(in >> v)) return false;
  in >> std::ws;
  if (!in.eof()) return false;
  value = v;
  return true;
}

// The options, or the message saying what is wrong with them.
std::optional<LaunchOptions> parseOptions(int argc, char** argv, std::string& error) {
  LaunchOptions options;
  // Runs before the arguments are read, so that an extension option on the command line is applied
  // after the environment, to the same struct.
  platform::ext::applyDesktopExtensionEnvironment(options.extension);
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const std::size_t equals = arg.find('=');
    // Only the first "=" splits: "--out=a=b" gives the name "--out" and the value "a=b". Without
    // one, find returns npos and the name is the whole argument.
    const std::string_view name = arg.substr(0, equals);
    std::optional<std::string_view> inlineValue;
    if (equals != std::string_view::npos) inlineValue = arg.substr(equals + 1);
    // Fetches the option's value from after the "=", else from the next argument. The second case
    // moves i forward, so the loop does not read that value as an option; call it once per option.
    const auto value = [&](std::string_view& out) {
      if (inlineValue) {
        out = *inlineValue;
        return true;
      }
      if (i + 1 >= argc) {
        error = std::string(name) + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string_view v;
    // Help and version only set a flag here. The rest of the line is still parsed, so "--help
    // --window abc" reports the bad size instead of printing the help.
    if (name == "--help" || name == "-h") {
      options.help = true;
    } else if (name == "--version") {
      options.version = true;
    } else if (name == "--headless") {
      options.headless = true;
    } else if (name == "--verbose") {
      options.verbose = true;
    } else if (name == "--real-time") {
      options.realTime = true;
    } else if (name == "--script") {
      if (!value(v)) return std::nullopt;
      options.script = std::string(v);
    } else if (name == "--out") {
      if (!value(v)) return std::nullopt;
      options.outDir = std::string(v);
    } else if (name == "--sim-clock") {
      if (!value(v)) return std::nullopt;
      options.simClockUrl = std::string(v);
    } else if (name == "--window") {
      if (!value(v)) return std::nullopt;
      if (!parseSize(v, options.width, options.height)) {
        error = "--window takes WIDTHxHEIGHT in pixels, e.g. 480x800";
        return std::nullopt;
      }
    } else if (name == "--frames") {
      if (!value(v)) return std::nullopt;
      options.framesGiven = true;
      if (!parseInt(v, options.frames) || options.frames < 1) {
        error = "--frames takes a positive whole number";
        return std::nullopt;
      }
    } else if (name == "--screenshot") {
      if (!value(v)) return std::nullopt;
      options.screenshot = std::string(v);
    } else if (name == "--data-dir") {
      if (!value(v)) return std::nullopt;
      options.dataDir = std::string(v);
    } else if (name == "--install-dir") {
      if (!value(v)) return std::nullopt;
      options.installDir = std::string(v);
    } else {
      // The extension's options, as "--name=value" or "--name value".
      auto outcome = platform::ext::applyDesktopExtensionOption(options.extension, arg);
      // The argument is tried alone first. If the extension does not know it or reports an error,
      // it is tried again joined to the next argument, so "--name value" becomes "--name=value".
      // An option accepted alone therefore does not swallow its neighbour, and one with its own
      // "=" is not retried.
      if ((!outcome.matched || !outcome.error.empty()) && !inlineValue && i + 1 < argc) {
        auto spaced = platform::ext::applyDesktopExtensionOption(
            options.extension, std::string(arg) + "=" + argv[i + 1]);
        // The next argument is consumed only when the joined form matched; otherwise the first
        // outcome stands and decides the message below.
        if (spaced.matched) {
          ++i;
          outcome = std::move(spaced);
        }
      }
      if (!outcome.matched) {
        error = "unknown option " + std::string(name) + " (see --help)";
        return std::nullopt;
      }
      if (!outcome.error.empty()) {
        error = outcome.error;
        return std::nullopt;
      }
    }
  }
  // Rules between options wait until the loop is done, so their order on the command line does not
  // matter: "--screenshot a.png --headless" passes.
  if (!options.screenshot.empty() && !options.headless) {
    error = "--screenshot needs --headless";
    return std::nullopt;
  }
  if (!options.script.empty()) {
    if (options.outDir.empty()) {
      error = "--script needs --out DIR for its shots and dumps";
      return std::nullopt;
    }
    if (options.framesGiven || !options.screenshot.empty()) {
      error = "--script runs as long as its steps: leave out --frames and --screenshot";
      return std::nullopt;
    }
  } else if (!options.outDir.empty() || !options.simClockUrl.empty() || options.realTime) {
    error = "--out, --sim-clock and --real-time go with --script";
    return std::nullopt;
  }
  return options;
}

}  // namespace

// Exit codes: 2 for a bad command line, 0 after help or version, 1 when a windowed run cannot
// start or the screenshot cannot be written. Otherwise the scripted run or the frame loop supplies
// the code, and a completed headless run gives 0.
int main(int argc, char** argv) {
  std::string error;
  const auto parsed = parseOptions(argc, argv, error);
  if (!parsed) {
    std::cerr << "velombar: " << error << '\n';
    return 2;
  }
  const LaunchOptions& options = *parsed;
  if (options.help) {
    std::cout << kUsage << platform::ext::kDesktopExtensionOptionsHelp << kUsageEnd;
    return 0;
  }
  if (options.version) {
    std::cout << "velombar " << platform::appVersion() << '\n';
    return 0;
  }

  // Returns before the clock and services below are built. Frames and screenshot are not passed on
  // because parseOptions refuses them together with --script.
  if (!options.script.empty()) {
    ScriptedRunOptions run;
    run.script = options.script;
    run.outDir = options.outDir;
    run.width = options.width;
    run.height = options.height;
    run.headless = options.headless;
    run.realTime = options.realTime;
    run.dataDir = options.dataDir;
    run.installDir = options.installDir;
    run.verbose = options.verbose;
    run.extension = options.extension;
    run.simClockUrl = options.simClockUrl;
    return ScriptedRun::run(run);
  }

  // Declared before the services that receive it: on the early return below, locals are destroyed
  // in reverse order, so the clock goes last.
  platform::SystemClock clock;
  platform::DesktopServices::Options serviceOptions;
  serviceOptions.installDir = options.installDir;
  serviceOptions.storageDir =
      options.dataDir.empty() ? platform::Directories::defaultStorageDir() : options.dataDir;
  serviceOptions.frames.headless = options.headless;
  serviceOptions.frames.width = options.width;
  serviceOptions.frames.height = options.height;
  // Headless frames are seen only through the screenshot, which draws its own.
  serviceOptions.frames.renderEveryStep = false;
  serviceOptions.extension = options.extension;
  platform::DesktopServices services(clock, serviceOptions);
  // The report is called first in the condition, so problems are printed in both modes. They end a
  // windowed run only; a headless one carries on.
  if (!services.reportStartProblems(std::cerr) && !options.headless) return 1;
  platform::FrameLoop& frameLoop = services.frameLoop();

  Startup_Mobile::Options startupOptions;
  startupOptions.verbose = options.verbose;
  // Built after the services, because the app's objects reach them while they run.
  Startup_Mobile startup(startupOptions);

  int code = 0;
  if (!options.headless) {
    code = frameLoop.run();
  } else {
    // Each pass advances the app by a fixed 1/30 s whatever the real time, so the default 90
    // frames cover 3 seconds of app time. A quit request from the app ends the loop early.
    for (int i = 0; i < options.frames && !frameLoop.quitRequested(); ++i) {
      frameLoop.step(1.0 / 30);
      // Headless frames do not wait for the clock; let the workers keep up.
      services.queue().waitFor(std::chrono::milliseconds(5));
    }
    // Taken once, after the last step. A failed write changes the exit code and nothing else.
    if (!options.screenshot.empty() && !frameLoop.writeScreenshot(options.screenshot.string())) {
      std::cerr << "velombar: cannot write " << options.screenshot << '\n';
      code = 1;
    }
  }
  // The app's singletons live until the process ends and reach the services above; ending
  // here, with everything still in place, spares them a teardown in the wrong order. Every
  // store was already saved atomically, and the database keeps its own journal.
  std::cout.flush();
  std::cerr.flush();
  // Runs no destructors and no exit handlers, and is not bound to flush streams, hence the flushes
  // by hand just before. The locals of main are not destroyed on this path either.
  std::_Exit(code);
}
