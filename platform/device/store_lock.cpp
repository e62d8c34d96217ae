/*
 * Opens the lock file and blocks in flock until the lock is exclusive; fd_ is -1 whenever no lock
 * is held.
 */
#include "platform/device/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

std::filesystem::path StoreLock::lockFileFor(const std::filesystem::path& file) {
  std::filesystem::path lock = file;
  lock += ".lock";
  return lock;
}

StoreLock::StoreLock(const std::filesystem::path& file) {
  if (file.empty()) return;
  const auto lock = lockFileFor(file);
  fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return;
  int rc;
  // A signal can interrupt the wait; EINTR retries, any other error gives up.
  do {
    rc = ::flock(fd_, LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

StoreLock::~StoreLock() {
  // Closing the descriptor lets go of the lock.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
