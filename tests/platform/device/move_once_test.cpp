/*
 * Checks a file move that several processes may attempt at once, each test in its own temporary
 * folder. The outcome is judged by the return value and by what is then on disk under both names.
 * The last test forks real processes, since the race it provokes is between processes and not
 * threads.
 */
#include "platform/device/move_once.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/paths.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

TEST(MoveFileOnce, MovesTheContentsAndRemovesTheOldName) {
  testing_support::TempDir dir;
  fs::create_directories(dir.path() / "new");
  write(dir.path() / "app.store", "settings");
  ASSERT_TRUE(platform::moveFileOnce(dir.path() / "app.store", dir.path() / "new" / "app.store"));
  EXPECT_EQ(testing_support::readText(dir.path() / "new" / "app.store"), "settings");
  EXPECT_FALSE(fs::exists(dir.path() / "app.store"));
}

TEST(MoveFileOnce, AFileInItsNewHomeIsNeverWrittenOver) {
  testing_support::TempDir dir;
  write(dir.path() / "old", "earlier release");
  write(dir.path() / "new", "this release");
  ASSERT_TRUE(platform::moveFileOnce(dir.path() / "old", dir.path() / "new"));
  EXPECT_EQ(testing_support::readText(dir.path() / "new"), "this release");
  EXPECT_EQ(testing_support::readText(dir.path() / "old"), "earlier release") << "nothing lost";
  // Nothing to move counts as success, and no empty file appears under the new name.
  EXPECT_TRUE(platform::moveFileOnce(dir.path() / "missing", dir.path() / "other"));
  EXPECT_FALSE(fs::exists(dir.path() / "other"));
}

// Processes that start at once all move the same file: one wins, none loses it.
TEST(MoveFileOnce, ProcessesStartingAtOnceLoseNothing) {
  for (int trial = 0; trial < 10; ++trial) {
    testing_support::TempDir dir;
    const fs::path from = dir.path() / "app.store", to = dir.path() / "config" / "app.store";
    fs::create_directories(to.parent_path());
    // Each trial has its own letter, 'a' for trial 0 up to 'j' for trial 9, and 64 KiB of it, so a
    // short or mixed result would differ.
    const std::string contents(64 * 1024, static_cast<char>('a' + trial));
    write(from, contents);
    // The pipe is a starting gate: read returns 0 only once every write end is closed. Each child
    // therefore closes its inherited copy, and the parent closes its own after the last fork.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 4; ++i) {
      pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      // The child leaves through _exit, so it runs no destructors or exit handlers copied from the
      // parent and never goes on to later tests.
      if (pid == 0) {
        ::close(go[1]);
        char c;
        if (::read(go[0], &c, 1) < 0) ::_exit(3);  // all start together, at the close below
        ::_exit(platform::moveFileOnce(from, to) ? 0 : 1);
      }
      children.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    for (pid_t pid : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "trial " << trial;
    }
    EXPECT_EQ(testing_support::readText(to), contents) << "trial " << trial;
    EXPECT_FALSE(fs::exists(from)) << "trial " << trial;
  }
}

}  // namespace
