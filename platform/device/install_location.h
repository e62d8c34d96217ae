#pragma once
// Where the app finds what the build produced when no --install-dir is given: beside its own
// executable, so that an installed tree (bin/velombar, share/velombar/) and a build tree
// (src/velombar, app/) both work wherever they were put.

#include <filesystem>

namespace platform {

// The folder of the running executable (/proc/self/exe), or empty when it cannot be read.
std::filesystem::path executableDir();

// The first of the installed folder (BINDIR/../share/velombar) and the build's app folder
// (../app) that exists beside the executable; the installed one when neither does, so that
// the message about it names where an install puts it.
std::filesystem::path defaultInstallDir();

// The same search for a file of the build, e.g. the simulator's database: the installed
// location `installed` and the build's `built`, both relative to the executable's folder.
std::filesystem::path besideExecutable(const std::filesystem::path& installed,
                                       const std::filesystem::path& built);

}  // namespace platform
