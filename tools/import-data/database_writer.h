#pragma once
// Writes the tables into a new SQLite file and makes the zlib-compressed shipped copy. Both
// are built under a temporary name beside the target and renamed into place at the end, so a
// failed run leaves no half-written file behind.

#include <filesystem>
#include <optional>

#include "tools/import-data/import_error.h"
#include "tools/import-data/tables.h"

namespace import_data {

std::optional<ImportError> writeDatabase(const std::filesystem::path& target, const Tables& tables);

// Compresses `plain` as one zlib stream (RFC 1950) into `shipped`, once it passes the
// engine's quick check.
std::optional<ImportError> writeCompressedCopy(const std::filesystem::path& plain,
                                               const std::filesystem::path& shipped);

}  // namespace import_data
