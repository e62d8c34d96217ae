/*
 * Checks the start-up validators through the text they return, where an empty string accepts the
 * value and any other text refuses it.
 */
#include "platform/host/start_checks.h"

#include <gtest/gtest.h>

#include "tests/support/paths.h"

namespace {

// Both ends of the range are accepted, and the rows go one past an end on one side at a time: 159
// x 800 is refused for its width alone.
TEST(StartChecks, WindowSidesFrom160To8192) {
  struct Case {
    int width, height;
    bool fits;
  } cases[] = {{160, 160, true},   {8192, 8192, true},     {480, 800, true},   {159, 800, false},
               {480, 159, false},  {8193, 800, false},     {480, 8193, false}, {0, 0, false},
               {-480, 800, false}, {100000, 100000, false}};
  for (const Case& c : cases)
    EXPECT_EQ(platform::checkWindowSize(c.width, c.height).empty(), c.fits)
        << c.width << "x" << c.height;
}

TEST(StartChecks, AStorageFolderIsMadeWithItsParents) {
  testing_support::TempDir dir;
  const auto nested = dir.path() / "a" / "b";
  EXPECT_EQ(platform::checkStorageDir(nested), "");
  EXPECT_TRUE(std::filesystem::is_directory(nested));
  EXPECT_EQ(platform::checkInstallDir(dir.path()), "");
  // Unlike the storage folder, an install folder that does not exist is refused.
  EXPECT_NE(platform::checkInstallDir(dir.path() / "missing"), "");
}

}  // namespace
