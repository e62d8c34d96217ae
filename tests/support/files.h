#pragma once
// Whole files as tests read them: through the platform's one reader, with a cap far above any
// file a test looks at. A file that cannot be read gives an empty text (the test's own checks
// on the contents then fail).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

std::string readText(const std::filesystem::path& file);
std::vector<std::uint8_t> readBytes(const std::filesystem::path& file);
// The names of what a folder holds, sorted; empty when it cannot be listed.
std::vector<std::string> fileNames(const std::filesystem::path& folder);

}  // namespace testing_support
