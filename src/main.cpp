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
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "Startup_Mobile.h"
#include "platform/device/app_version.h"
#include "platform/device/clock.h"
#include "platform/device/install_location.h"
#include "platform/ext/desktop_options.h"
#include "platform/host/desktop_services.h"
#include "platform/host/start_checks.h"
#include "platform/render/renderer_choice.h"
#include "scripted/ScriptedRun.h"

namespace {

namespace fs = std::filesystem;

// The help is printed in three pieces: this text, the extension's own option list, then kUsageEnd.
// That is why it stops at a heading with nothing under it.
constexpr std::string_view kUsage = R"(Usage: velombar [options]

Runs Velombar, Singapore public transport, on the desktop. The window stands in for the
phone's screen: its size sets the stage and the content scale. Options take their value
after a space or after "=".

Display:
  --window WxH                window (or headless drawable) size in pixels, each side
                              160 to 8192; default 480x800
  --headless                  no window: draw offscreen (no display server needed)
  --renderer auto|gpu|cpu     what draws the window: SDL's GPU renderer, or the app's own
                              CPU renderer shown through the window's surface (no OpenGL
                              loaded); auto takes the GPU where there is one (a DRI render
                              node). Default $VELOMBAR_RENDERER, else auto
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
  --text-boxes                every dump also gives each text's box ("textBoxes"), and
                              every shot NAME writes its texts' boxes to DIR/NAME.boxes.json
  Without --data-dir, a scripted run keeps its storage in a fresh temporary folder.

Storage:
  --data-dir DIR              private storage (settings, bookmarks, the database copy);
                              default $XDG_DATA_HOME/velombar, else ~/.local/share/velombar
  --install-dir DIR           what the build produced (assets, shipped database,
                              resources); default: found beside the executable,
                              PREFIX/share/velombar installed, the build's app folder

Native extension (device location, geocoder, platform):
)";

constexpr std::string_view kUsageEnd = R"(
  -V, --version               print the app's version
  -h, --help                  this text

An argument that is not an option is refused; "--" ends the options. A bad start (no display
without --headless, an install or data folder that cannot be used, a window side outside
160..8192) prints one line and exits with status 2.
)";

// What the command line settles, with the defaults for whatever it leaves out. The size, the frame
// count and the renderer default are also quoted in kUsage, so change both together. An empty path
// means the option was not given, and the later checks rely on that.
struct LaunchOptions {
  int width = 480;
  int height = 800;
  bool headless = false;
  platform::render::RendererChoice renderer = platform::render::RendererChoice::kAuto;
  int frames = 90;
  fs::path screenshot;
  bool verbose = false;
  fs::path dataDir;
  fs::path installDir;
  platform::ext::DesktopExtensionOptions extension;
  bool help = false;
  bool version = false;
  fs::path script;
  fs::path outDir;
  std::string simClockUrl;
  bool realTime = false;
  bool textBoxes = false;
  // The frame count alone cannot tell "--frames 90" from the default of 90, and a scripted run has
  // to refuse the first.
  bool framesGiven = false;
};

// Reads "480x800" as number, letter, number, and writes the two results only when the whole text
// fits, so a refused size leaves the caller's values as they were. Only positive sides are asked
// for here; the allowed range is checked later by startProblem().
bool parseSize(std::string_view text, int& width, int& height) {
  std::istringstream in{std::string(text)};
  char x = 0;
  int w = 0, h = 0;
  if (!(in >> w >> x >> h) || (x != 'x' && x != 'X') || w <= 0 || h <= 0) return false;
  in >> std::ws;
  // Anything but spaces after the height, as in "480x800px", leaves the stream short of its end
  // and is refused.
  if (!in.eof()) return false;
  width = w;
  height = h;
  return true;
}

// Takes one whole number with nothing but spaces around it. "90.5" stops at the dot and is
// refused, and a number too large for an int fails the read. Negative numbers pass, so the caller
// has to check the range.
bool parseInt(std::string_view text, int& value) {
  std::istringstream in{std::string(text)};
  int v = 0;
  if (!(in >> v)) return false;
  in >> std::ws;
  if (!in.eof()) return false;
  value = v;
  return true;
}

// The extension's options, offered to CLI11 by name and applied after the parse.
constexpr const char* kExtensionValueOptions[] = {
    "--position",  "--location-accuracy", "--location-interval", "--geocoder",
    "--api-level", "--app-data-text",     "--toast-seconds"};
