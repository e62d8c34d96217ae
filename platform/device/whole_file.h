#pragma once
// The one way a whole file is read, by the app, its tools, the simulator and the tests: with
// a size cap and an error value instead of an exception. A folder, a missing file, an
// unreadable one or one larger than the cap gives an error (naming the file) and no bytes.
// Each caller chooses a cap far above the largest file it expects, so a wrong path (a
// device, a huge file) fails instead of filling the memory.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/device/expected.h"

namespace platform {

using FileBytes = Expected<std::vector<std::uint8_t>>;

FileBytes readFileBytes(const std::filesystem::path& file, std::size_t maxBytes);
// The same bytes as text (no decoding, no line-end conversion).
Expected<std::string> readFileText(const std::filesystem::path& file, std::size_t maxBytes);

}  // namespace platform
