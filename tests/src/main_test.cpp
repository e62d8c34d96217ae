// The app's command line, run as a user runs it: the real binary, headless where it draws.
// A bad start says why in one line and ends with status 2 before anything is drawn.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/AppSettings.h"
#include "platform/device/local_store.h"
#include "tests/support/paths.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// A test that passes its own map replaces this one whole, so it has to repeat the SDL entry if it
// still wants to draw without a display.
const std::map<std::string, std::string> kOffscreen{{"SDL_VIDEODRIVER", "offscreen"}};

testing_support::ProgramRun runApp(const std::vector<std::string>& args,
                                   const std::map<std::string, std::string>& env = kOffscreen) {
  return testing_support::runProgram(testing_support::buildDir() / "src" / "velombar", args, env);
}

// Counts newline characters, so text after the last newline is not counted: "a\nb" gives 1, and so
// does "a\n". An empty text gives 0.
std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class AppCommandLine : public ::testing::Test {
protected:
  // Only builds the path. Nothing in the fixture creates the folder, so a test that finds it on
  // disk knows the app made it.
  fs::path data() const { return dir_.path() / "data"; }
  // Writes the file anew on each call. The stream is a temporary that closes at the end of its
  // statement, so the text is on disk before the path is handed to the app.
  fs::path aFile() const {
    fs::path file = dir_.path() / "a-file";
    std::ofstream(file) << "not a folder";
    return file;
  }
  TempDir dir_;
};

