// `cmake --install` of this build into a fresh prefix, as a packager runs it: the layout, the
// desktop's validators on what it installed, and the installed app started from another
// folder, where it finds its data beside its executable and draws a screenshot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/paths.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

class Install : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    prefix_ = new testing_support::TempDir();
    installed_ = new testing_support::ProgramRun(testing_support::runProgram(
        VELOMBAR_CMAKE_COMMAND,
        {"--install", testing_support::buildDir().string(), "--prefix", prefix().string()}));
  }
  static void TearDownTestSuite() {
    delete installed_;
    delete prefix_;
  }
  void SetUp() override { ASSERT_EQ(installed_->exitCode, 0) << installed_->output; }
  static fs::path prefix() { return prefix_->path() / "usr"; }

  static testing_support::TempDir* prefix_;
  static testing_support::ProgramRun* installed_;
};

testing_support::TempDir* Install::prefix_ = nullptr;
testing_support::ProgramRun* Install::installed_ = nullptr;

TEST_F(Install, PutsEachPartWhereTheDesktopLooks) {
  for (const char* part :
       {"bin/velombar", "bin/velombar-sim", "lib/velombar/velombar-webkit.so",
        "share/velombar/20150627b.db", "share/velombar/assets/fonts/1x/font.fnt",
        "share/velombar/assets/icon.png", "share/velombar/gmaps_html",
        "share/velombar/sim/20150627b.db", "share/applications/org.velombar.Velombar.desktop",
        "share/metainfo/org.velombar.Velombar.metainfo.xml", "share/man/man1/velombar.1",
        "share/icons/hicolor/48x48/apps/velombar.png",
        "share/icons/hicolor/256x256/apps/velombar.png"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix() / part)) << part;
  }
}

TEST_F(Install, TheDesktopEntryAndMetainfoPassTheirValidators) {
  auto desktop = testing_support::runProgram(
      "/usr/bin/desktop-file-validate",
      {(prefix() / "share/applications/org.velombar.Velombar.desktop").string()});
  EXPECT_EQ(desktop.exitCode, 0) << desktop.output;
  EXPECT_EQ(desktop.output, "");
  auto metainfo = testing_support::runProgram(
      "/usr/bin/appstreamcli",
      {"validate", "--no-net",
       (prefix() / "share/metainfo/org.velombar.Velombar.metainfo.xml").string()});
  EXPECT_EQ(metainfo.exitCode, 0) << metainfo.output;
}

TEST_F(Install, TheInstalledAppRunsFromAnotherFolderWithoutAnInstallDir) {
  testing_support::TempDir elsewhere;
  // The build tree is out of reach: the installed app must find share/velombar on its own. It
  // runs until Nearby lists the stations by its default position, read from its copy of the
  // shipped database, and shoots that list. (A fixed count of frames could end before a loaded
  // disk had put the copy in place; where a rider's run keeps its copy is main_test's.)
  const fs::path script = elsewhere.path() / "installed.txt";
  std::ofstream(script) << "wait-until \"Dhoby Ghaut\" 60\nshot list\n";
  const fs::path out = elsewhere.path() / "out";
  auto run = testing_support::runProgram(
      prefix() / "bin" / "velombar",
      {"--headless", "--script", script.string(), "--out", out.string()},
      {{"SDL_VIDEODRIVER", "offscreen"}, {"XDG_DATA_HOME", (elsewhere.path() / "data").string()}});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_GT(fs::file_size(out / "list.png"), 1000u);
}

}  // namespace
