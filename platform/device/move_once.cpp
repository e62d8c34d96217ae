#include "platform/device/move_once.h"

#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace platform {

namespace {

std::string describe(const char* what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// Gives `to` the contents of `from` without ever replacing a `to` that exists.
FileStatus linkInto(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::link(from.c_str(), to.c_str()) == 0 || errno == EEXIST) return FileStatus::success();
  if (errno != EXDEV && errno != EPERM && errno != EMLINK)
    return FileStatus::failure(describe("cannot move into", to));
  // Another file system (or one without hard links): a whole copy beside the target first,
  // then linked into place, so that `to` never holds a part.
  const std::filesystem::path copy = temporaryPathFor(to);
  std::error_code ec;
  std::filesystem::copy_file(from, copy, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    std::filesystem::remove(copy, ec);
    return FileStatus::failure("cannot copy " + from.string() + " to " + copy.string());
  }
  const bool linked = ::link(copy.c_str(), to.c_str()) == 0 || errno == EEXIST;
  FileStatus status =
      linked ? FileStatus::success() : FileStatus::failure(describe("cannot move into", to));
  ::unlink(copy.c_str());
  return status;
}

}  // namespace

FileStatus moveFileOnce(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(from, ec)) return FileStatus::success();
  if (std::filesystem::exists(to, ec)) return FileStatus::success();
  if (FileStatus linked = linkInto(from, to); !linked) {
    // Another process may have moved it in between, and removed the old name.
    if (std::filesystem::exists(to, ec)) return FileStatus::success();
    return linked;
  }
  // `to` holds the contents now (this process's link or another's): the old name can go.
  if (::unlink(from.c_str()) != 0 && errno != ENOENT)
    return FileStatus::failure(describe("cannot remove", from));
  return FileStatus::success();
}

}  // namespace platform
