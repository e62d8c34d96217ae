/*
 * The folder getters and the rail date return values fixed by macros when the tests are compiled,
 * without checking that the folders exist; TempDir alone touches the disk, making its folder on
 * construction and deleting it on destruction.
 */
#include "tests/support/paths.h"

#include <unistd.h>
#include <atomic>
#include <string>
#include <system_error>

namespace testing_support {

std::filesystem::path sourceDir() {
  return VELOMBAR_SOURCE_DIR;
}
std::filesystem::path buildDir() {
  return VELOMBAR_BUILD_DIR;
}
std::filesystem::path testDataDir() {
  return VELOMBAR_TEST_DATA_DIR;
}
std::filesystem::path sharedDataDir() {
  return VELOMBAR_SHARED_DATA_DIR;
}
std::filesystem::path installDir() {
  return VELOMBAR_INSTALL_DIR_FOR_TESTS;
}
std::filesystem::path networkDataDir() {
  return VELOMBAR_DATA_DIR_FOR_TESTS;
}
std::filesystem::path currentInstallDir() {
  return VELOMBAR_CURRENT_INSTALL_DIR;
}
std::filesystem::path currentDataDir() {
  return VELOMBAR_CURRENT_DATA_DIR;
}
const char* currentRailDate() {
  return VELOMBAR_CURRENT_RAIL_DATE;
}

TempDir::TempDir() {
  // Shared by every TempDir in the process and atomic, so two threads never draw the same number;
  // process 812 tries velombar-test-812-0, then velombar-test-812-1.
  static std::atomic<int> counter{0};
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto candidate =
        base / ("velombar-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    // True only when this call made the folder, so one left by an earlier process with the same id
    // is passed over, not reused.
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports a failed removal instead of throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

}  // namespace testing_support
