#pragma once
// Small real database files for the SQL tests.

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace sql_test {

// Creates `file` and runs `script` in it.
inline void createDatabase(const std::filesystem::path& file, const std::string& script) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot create");
  char* message = nullptr;
  int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message);
  std::string what = message != nullptr ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error("fixture script failed: " + what);
}

inline const char* kStopsScript = R"(
  CREATE TABLE BUS_STOPS (BS_CODE TEXT PRIMARY KEY, BS_ROAD TEXT, BS_NAME TEXT,
                          LATITUDE REAL, LONGITUDE REAL);
  INSERT INTO BUS_STOPS VALUES ('01012', 'Victoria St', 'Hotel Grand Pacific', 1.2968, 103.8525);
  INSERT INTO BUS_STOPS VALUES ('01013', 'Victoria St', 'St. Joseph''s Ch', 1.2977, 103.8532);
  INSERT INTO BUS_STOPS VALUES ('N1234', NULL, 'No position', NULL, NULL);
)";

}  // namespace sql_test
