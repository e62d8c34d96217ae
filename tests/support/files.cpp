/*
 * Reads whole files for tests through the platform's reader, turning a failed read into an empty
 * result, and lists the names in a folder.
 */
#include "tests/support/files.h"

#include <algorithm>

#include "platform/device/whole_file.h"

namespace testing_support {

namespace {

// The shipped database and the real datasets are some tens of megabytes.
constexpr std::size_t kMaxTestFileBytes = std::size_t{1} << 30;

}  // namespace

std::string readText(const std::filesystem::path& file) {
  auto text = platform::readFileText(file, kMaxTestFileBytes);
  return text ? std::move(*text) : std::string();
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& file) {
  auto bytes = platform::readFileBytes(file, kMaxTestFileBytes);
  return bytes ? std::move(*bytes) : std::vector<std::uint8_t>();
}

std::vector<std::string> fileNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // With an error code the iterator of a folder that cannot be opened equals the end, so the loop
  // does not run.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  // Directory order is unspecified.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testing_support
