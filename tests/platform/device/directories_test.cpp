/*
 * Runs the folder and file layer against real temporary directories: creating storage, choosing
 * its default place, and writing, reading, copying and deleting files. Failures are checked as
 * returned statuses whose text names the file. Background deletes hand their completions to a main
 * queue, and the test thread has to drain that queue before it can see a result. The
 * default-folder test changes the process environment, which a guard restores after each case.
 */
#include "platform/device/directories.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/main_queue.h"
#include "platform/runtime/runtime.h"
#include "tests/support/paths.h"

namespace {

using platform::Directories;
using platform::FileStatus;

std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

// Sets or clears environment variables for one test and puts them back afterwards.
class EnvGuard {
public:
  // A null value unsets the variable, which is a different case from setting it to an empty text.
  // The old value has to be recorded before the change.
  void set(const char* name, const char* value) {
    remember(name);
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvGuard() {
    // Undone in reverse, because a name set twice has two entries: the later one holds the value
    // from the first set, and the earlier one, restored last, holds the original.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }

private:
  void remember(const char* name) {
    // The pointer refers to the environment itself and may not outlive the next setenv, so the
    // text is copied at once. nullopt records that the variable was unset.
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Waits (generously) for one completion and runs it on this thread, as the frame loop would.
std::size_t drainOne(platform::MainQueue& queue) {
  // A result of 0 tells the caller that nothing arrived in time.
  if (!queue.waitFor(std::chrono::seconds(20))) return 0;
  return queue.drain();
}

TEST(Directories, CreatesTheStorageFolder) {
  testing_support::TempDir temp;
  // None of the three nested folders exists yet, so the constructor has to make the parents as
  // well.
  Directories dirs(temp.path() / "install", temp.path() / "a" / "b" / "storage");
  EXPECT_TRUE(std::filesystem::is_directory(dirs.storageDir()));
  EXPECT_TRUE(dirs.storageError().empty());
  EXPECT_EQ(dirs.installDir(), temp.path() / "install");
  EXPECT_FALSE(std::filesystem::exists(dirs.installDir())) << "the install folder is not ours";
}

TEST(Directories, ReportsAStorageFolderThatCannotBeMade) {
  testing_support::TempDir temp;
  // A regular file stands where a parent folder would be needed, so the storage folder cannot be
  // created whatever the user's permissions.
  std::filesystem::path blocker = temp.path() / "file";
  Directories(temp.path(), temp.path()).writeFile(blocker, bytesOf("x"));
  Directories dirs(temp.path(), blocker / "storage");
  EXPECT_FALSE(dirs.storageError().empty());
}

TEST(Directories, DefaultStorageFollowsTheDataHome) {
  struct Case {
    const char* dataHome;
    const char* home;
    std::filesystem::path expected;
  };
  // An absolute data home wins. An unset, empty or relative one falls back to the home folder, and
  // with neither variable the result is a relative path.
  const Case cases[] = {
      {"/data/home", "/home/rider", "/data/home/velombar"},
      {nullptr, "/home/rider", "/home/rider/.local/share/velombar"},
      {"", "/home/rider", "/home/rider/.local/share/velombar"},
      {"relative/dir", "/home/rider", "/home/rider/.local/share/velombar"},
      {nullptr, nullptr, "velombar-data"},
  };
  for (const auto& c : cases) {
    // Declared inside the loop, so one case's variables are restored before the next case sets its
    // own.
    EnvGuard env;
    env.set("XDG_DATA_HOME", c.dataHome);
    env.set("HOME", c.home);
    EXPECT_EQ(Directories::defaultStorageDir(), c.expected)
        << (c.dataHome ? c.dataHome : "(unset)") << " / " << (c.home ? c.home : "(unset)");
  }
}

TEST(Directories, WritesReadsAndReplacesFiles) {
  testing_support::TempDir temp;
  Directories dirs(temp.path() / "install", temp.path() / "storage");
  auto file = dirs.storageDir() / "data.bin";
  EXPECT_FALSE(dirs.exists(file));

  std::vector<std::uint8_t> binary = {0, 1, 0xfe, 0, 0xff};
  ASSERT_TRUE(dirs.writeFile(file, binary));
  EXPECT_TRUE(dirs.exists(file));
  EXPECT_EQ(*dirs.readFile(file), binary);

  // Seven bytes replace five, then none replace seven, so a write that left a tail of the old
  // contents would show.
  ASSERT_TRUE(dirs.writeFile(file, bytesOf("shorter")));
  EXPECT_EQ(*dirs.readFile(file), bytesOf("shorter"));
  ASSERT_TRUE(dirs.writeFile(file, {}));
  // An empty file is a successful read of no bytes, so success and contents are checked
  // separately.
  auto empty = dirs.readFile(file);
  EXPECT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(std::filesystem::exists(platform::temporaryPathFor(file)));
}

TEST(Directories, ReadingWhatIsNotAFileFailsWithItsName) {
  testing_support::TempDir temp;
  Directories dirs(temp.path(), temp.path() / "storage");
  auto missing = dirs.readFile(dirs.storageDir() / "missing.db");
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("missing.db"), std::string::npos) << missing.error();
  EXPECT_FALSE(dirs.readFile(dirs.storageDir()).ok()) << "a folder is no file";
  EXPECT_FALSE(dirs.exists(dirs.storageDir()));
}

TEST(Directories, CopiesAndLeavesTheTargetAloneWhenTheCopyFails) {
  testing_support::TempDir temp;
  Directories dirs(temp.path() / "install", temp.path() / "storage");
  // The Directories constructor leaves the install folder alone, so the test makes it before
  // writing there.
  std::filesystem::create_directories(dirs.installDir());
  std::vector<std::uint8_t> shipped(200000);
  // The values repeat after 251 bytes, which does not line up with power-of-two blocks, so a block
  // copied to the wrong place changes the contents.
  for (std::size_t i = 0; i < shipped.size(); ++i) shipped[i] = static_cast<std::uint8_t>(i % 251);
  ASSERT_TRUE(dirs.writeFile(dirs.installDir() / "shipped.db", shipped));

  auto target = dirs.storageDir() / "shipped.db";
  ASSERT_TRUE(dirs.copyFile(dirs.installDir() / "shipped.db", target));
  EXPECT_EQ(*dirs.readFile(target), shipped);

  ASSERT_TRUE(dirs.writeFile(target, bytesOf("user copy")));
  FileStatus missing = dirs.copyFile(dirs.installDir() / "absent.db", target);
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.find("absent.db"), std::string::npos) << missing.error;
  EXPECT_EQ(*dirs.readFile(target), bytesOf("user copy"));

  {
    // The target may change only through the final rename, so a copy stopped just before it has to
    // leave the user's bytes in place.
    platform::SaveFaultScope crash(platform::SaveFault::kCrashBeforeRename);
    EXPECT_FALSE(dirs.copyFile(dirs.installDir() / "shipped.db", target));
  }
  EXPECT_EQ(*dirs.readFile(target), bytesOf("user copy")) << "a copy cut short is invisible";

  // The folders above this target do not exist, and copyFile must report that as a failure.
  EXPECT_FALSE(
      dirs.copyFile(dirs.installDir() / "shipped.db", temp.path() / "no" / "such" / "dir"));
}

TEST(Directories, DeletesInTheBackgroundAndReportsOnTheMainQueue) {
  testing_support::TempDir temp;
  platform::MainQueue queue;
  Directories dirs(temp.path(), temp.path() / "storage");
  auto doomed = dirs.storageDir() / "20150514.db";
  ASSERT_TRUE(dirs.writeFile(doomed, bytesOf("old release")));

  // The completions run inside drain() on this thread, so they can append here without a lock.
  std::vector<std::pair<std::string, bool>> done;
  dirs.deleteAsync(doomed, queue, [&](FileStatus s) { done.emplace_back("existing", s.ok()); });
  // Deleting a file that is already absent counts as success.
  dirs.deleteAsync(dirs.storageDir() / "20150627.db", queue,
                   [&](FileStatus s) { done.emplace_back("missing", s.ok()); });
  EXPECT_TRUE(done.empty()) << "completions only run when the main thread drains the queue";

  std::size_t ran = 0;
  // One drain may run one completion or both, depending on how far the background work has got, so
  // completions are counted and not drains.
  while (ran < 2) {
    std::size_t n = drainOne(queue);
    ASSERT_GT(n, 0u) << "no completion arrived";
    ran += n;
  }
  EXPECT_EQ(done,
            (std::vector<std::pair<std::string, bool>>{{"existing", true}, {"missing", true}}));
  EXPECT_FALSE(std::filesystem::exists(doomed));
}

TEST(Directories, ReportsADeleteThatFails) {
  testing_support::TempDir temp;
  platform::MainQueue queue;
  Directories dirs(temp.path(), temp.path() / "storage");
  auto folder = dirs.storageDir() / "full";
  // The folder has contents, and a delete must fail on it and not remove the tree.
  std::filesystem::create_directories(folder / "inside");
  // Stays empty until the completion runs, which keeps a delete that never reported apart from one
  // that reported failure.
  std::optional<FileStatus> status;
  dirs.deleteAsync(folder, queue, [&](FileStatus s) { status = std::move(s); });
  ASSERT_EQ(drainOne(queue), 1u);
  ASSERT_TRUE(status);
  EXPECT_FALSE(status->ok());
  EXPECT_TRUE(std::filesystem::exists(folder / "inside"));
}

TEST(Directories, DeletesWithTheRuntimeQueueAndWithoutARuntime) {
  testing_support::TempDir temp;
  platform::MainQueue queue;
  auto first = temp.path() / "storage" / "one";
  auto second = temp.path() / "storage" / "two";
  {
    Directories dirs(temp.path(), temp.path() / "storage");
    ASSERT_TRUE(dirs.writeFile(first, bytesOf("1")));
    ASSERT_TRUE(dirs.writeFile(second, bytesOf("2")));
    platform::Services services;
    services.queue = &queue;
    services.directories = &dirs;
    bool reported = false;
    {
      // The scope closes while the delete may still be running, and the completion must still
      // arrive in the queue that the services named.
      platform::RuntimeScope scope(services);
      platform::Runtime::directories().deleteAsync(first, [&](FileStatus s) { reported = s.ok(); });
    }
    ASSERT_EQ(drainOne(queue), 1u);
    EXPECT_TRUE(reported);
    dirs.deleteAsync(second);  // no runtime: nothing to report to
  }                            // the destructor waits for the delete
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_FALSE(std::filesystem::exists(second));
  // The delete made without a runtime must have left no completion behind.
  EXPECT_TRUE(queue.empty());
}

}  // namespace
