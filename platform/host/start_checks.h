#pragma once
// What must hold before the app builds its services, each checked at once so that a bad start
// ends with one line saying why instead of a blank window or a wait for a display that never
// comes. Each returns that line (without the program's name), or empty when all is well.

#include <filesystem>
#include <string>

namespace platform {

inline constexpr int kMinWindowSide = 160;
inline constexpr int kMaxWindowSide = 8192;

std::string checkWindowSize(int width, int height);
// A window needs a display server, or a video driver chosen in SDL_VIDEODRIVER.
std::string checkDisplay(bool headless);
// The folder must exist and be readable.
std::string checkInstallDir(const std::filesystem::path& dir);
// The folder is created when missing, and must then be a folder the app can write.
std::string checkStorageDir(const std::filesystem::path& dir);

// Not a reason to stop: the line that says the build shipped an empty database (it was built
// without the transport data), or empty.
std::string noDataNotice(const std::filesystem::path& installDir);

}  // namespace platform
