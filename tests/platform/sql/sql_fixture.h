/*
 * Builds a database file from an SQL script and supplies a script with three bus stops.
 */
#pragma once
// Small real database files for the SQL tests.

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/sql/sqlite_db.h"

namespace sql_test {

// Creates `file` and runs `script` in it.
inline void createDatabase(const std::filesystem::path& file, const std::string& script) {
  try {
    // The database is a temporary, so it is closed when this statement ends and the test can open
    // the file afresh.
    platform::sqlite::Database::open(file, platform::sqlite::OpenMode::Create).exec(script);
  } catch (const platform::sqlite::Error& error) {
    throw std::runtime_error(std::string("fixture script failed: ") + error.what());
  }
}

// Tests rely on these exact rows: the leading zeros, the apostrophe, the NULLs and the count of
// three.
inline const char* kStopsScript = R"(
  CREATE TABLE BUS_STOPS (BS_CODE TEXT PRIMARY KEY, BS_ROAD TEXT, BS_NAME TEXT,
                          LATITUDE REAL, LONGITUDE REAL);
  INSERT INTO BUS_STOPS VALUES ('01012', 'Victoria St', 'Hotel Grand Pacific', 1.2968, 103.8525);
  INSERT INTO BUS_STOPS VALUES ('01013', 'Victoria St', 'St. Joseph''s Ch', 1.2977, 103.8532);
  INSERT INTO BUS_STOPS VALUES ('N1234', NULL, 'No position', NULL, NULL);
)";

}  // namespace sql_test
