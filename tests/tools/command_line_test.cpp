// What every tool of the build shares on its command line: --version, and the refusal of a
// --date that no calendar has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/paths.h"
#include "tests/support/run_program.h"

namespace {

TEST(ToolCommandLines, EveryToolTellsItsVersion) {
  std::vector<std::pair<std::string, std::filesystem::path>> tools;
  for (const char* name :
       {"import-data", "build-rail", "fetch-datamall", "seal-config", "gen-assets"})
    tools.emplace_back(name, testing_support::toolPath(name));
  // The simulator sits in its own folder of the build tree, so its path is put together here and
  // not by toolPath.
  tools.emplace_back("velombar-sim", testing_support::buildDir() / "sim" / "velombar-sim");
  for (const auto& [name, program] : tools) {
    auto run = testing_support::runProgram(program, {"--version"});
    EXPECT_EQ(run.exitCode, 0) << name << ": " << run.output;
    // The whole output is compared, so an extra line or a missing newline fails as well.
    EXPECT_EQ(run.output, name + " " + VELOMBAR_VERSION + "\n") << name;
  }
}

TEST(ToolCommandLines, ImpossibleDatesAreRefused) {
  testing_support::TempDir dir;
  const std::string out = (dir.path() / "x.db").string();
  // Three days that their months lack, month 13 and month 0; the last is a real day, refused for
  // its one-digit month.
  for (const char* date : {"2015-02-29", "2015-13-01", "2015-04-31", "2015-00-10", "2015-6-27"}) {
    auto import = testing_support::runProgram(testing_support::toolPath("import-data"),
                                              {"--empty", "--out", out, "--date", date});
    // Both tools must end with 2. The message is checked for the importer only.
    EXPECT_EQ(import.exitCode, 2) << date << ": " << import.output;
    EXPECT_NE(import.output.find("--date wants YYYY-MM-DD"), std::string::npos) << import.output;
    auto rail = testing_support::runProgram(
        testing_support::toolPath("build-rail"),
        {"--rail", dir.path().string(), "--out", dir.path().string(), "--date", date});
    EXPECT_EQ(rail.exitCode, 2) << date << ": " << rail.output;
  }
  // A leap day that was.
  auto leap = testing_support::runProgram(testing_support::toolPath("import-data"),
                                          {"--empty", "--out", out, "--date", "2016-02-29"});
  // The same day, 29 February, is refused above for 2015, so the check has to take the year into
  // account.
  EXPECT_EQ(leap.exitCode, 0) << leap.output;
}

}  // namespace
