#pragma once
// Small databases of the app's schema (tools/import-data/schema.sql) for the tests of the
// database copy: a release stamp of choice, and rows enough to fill pages beyond the first.

#include <cstdint>
#include <filesystem>
#include <string>

namespace testing_support {

// Writes a database of the app's schema at file, stamped with `release` (its user version),
// holding `stops` made-up bus stops and then whatever `extraSql` adds.
void writeAppDatabase(const std::filesystem::path& file, std::uint32_t release, int stops = 2,
                      const std::string& extraSql = {});

}  // namespace testing_support
