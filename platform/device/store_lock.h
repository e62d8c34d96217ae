#pragma once
// One writer at a time for a file that several processes change by reading it, changing it
// and saving it whole: an advisory lock (flock) held for as long as the object lives. The
// lock is taken on "<file>.lock" beside the file, since a save renames a new file over the
// old one and a lock on the old one would guard nothing. Every process that changes the file
// takes the lock first, rereads it under the lock and saves before letting go, so that no
// change of another process is written over.

#include <filesystem>

namespace platform {

class StoreLock {
public:
  // Waits for the lock of file. Without a file, or when the lock file cannot be made (a
  // read-only folder), holds nothing: the save that follows fails or stands alone.
  explicit StoreLock(const std::filesystem::path& file);
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  bool held() const { return fd_ >= 0; }
  static std::filesystem::path lockFileFor(const std::filesystem::path& file);

private:
  int fd_ = -1;
};

}  // namespace platform
