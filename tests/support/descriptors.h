#pragma once
// The process's open descriptors, for the tests that check every descriptor we open is
// closed on exec (so that a program we start holds none of them).

#include <fcntl.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

inline std::set<int> openDescriptors() {
  std::set<int> fds;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    try {
      fds.insert(std::stoi(entry.path().filename().string()));
    } catch (const std::exception&) {
    }
  }
  return fds;
}

// Descriptors open now and not in `before` that would survive an exec, each with what it is.
inline std::vector<std::string> newInheritable(const std::set<int>& before) {
  std::vector<std::string> found;
  for (int fd : openDescriptors()) {
    if (before.count(fd) > 0) continue;
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags < 0 || (flags & FD_CLOEXEC) != 0) continue;  // gone since, or sealed
    std::error_code ec;
    const auto target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    found.push_back(std::to_string(fd) + " -> " + target.string());
  }
  return found;
}

}  // namespace testing_support
