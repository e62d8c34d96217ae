/*
 * Checks that the lock is held for exactly the lifetime of its object, by trying to take the same
 * file lock through a second descriptor, first inside and then after its scope.
 */
#include "platform/device/store_lock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "tests/support/descriptors.h"
#include "tests/support/paths.h"

namespace {

TEST(StoreLock, HoldsTheLockFileBesideTheStoreSealedAndLetsGo) {
  testing_support::TempDir dir;
  const auto store = dir.path() / "bookmarks.store";
  const auto before = testing_support::openDescriptors();
  {
    platform::StoreLock lock(store);
    ASSERT_TRUE(lock.held());
    EXPECT_TRUE(std::filesystem::exists(platform::StoreLock::lockFileFor(store)));
    // No descriptor opened since the snapshot would be passed on to a program started meanwhile.
    EXPECT_EQ(testing_support::newInheritable(before), std::vector<std::string>{});
    // Another open file description of the lock file cannot take it meanwhile.
    const int other = ::open(platform::StoreLock::lockFileFor(store).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // flock belongs to the open file description, so it conflicts even within one process. LOCK_NB
    // makes it fail instead of waiting forever.
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
  }
  // Opened without O_CREAT: the lock file itself has to outlast the lock.
  const int other = ::open(platform::StoreLock::lockFileFor(store).c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << "let go with the object";
  ::close(other);
  EXPECT_EQ(testing_support::openDescriptors(), before);
}

TEST(StoreLock, WithoutAFileOrAFolderToWriteHoldsNothing) {
  EXPECT_FALSE(platform::StoreLock({}).held());
  EXPECT_FALSE(platform::StoreLock("/proc/no-such-folder/x.store").held());
}

}  // namespace