TEST_F(AppCommandLine, EachBadStartSaysWhyInOneLineAndExitsTwo) {
  // The environment comes last and has a default, so a row names one only when the failure depends
  // on it.
  struct Case {
    std::vector<std::string> args;
    std::string says;
    std::map<std::string, std::string> env = kOffscreen;
  };
  const std::string install = testing_support::installDir().string();
  // The window rows sit just outside the limits: 8193 is one above the largest side and 159 one
  // below the smallest. The row with "--" shows that what follows it is read as a plain argument
  // even when it looks like an option, and the "GPU" row that the renderer's name must be in lower
  // case.
  const std::vector<Case> cases = {
      {{"--headless", "--install-dir", "/nonexistent/velombar"}, "no install folder at"},
      {{"--headless", "--data-dir", aFile().string()}, "is not a folder"},
      {{"--headless", "--data-dir", (aFile() / "below").string()}, "cannot create the data folder"},
      {{"--headless", "--window", "100000x100000"}, "each side must be from 160 to 8192"},
      {{"--headless", "--window=8193x800"}, "each side must be from 160 to 8192"},
      {{"--headless", "--window", "480x159"}, "each side must be from 160 to 8192"},
      {{"--headless", "--window", "wide"}, "--window takes WIDTHxHEIGHT"},
      {{"--headless=1"}, "--headless takes no value"},
      {{"--headless", "stray"}, "unexpected argument \"stray\""},
      {{"--headless", "--", "--frames"}, "unexpected argument \"--frames\""},
      {{"--bogus=3"}, "unknown option --bogus"},
      {{"--frames"}, "--frames"},
      {{"--frames", "0", "--headless"}, "--frames takes a positive whole number"},
      {{"--position", "1,2,3"}, "--position needs LAT,LNG"},
      {{"--headless", "--renderer", "opengl"}, "--renderer takes auto, gpu or cpu"},
      {{"--headless"},
       "VELOMBAR_RENDERER takes auto, gpu or cpu",
       {{"SDL_VIDEODRIVER", "offscreen"}, {"VELOMBAR_RENDERER", "GPU"}}},
      // No display and no --headless: said at once instead of waiting for one.
      {{"--data-dir", "DATA"},
       "no display",
       {{"SDL_VIDEODRIVER", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // The temporary folder's path is put in here, on the copy, so the failure text below prints
    // the row as the table has it. Only an argument that is exactly "DATA" is swapped.
    for (std::string& arg : args)
      if (arg == "DATA") arg = data().string();
    auto run = runApp(args, c.env);
    const std::string shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(run.exitCode, 2) << shown << "\n" << run.output;
    // Searching backwards from position 0 can match only at the very start, so this is 0 when the
    // output begins with the prefix and npos otherwise.
    EXPECT_EQ(run.output.rfind("velombar: ", 0), 0u) << shown << "\n" << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << shown << "\n" << run.output;
    EXPECT_EQ(lineCount(run.output), 1u) << shown << "\n" << run.output;
  }
  // The row with "DATA" is the one that names this folder, so this checks that the missing display
  // is noticed before the folder is made.
  EXPECT_FALSE(fs::exists(data())) << "a refused start made its data folder";
}

// Neither --headless nor a data folder is given, so these flags must answer without either.
TEST_F(AppCommandLine, VersionAndHelpAnswerAtOnce) {
  for (const char* flag : {"-V", "--version"}) {
    auto run = runApp({flag});
    EXPECT_EQ(run.exitCode, 0) << flag;
    // The space after the name tells the version line from an error line, which has a colon there.
    EXPECT_EQ(run.output.rfind("velombar ", 0), 0u) << run.output;
    EXPECT_EQ(lineCount(run.output), 1u) << run.output;
  }
  for (const char* flag : {"-h", "--help"}) {
    auto run = runApp({flag});
    EXPECT_EQ(run.exitCode, 0) << flag;
    EXPECT_NE(run.output.find("Usage: velombar [options]"), std::string::npos);
    EXPECT_NE(run.output.find("--location-unavailable"), std::string::npos);
  }
}

// One run mixes both forms. The exit status shows that every value was accepted; the two paths,
// one given in each form, show that the values were also used.
TEST_F(AppCommandLine, ValuesFollowASpaceOrAnEqualsSign) {
  const fs::path shot = dir_.path() / "shot.png";
  auto run =
      runApp({"--headless", "--frames=2", "--window", "320x480", "--data-dir=" + data().string(),
              "--screenshot", shot.string(), "--position=1.2990,103.8456", "--toast-seconds", "3"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(fs::exists(shot));
  EXPECT_TRUE(fs::is_directory(data()));
}

// A build without the transport data ships an empty database; the app starts and says why it
// will find nothing.
TEST_F(AppCommandLine, ABuildWithoutTheDataStartsAndSaysSo) {
  const fs::path install = dir_.path() / "install";
  fs::create_directories(install);
  // Linking the entries one by one into a folder of the test's own lets it add a file there and
  // leave the real install folder as it is.
  for (const auto& entry : fs::directory_iterator(testing_support::installDir()))
    fs::create_symlink(entry.path(), install / entry.path().filename());
  auto full = runApp({"--headless", "--frames", "2", "--install-dir", install.string(),
                      "--data-dir", data().string()});
  EXPECT_EQ(full.exitCode, 0) << full.output;
  EXPECT_EQ(full.output.find("no transport data"), std::string::npos) << full.output;
  // The marker is written between two runs with the same arguments, so the message in the second
  // can be put down to it.
  std::ofstream(install / "NO_TRANSPORT_DATA") << "built without the data\n";
  auto bare = runApp({"--headless", "--frames", "2", "--install-dir", install.string(),
                      "--data-dir", data().string()});
  EXPECT_EQ(bare.exitCode, 0) << bare.output;
  EXPECT_NE(bare.output.find("velombar: this build has no transport data"), std::string::npos)
      << bare.output;
}

// A rider's run keeps the settings under $XDG_CONFIG_HOME/velombar and the rider's data under
// $XDG_DATA_HOME/velombar; settings an earlier release kept in the data folder move over once.
TEST_F(AppCommandLine, SettingsMoveOnceFromTheDataFolderToTheConfigFolder) {
  const fs::path dataHome = dir_.path() / "share", configHome = dir_.path() / "config";
  const fs::path oldFolder = dataHome / "velombar", newFolder = configHome / "velombar";
  fs::create_directories(oldFolder);
  const nlohmann::json saved = {{"NO_REFRESH", true}, {"HIDE_RAIN", true}};
  ASSERT_TRUE(AppSettings::save(oldFolder, saved));
  // The bookmarks live in the data folder and stay there.
  {
    // The block ends the store's life before the app starts on the same folder, and the flush puts
    // the bookmarks on disk for it.
    auto bookmarks = platform::LocalStore::open(oldFolder, "bookmarks");
    bookmarks.setObject("bus_stops", nlohmann::json::array({"01012"}));
    ASSERT_TRUE(bookmarks.flush()) << bookmarks.lastError();
  }
  // No --data-dir is passed below, so the app has to work out both folders from these variables.
  const std::map<std::string, std::string> env{{"SDL_VIDEODRIVER", "offscreen"},
                                               {"XDG_DATA_HOME", dataHome.string()},
                                               {"XDG_CONFIG_HOME", configHome.string()}};
  // The first run finds the settings in the old folder and moves them. The second finds them
  // already moved and must leave the same result, without losing them or bringing the old file
  // back.
  for (int run = 0; run < 2; ++run) {
    auto started = runApp({"--headless", "--frames", "5"}, env);
    ASSERT_EQ(started.exitCode, 0) << started.output;
    EXPECT_EQ(AppSettings::load(newFolder), saved) << "run " << run;
    EXPECT_FALSE(fs::exists(platform::LocalStore::fileFor(oldFolder, "app"))) << "run " << run;
    EXPECT_EQ(platform::LocalStore::open(oldFolder, "bookmarks").getObject("bus_stops"),
              nlohmann::json::array({"01012"}))
        << "the rider's data stays";
  }
}

}  // namespace
