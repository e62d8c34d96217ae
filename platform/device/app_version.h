#pragma once
// The app's declared version, as the build states it (the project version in CMake).

#include <string_view>

namespace platform {

std::string_view appVersion();

}  // namespace platform
