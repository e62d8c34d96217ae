#include "platform/device/atomic_file.h"
#include "platform/device/c_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace platform {

namespace {

// The one test hook of the storage layer (see SaveFaultScope).
std::atomic<SaveFault> gSaveFault{SaveFault::kNone};

// Makes a finished rename durable; a failure here does not undo the save, so it is ignored.
void syncFolderOf(const std::filesystem::path& file) {
  auto folder = file.parent_path();
  // A bare file name has an empty parent path, which open() would reject; it means the working
  // directory.
  if (folder.empty()) folder = ".";
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

FileStatus FileStatus::failure(std::string message) {
  FileStatus status;
  // An empty error reads as success, so a failure without a message gets a general one.
  status.error = message.empty() ? std::string("file operation failed") : std::move(message);
  return status;
}

std::filesystem::path temporaryPathFor(const std::filesystem::path& target) {
  // The process id keeps two processes saving into one folder off each other's file.
  auto name = target.filename().string() + ".tmp-" + std::to_string(::getpid());
  // Staying in the target's folder keeps both names on one file system, which rename() needs.
  return target.parent_path() / name;
}

// Also removes a file carrying this process's own id, which an earlier process with the same id
// may have left. Call it only while this process has no save of target under way.
void removeStaleTemporaries(const std::filesystem::path& target) {
  const std::string prefix = target.filename().string() + ".tmp-";
  std::error_code ec;
  for (std::filesystem::directory_iterator it(target.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The size test also drops a name that ends right after the prefix, so std::stol below gets at
    // least one digit.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    // Nine digits at most, 999999999, fit a 32-bit process id, so neither std::stol nor the cast
    // can overflow.
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    const auto pid = static_cast<pid_t>(std::stol(digits));
    // Another live process may be writing it; only the remnants of dead ones go.
    if (pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH)) {
      std::error_code ignored;
      std::filesystem::remove(it->path(), ignored);
    }
  }
}

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target, Durability durability)
    : target_(std::move(target)), temporary_(temporaryPathFor(target_)), durability_(durability) {
  if (target_.filename().empty()) {
    fail("no file name in " + target_.string());
    return;
  }
  fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd_ < 0) fail(describeErrno("cannot create", temporary_));
}

AtomicFileWriter::~AtomicFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  // After a commit the temporary name is gone; in the other cases, a failed rename included, the
  // file is removed here.
  if (!committed_ && !leaveTemporary_) {
    std::error_code ec;
    std::filesystem::remove(temporary_, ec);
  }
}

void AtomicFileWriter::fail(std::string message) {
  // The first error is the cause; later ones are often its consequences and must not replace it.
  if (error_.empty()) error_ = std::move(message);
}

bool AtomicFileWriter::append(std::span<const std::uint8_t> bytes) {
  if (!error_.empty() || committed_) return false;
  const std::uint8_t* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // write() may take fewer bytes than asked, so the loop goes on from where it stopped; a signal
    // that interrupts it is no failure.
    ssize_t n = ::write(fd_, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(describeErrno("cannot write", temporary_));
      return false;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

FileStatus AtomicFileWriter::commit() {
  if (committed_) return FileStatus::failure("already committed: " + target_.string());
  if (error_.empty() && durability_ == Durability::kSynced && ::fsync(fd_) != 0)
    fail(describeErrno("cannot sync", temporary_));
  if (fd_ >= 0) {
    if (::close(fd_) != 0) fail(describeErrno("cannot close", temporary_));
    fd_ = -1;
  }
  if (!error_.empty()) return FileStatus::failure(error_);

  switch (gSaveFault.load()) {
    case SaveFault::kFailBeforeRename:
      return FileStatus::failure("injected failure before renaming " + temporary_.string());
    case SaveFault::kCrashBeforeRename:
      leaveTemporary_ = true;
      return FileStatus::failure("injected crash before renaming " + temporary_.string());
    case SaveFault::kNone:
      break;
  }

  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    return FileStatus::failure(describeErrno("cannot rename into place", target_));
  }
  committed_ = true;
  if (durability_ == Durability::kSynced) syncFolderOf(target_);
  return FileStatus::success();
}

FileStatus writeFileAtomically(const std::filesystem::path& target,
                               std::span<const std::uint8_t> bytes, Durability durability) {
  AtomicFileWriter writer(target, durability);
  writer.append(bytes);
  return writer.commit();
}

FileStatus writeTextAtomically(const std::filesystem::path& target, std::string_view text,
                               Durability durability) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  return writeFileAtomically(target, std::span<const std::uint8_t>(bytes, text.size()), durability);
}

SaveFaultScope::SaveFaultScope(SaveFault fault) : previous_(gSaveFault.exchange(fault)) {}

SaveFaultScope::~SaveFaultScope() {
  // Puts back what the constructor found, so nested scopes must end in the reverse order of their
  // start.
  gSaveFault.store(previous_);
}

}  // namespace platform
