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
// The install directory of the 2015-06-27 network the tests written at that date run on:
// its shipped database and rail resources, everything else the build's own.
std::filesystem::path installDir();
// The folder of that network's plain database, import report and map preview.
std::filesystem::path networkDataDir();
// The build's own install directory and data folder: the network of the release
// (currentRailDate(), YYYY-MM-DD).
std::filesystem::path currentInstallDir();
std::filesystem::path currentDataDir();
const char* currentRailDate();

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