constexpr const char* kExtensionSwitch = "--location-unavailable";
// The long names of the flags registered in parseOptions(). A new flag has to be added here too,
// or giving it a value will not get the "takes no value" message.
constexpr std::string_view kSwitches[] = {"--help",        "--version",   "--headless",
                                          "--verbose",     "--real-time", "--text-boxes",
                                          kExtensionSwitch};

// Whether arg stands among the options, before any "--" that ends them.
bool beforeEndOfOptions(int argc, char** argv, const std::string& arg) {
  for (int i = 1; i < argc; ++i) {
    // After "--" a word is no longer an option, even with a dash in front: for "velombar -- -x"
    // the answer is false, and -x is reported as an unexpected argument instead of an unknown
    // option.
    if (std::string_view(argv[i]) == "--") return false;
    if (argv[i] == arg) return true;
  }
  return false;
}

// The options, or the message saying what is wrong with them.
std::optional<LaunchOptions> parseOptions(int argc, char** argv, std::string& error) {
  LaunchOptions options;
  // Applied before anything from the command line, so that the extension options applied after the
  // parse have the last word.
  platform::ext::applyDesktopExtensionEnvironment(options.extension);

  // A switch given a value ("--headless=1") is a mistake to say, not a value to take.
  for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
    const std::string_view arg = argv[i];
    for (std::string_view name : kSwitches) {
      // The length is compared first, so the index of the "=" stays inside the word. A plain
      // "--headless" is no longer than the name and passes.
      if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        error = std::string(name) + " takes no value";
        return std::nullopt;
      }
    }
  }

  CLI::App app{"Velombar", "velombar"};
  // The help is the usage text below, which tests and the README quote.
  app.set_help_flag();
  // Words CLI11 does not know are collected instead of ending the parse, so the messages further
  // down can tell an unknown option from a stray argument.
  app.allow_extras();
  // An option given twice takes its last value, as a later word overrides an earlier one.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // These are taken as plain text and converted after the parse, which lets a bad value be
  // answered with a message of this program's own.
  std::string window, frames, screenshot, dataDir, installDir, script, outDir, renderer;
  app.add_flag("-h,--help", options.help)->disable_flag_override();
  app.add_flag("-V,--version", options.version)->disable_flag_override();
  app.add_flag("--headless", options.headless)->disable_flag_override();
  app.add_flag("--verbose", options.verbose)->disable_flag_override();
  app.add_flag("--real-time", options.realTime)->disable_flag_override();
  app.add_flag("--text-boxes", options.textBoxes)->disable_flag_override();
  app.add_option("--window", window);
  app.add_option("--frames", frames);
  app.add_option("--renderer", renderer);
  app.add_option("--screenshot", screenshot);
  app.add_option("--data-dir", dataDir);
  app.add_option("--install-dir", installDir);
  app.add_option("--script", script);
  app.add_option("--out", outDir);
  app.add_option("--sim-clock", options.simClockUrl);
  std::vector<std::pair<std::string, std::string>> extensionValues;
  for (const char* name : kExtensionValueOptions) {
    app.add_option_function<std::string>(name, [&extensionValues, name](const std::string& value) {
      // Only noted here and applied once the leftover words have been checked. The list is
      // captured by reference, so it has to stay in place until the parse is over.
      extensionValues.emplace_back(name, value);
    });
  }
  bool unavailable = false;
  app.add_flag(kExtensionSwitch, unavailable)->disable_flag_override();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& fault) {
    error = std::string(fault.what()) + " (see --help)";
    return std::nullopt;
  }
  // Has to follow the parse, which needs the arguments as they were typed. The search through argv
  // below sees them as this call leaves them.
  platform::ext::hideAppDataTextArguments(argc, argv);
  std::vector<std::string> extras = app.remaining();
  // The marker itself is not a stray argument, so a lone "--" at the end of the line is accepted.
  std::erase(extras, "--");
  if (!extras.empty()) {
    const std::string first = extras.front();
    // The message names the option without its value: "--colour=red" is reported as --colour. With
    // no "=" the whole word is kept.
    if (first.starts_with("-") && beforeEndOfOptions(argc, argv, first))
      error = "unknown option " + first.substr(0, first.find('=')) + " (see --help)";
    else
      error = "unexpected argument \"" + first + "\": velombar takes options only (see --help)";
    return std::nullopt;
  }
  // Help and version win over the value checks below, so "--help --window nonsense" still prints
  // the help. The install folder is not filled in yet at this point; main() ends before it would
  // need it.
  if (options.help || options.version) return options;

  if (!window.empty() && !parseSize(window, options.width, options.height)) {
    error = "--window takes WIDTHxHEIGHT in pixels, e.g. 480x800";
    return std::nullopt;
  }
  // The option, else the environment's choice, else auto.
  const char* rendererEnvironment = std::getenv("VELOMBAR_RENDERER");
  // The count is asked, not whether the text is empty, so an empty value still goes to the parser.
  // When the option is given the environment is not looked at, and a bad value there does no harm.
  // An empty variable counts as unset.
  if (app.count("--renderer") > 0) {
    auto choice = platform::render::parseRendererChoice(renderer);
    if (!choice) {
      error = "--renderer takes auto, gpu or cpu";
      return std::nullopt;
    }
    options.renderer = *choice;
  } else if (rendererEnvironment != nullptr && rendererEnvironment[0] != '\0') {
    auto choice = platform::render::parseRendererChoice(rendererEnvironment);
    if (!choice) {
      error = "VELOMBAR_RENDERER takes auto, gpu or cpu";
      return std::nullopt;
    }
    options.renderer = *choice;
  }
  if (app.count("--frames") > 0) {
    options.framesGiven = true;
    // A zero or a negative number gets through parseInt() and is turned down by the second test.
    if (!parseInt(frames, options.frames) || options.frames < 1) {
      error = "--frames takes a positive whole number";
      return std::nullopt;
    }
  }
  options.screenshot = screenshot;
  options.dataDir = dataDir;
  // Only the install folder gets its default here. The data folder stays empty when not named,
  // because main() and startProblem() choose the storage and settings folders by that.
  options.installDir = installDir.empty() ? platform::defaultInstallDir() : fs::path(installDir);
  options.script = script;
  options.outDir = outDir;
  // The data text is kept in the extension's options alone: the other copies are wiped.
  struct WipeValues {
    std::vector<std::pair<std::string, std::string>>& values;
    // Runs on each way out of the function from here on, the early returns included. The guard is
    // declared after the list it refers to, so it is destroyed first, while the strings are still
    // there to overwrite.
    ~WipeValues() {
      for (auto& entry : values) platform::wipe(entry.second);
    }
  } wipeValues{extensionValues};
  for (const auto& [name, value] : extensionValues) {
    auto outcome = platform::ext::applyDesktopExtensionOption(options.extension, name, value);
    // The first value the extension refuses ends the parse, with the extension's own message.
    if (!outcome.error.empty()) {
      error = outcome.error;
      return std::nullopt;
    }
  }
  if (unavailable) platform::ext::applyDesktopExtensionOption(options.extension, kExtensionSwitch);

  // Only the headless branch of main() writes the picture, so with a window the option would be
  // silently ignored.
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
  } else if (!options.outDir.empty() || !options.simClockUrl.empty() || options.realTime ||
             options.textBoxes) {
    // These four are read only on the way into a scripted run, so without one they are refused
    // instead of ignored.
    error = "--out, --sim-clock, --real-time and --text-boxes go with --script";
    return std::nullopt;
  }
  return options;
}

