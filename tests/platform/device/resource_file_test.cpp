#include "platform/device/resource_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/paths.h"

namespace {

namespace fs = std::filesystem;

TEST(ResourceFile, ReadsAWholeFileWithinTheCap) {
  testing_support::TempDir dir;
  std::ofstream(dir.path() / "r") << "abc";
  auto read = platform::readResource(dir.path() / "r", 3);
  ASSERT_TRUE(read) << read.error;
  EXPECT_EQ(read.bytes, (std::vector<std::uint8_t>{'a', 'b', 'c'}));
}

// Each is an error value, never an exception or a read of the whole thing.
TEST(ResourceFile, FoldersMissingAndOversizedFilesAreErrors) {
  testing_support::TempDir dir;
  fs::create_directories(dir.path() / "folder");
  // 300 MB that take no room: were it read, the test would see the memory.
  { std::ofstream(dir.path() / "huge"); }
  fs::resize_file(dir.path() / "huge", 300u << 20);
  std::ofstream(dir.path() / "four") << "abcd";
  for (const char* name : {"folder", "missing", "huge", "four"}) {
    auto read = platform::readResource(dir.path() / name, 3);
    EXPECT_FALSE(read) << name;
    EXPECT_TRUE(read.bytes.empty()) << name;
    EXPECT_FALSE(read.error.empty()) << name;
  }
}

}  // namespace
