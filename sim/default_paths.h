#pragma once
// Where the simulator finds the build's plain database and the nowcast's forecast areas when
// the command line names none: beside its executable, installed (share/velombar/sim/) or in
// the build tree (data/).

#include <filesystem>

namespace sim {

std::filesystem::path defaultDatabase();
std::filesystem::path defaultNowcastAreas();

}  // namespace sim
