// Start-up with a settings or bookmarks file that cannot be read: the file is set aside as
// it was, the app starts on empty data and tells the rider once; nothing writes over it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Application.h"
#include "core/Bookmarks.h"
#include "tests/support/app_driver.h"
#include "tests/support/fake_extension_host.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> setAside(const fs::path& storage, const std::string& store) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(storage)) {
    if (entry.path().filename().string().starts_with(store + ".store.unreadable-"))
      found.push_back(entry.path());
  }
  return found;
}

int toastsOf(testing_support::AppDriver& driver, std::string_view text) {
  int count = 0;
  for (const auto& call : driver.extension().calls)
    if (call.name == "toast" && call.args.is_array() && !call.args.empty() && call.args[0] == text)
      ++count;
  return count;
}

class UnreadableStore : public ::testing::TestWithParam<const char*> {};

TEST_P(UnreadableStore, IsSetAsideAndTheRiderToldOnce) {
  const std::string store = GetParam();
  testing_support::AppDriverOptions options;
  options.boot = false;
  testing_support::AppDriver driver(options);
  const fs::path file = driver.storageDir() / (store + ".store");
  // A store that lost its last byte.
  const std::string damaged = std::string("VLBSTORE\0\0\0\1\0\0\0\0\x12\x34\x56", 19);
  std::ofstream(file, std::ios::binary) << damaged;

  ASSERT_TRUE(driver.startUp());
  driver.step(0.5);
  const std::vector<fs::path> aside = setAside(driver.storageDir(), store);
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(testing_support::readText(aside[0]), damaged);
  EXPECT_EQ(toastsOf(driver, Application::UNREADABLE_STORE_TOAST), 1);

  // The app goes on with empty data and saves anew beside it.
  EXPECT_TRUE(Bookmarks::instance().getBusStops().empty());
  EXPECT_TRUE(Bookmarks::instance().addBusStop("01012"));
  Application::appData["NO_REFRESH"] = true;
  Application::saveAppData();
  EXPECT_EQ(testing_support::readText(aside[0]), damaged);
  Bookmarks::resetForTesting();
  EXPECT_TRUE(Bookmarks::instance().hasBusStop("01012"));
  EXPECT_EQ(setAside(driver.storageDir(), store).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(StoredData, UnreadableStore, ::testing::Values("bookmarks", "app"));

TEST(StoredData, CleanStoresTellNothing) {
  testing_support::AppDriver driver;
  ASSERT_TRUE(driver.startUp());
  driver.step(0.5);
  EXPECT_EQ(toastsOf(driver, Application::UNREADABLE_STORE_TOAST), 0);
}

}  // namespace
