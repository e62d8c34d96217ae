// Two app processes on one storage folder, each adding bookmarks as fast as it can: every
// bookmark either was told "added" for must be in the store afterwards. The writers are this
// test program itself, started again with only the writer test selected.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/Bookmarks.h"
#include "platform/device/directories.h"
#include "platform/device/local_store.h"
#include "platform/runtime/runtime.h"
#include "tests/support/child_process.h"
#include "tests/support/paths.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr int kPerWriter = 25;

std::string stopCode(const std::string& writer, int i) {
  return writer + std::to_string(1000 + i);
}

// Runs only as a child of the test below, which names the folder and the writer.
TEST(BookmarksWriterProcess, AddsItsStopsAndServices) {
  const char* dir = std::getenv("VELOMBAR_TEST_WRITER_DIR");
  const char* name = std::getenv("VELOMBAR_TEST_WRITER_NAME");
  if (!dir || !name) GTEST_SKIP() << "started only by BookmarksTwoProcesses";
  platform::Directories directories(fs::path(dir) / "install", dir);
  platform::Services services;
  services.directories = &directories;
  platform::RuntimeScope scope(services);
  Bookmarks::resetForTesting();
  for (int i = 0; i < kPerWriter; ++i) {
    const std::string code = stopCode(name, i);
    ASSERT_TRUE(Bookmarks::instance().addBusStop(code));
    ASSERT_TRUE(Bookmarks::instance().addBusService(
        {{"SVC_NUM", std::string(name)}, {"SVC_DIR", 1}, {"BS_CODE", code}}));
  }
  Bookmarks::resetForTesting();
}

TEST(BookmarksTwoProcesses, NoBookmarkEitherAddedIsLost) {
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(length, 0);
  self[length] = 0;
  for (int trial = 0; trial < 20; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    testing_support::TempDir storage;
    ::setenv("VELOMBAR_TEST_WRITER_DIR", storage.path().c_str(), 1);
    std::vector<std::unique_ptr<testing_support::ChildProcess>> writers;
    for (const char* name : {"A", "B"}) {
      ::setenv("VELOMBAR_TEST_WRITER_NAME", name, 1);
      writers.push_back(std::make_unique<testing_support::ChildProcess>(
          self, std::vector<std::string>{"--gtest_filter=BookmarksWriterProcess.*"}));
    }
    ::unsetenv("VELOMBAR_TEST_WRITER_DIR");
    ::unsetenv("VELOMBAR_TEST_WRITER_NAME");
    for (auto& writer : writers) EXPECT_EQ(writer->wait(), 0);

    auto store = platform::LocalStore::open(storage.path(), Bookmarks::STORE_NAME);
    const json stops = store.getObject("bus_stops").value_or(json());
    const json services = store.getObject("bus_services").value_or(json());
    ASSERT_TRUE(stops.is_array());
    EXPECT_EQ(stops.size(), 2u * kPerWriter);
    EXPECT_EQ(services.size(), 2u * kPerWriter);
    for (const char* name : {"A", "B"}) {
      for (int i = 0; i < kPerWriter; ++i) {
        const std::string code = stopCode(name, i);
        EXPECT_NE(std::find(stops.begin(), stops.end(), code), stops.end()) << code;
        EXPECT_TRUE(services.contains(std::string(name) + "_1_" + code)) << code;
      }
    }
  }
}

}  // namespace
