/*
 * Tests the conditions for starting and words the failures for the user. The checks are
 * independent of one another and share no state; they look at the arguments, the environment or
 * the file system and return a message, or an empty string to go on. Only the storage check
 * changes anything, as it may create folders.
 */
#include "platform/host/start_checks.h"

#include <unistd.h>
#include <cstdlib>
#include <system_error>

namespace platform {

namespace {

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to nothing counts as unset.
  return value != nullptr && value[0] != '\0';
}

}  // namespace

std::string checkWindowSize(int width, int height) {
  // Both limits are allowed: 160 and 8192 pass, 159 and 8193 do not.
  auto fits = [](int side) { return side >= kMinWindowSide && side <= kMaxWindowSide; };
  if (fits(width) && fits(height)) return {};
  return "--window " + std::to_string(width) + "x" + std::to_string(height) +
         ": each side must be from " + std::to_string(kMinWindowSide) + " to " +
         std::to_string(kMaxWindowSide) + " pixels";
}

std::string checkDisplay(bool headless) {
  if (headless || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("SDL_VIDEODRIVER"))
    return {};
  return "no display (DISPLAY and WAYLAND_DISPLAY are unset): start with --headless to draw "
         "offscreen";
}

std::string checkInstallDir(const std::filesystem::path& dir) {
  std::error_code ec;
  // With an error code the call returns false instead of throwing, so a path that cannot be
  // examined is also reported as missing.
  if (!std::filesystem::is_directory(dir, ec))
    return "no install folder at " + dir.string() +
           " (the build's app folder or PREFIX/share/velombar; see --install-dir)";
  // A folder needs read permission to be listed and execute permission to reach the files in it.
  if (::access(dir.c_str(), R_OK | X_OK) != 0)
    return "cannot read the install folder " + dir.string();
  return {};
}

std::string checkStorageDir(const std::filesystem::path& dir) {
  std::error_code ec;
  if (std::filesystem::exists(dir, ec) && !std::filesystem::is_directory(dir, ec))
    return "the data folder " + dir.string() + " is not a folder";
  std::filesystem::create_directories(dir, ec);
  // The error code decides, not the return value, which is also false when the folder already
  // exists.
  if (ec) return "cannot create the data folder " + dir.string() + ": " + ec.message();
  if (!std::filesystem::is_directory(dir, ec))
    return "the data folder " + dir.string() + " is not a folder";
  if (::access(dir.c_str(), R_OK | W_OK | X_OK) != 0)
    return "cannot write in the data folder " + dir.string();
  return {};
}

std::string noDataNotice(const std::filesystem::path& installDir) {
  std::error_code ec;
  // The marker file alone decides; if looking for it fails, no notice is given.
  if (!std::filesystem::exists(installDir / "NO_TRANSPORT_DATA", ec)) return {};
  return "this build has no transport data: it finds no stops, services or stations (the "
         "README says where the data comes from)";
}

}  // namespace platform