// Why the app cannot start with these options, checked before anything is built; empty when
// it can. A scripted run without --data-dir makes its own temporary folder.
std::string startProblem(const LaunchOptions& options, const fs::path& storageDir) {
  // In this order, and each only when those before it pass: the last one makes the folder.
  if (auto problem = platform::checkWindowSize(options.width, options.height); !problem.empty())
    return problem;
  if (auto problem = platform::checkDisplay(options.headless); !problem.empty()) return problem;
  if (auto problem = platform::checkInstallDir(options.installDir); !problem.empty())
    return problem;
  // Empty only for a scripted run without --data-dir; there is no folder to check yet.
  if (storageDir.empty()) return {};
  if (auto problem = platform::checkStorageDir(storageDir); !problem.empty()) return problem;
  // A rider's run keeps the settings in a folder of their own.
  if (!options.dataDir.empty()) return {};
  // Reached only by an ordinary run without --data-dir, the one case where the settings folder is
  // separate from the storage folder.
  return platform::checkStorageDir(platform::Directories::defaultSettingsDir());
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  // Nothing is built until the options have been parsed and checked. A bad command line or a bad
  // start ends with status 2, while help and version end with 0 and need neither a display nor any
  // folder.
  auto parsed = parseOptions(argc, argv, error);
  if (!parsed) {
    std::cerr << "velombar: " << error << '\n';
    return 2;
  }
  LaunchOptions& options = *parsed;
  if (options.help) {
    std::cout << kUsage << platform::ext::kDesktopExtensionOptionsHelp << kUsageEnd;
    return 0;
  }
  if (options.version) {
    std::cout << "velombar " << platform::appVersion() << '\n';
    return 0;
  }
  // Three cases: a named folder is used as it is, an ordinary run falls back to the default one,
  // and a scripted run without a name leaves this empty.
  const fs::path storageDir = !options.dataDir.empty() ? options.dataDir
                              : options.script.empty() ? platform::Directories::defaultStorageDir()
                                                       : fs::path();
  if (const std::string problem = startProblem(options, storageDir); !problem.empty()) {
    std::cerr << "velombar: " << problem << '\n';
    return 2;
  }
  // A notice, unlike a problem, is printed and the start goes on.
  if (const std::string notice = platform::noDataNotice(options.installDir); !notice.empty())
    std::cerr << "velombar: " << notice << '\n';

  if (!options.script.empty()) {
    // A scripted run gets the options field by field and leaves from here, before any clock,
    // service or app object is made in this function. A new option that should work in scripted
    // runs has to be copied here as well.
    ScriptedRunOptions run;
    run.script = options.script;
    run.outDir = options.outDir;
    run.width = options.width;
    run.height = options.height;
    run.headless = options.headless;
    run.renderer = options.renderer;
    run.realTime = options.realTime;
    run.textBoxes = options.textBoxes;
    run.dataDir = options.dataDir;
    run.installDir = options.installDir;
    run.verbose = options.verbose;
    // Moved, not copied. This branch returns, so the move into the service options further down
    // never meets an emptied value.
    run.extension = std::move(options.extension);
    run.simClockUrl = options.simClockUrl;
    return ScriptedRun::run(std::move(run));
  }

  platform::SystemClock clock;
  platform::DesktopServices::Options serviceOptions;
  serviceOptions.installDir = options.installDir;
  serviceOptions.storageDir = storageDir;
  // A rider's run keeps the settings under $XDG_CONFIG_HOME; a named data folder keeps all.
  if (options.dataDir.empty())
    serviceOptions.settingsDir = platform::Directories::defaultSettingsDir();
  serviceOptions.frames.headless = options.headless;
  serviceOptions.frames.renderer = options.renderer;
  serviceOptions.frames.width = options.width;
  serviceOptions.frames.height = options.height;
  // Headless frames are seen only through the screenshot, which draws its own.
  serviceOptions.frames.renderEveryStep = false;
  serviceOptions.extension = std::move(options.extension);
  platform::DesktopServices services(clock, std::move(serviceOptions));
  // The report is made in both modes, but a problem ends only a run with a window; a headless one
  // carries on. The app has not been started yet, so this return still goes through ordinary
  // destruction, which the end of main() avoids.
  if (!services.reportStartProblems(std::cerr) && !options.headless) return 2;
  platform::FrameLoop& frameLoop = services.frameLoop();

  Startup_Mobile::Options startupOptions;
  startupOptions.verbose = options.verbose;
  // Constructing this object starts the app, so it has to come after the services the app reaches
  // for.
  Startup_Mobile startup(startupOptions);

  int code = 0;
  if (!options.headless) {
    code = frameLoop.run();
  } else {
    // Each step moves the app on by 1/30 s whatever the real time, so the default 90 frames cover
    // 3 seconds of app time. A request to quit ends the loop early.
    for (int i = 0; i < options.frames && !frameLoop.quitRequested(); ++i) {
      frameLoop.step(1.0 / 30);
      // Headless frames do not wait for the clock; let the workers keep up.
      services.queue().waitFor(std::chrono::milliseconds(5));
    }
    // Written after the last step, so it shows the final state. A failure changes only the exit
    // status; the run still ends through the flushes below.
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
  // _Exit runs no destructors and need not flush any stream, which is why both outputs are flushed
  // by hand just before it.
  std::_Exit(code);
}
