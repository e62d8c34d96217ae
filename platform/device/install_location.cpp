/*
 * Locates data by the position of the running binary: it reads the link, joins two relative
 * candidates to the binary's folder and probes them on disk, installed first. Nothing is cached,
 * so each call looks again.
 */
#include "platform/device/install_location.h"

#include <system_error>

#ifndef VELOMBAR_INSTALLED_DATA_FROM_BIN
#define VELOMBAR_INSTALLED_DATA_FROM_BIN "../share/velombar"
#endif

namespace platform {

std::filesystem::path executableDir() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  return exe.parent_path();
}

std::filesystem::path besideExecutable(const std::filesystem::path& installed,
                                       const std::filesystem::path& built) {
  const std::filesystem::path bin = executableDir();
  if (bin.empty()) return installed;
  std::error_code ec;
  // Normalising is textual: /opt/x/bin joined with ../share/velombar becomes
  // /opt/x/share/velombar, which also reads better in a message.
  std::filesystem::path installedPath = (bin / installed).lexically_normal();
  if (std::filesystem::exists(installedPath, ec)) return installedPath;
  std::filesystem::path builtPath = (bin / built).lexically_normal();
  if (std::filesystem::exists(builtPath, ec)) return builtPath;
  return installedPath;
}

std::filesystem::path defaultInstallDir() {
  return besideExecutable(VELOMBAR_INSTALLED_DATA_FROM_BIN, "../app");
}

}  // namespace platform
