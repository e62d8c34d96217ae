#pragma once
// A C stdio stream that closes itself, and the text of the last system error about a path: the
// two pieces the file code of every layer shares.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace platform {

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// "what path: reason", reading errno now.
inline std::string describeErrno(const char* what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

}  // namespace platform
