#include "platform/device/whole_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/paths.h"

namespace {

namespace fs = std::filesystem;

TEST(WholeFile, ReadsAWholeFileWithinTheCap) {
  testing_support::TempDir dir;
  std::ofstream(dir.path() / "r", std::ios::binary) << std::string("a\0c", 3);
  auto read = platform::readFileBytes(dir.path() / "r", 3);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, (std::vector<std::uint8_t>{'a', 0, 'c'}));
  EXPECT_TRUE(read.error().empty());
  auto text = platform::readFileText(dir.path() / "r", 3);
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(*text, std::string("a\0c", 3)) << "text is the bytes as they are";
}

TEST(WholeFile, ReadsAnEmptyFile) {
  testing_support::TempDir dir;
  { std::ofstream(dir.path() / "empty"); }
  auto text = platform::readFileText(dir.path() / "empty", 0);
  ASSERT_TRUE(text) << text.error();
  EXPECT_TRUE(text->empty());
}

// Each is an error value naming the file, never an exception or a read of the whole thing.
TEST(WholeFile, FoldersMissingAndOversizedFilesAreErrors) {
  testing_support::TempDir dir;
  fs::create_directories(dir.path() / "folder");
  // 300 MB that take no room: were it read, the test would see the memory.
  { std::ofstream(dir.path() / "huge"); }
  fs::resize_file(dir.path() / "huge", 300u << 20);
  std::ofstream(dir.path() / "four") << "abcd";
  for (const char* name : {"folder", "missing", "huge", "four"}) {
    auto read = platform::readFileBytes(dir.path() / name, 3);
    EXPECT_FALSE(read) << name;
    EXPECT_NE(read.error().find(name), std::string::npos) << read.error();
    auto text = platform::readFileText(dir.path() / name, 3);
    EXPECT_FALSE(text) << name;
    EXPECT_EQ(text.error(), read.error());
  }
}

}  // namespace
