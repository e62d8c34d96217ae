#pragma once
// Where tests find the project's folders and the data they run against.

#include <filesystem>

namespace testing_support {

std::filesystem::path sourceDir();
std::filesystem::path buildDir();
// Fixture files of the tests themselves (tests/data).
std::filesystem::path testDataDir();
// The real transport data beside the project (../shared/data).
std::filesystem::path sharedDataDir();
// The install directory the build fills (assets, shipped database, resources).
std::filesystem::path installDir();

// A fresh empty folder under the system's temporary folder, removed when the object dies.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

}  // namespace testing_support
