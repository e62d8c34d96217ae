/*
 * Builds default data paths from a file name, passing platform::besideExecutable both the
 * installed location and the build tree's "../data/" one, so both layouts share one helper.
 */
#include "sim/default_paths.h"

#include <string>

#include "platform/device/install_location.h"

namespace sim {

namespace {

std::filesystem::path buildFile(const std::string& name) {
  return platform::besideExecutable(
      std::filesystem::path(VELOMBAR_INSTALLED_DATA_FROM_BIN) / "sim" / name, "../data/" + name);
}

}  // namespace

std::filesystem::path defaultDatabase() {
  return buildFile(VELOMBAR_SIM_DB_FILE);
}

std::filesystem::path defaultNowcastAreas() {
  return buildFile("nowcast_areas.xml");
}

}  // namespace sim
