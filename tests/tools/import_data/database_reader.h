#pragma once
// Reads a built database for the importer's tests, through the app's own SQL layer.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/sql/sql_database.h"

namespace import_test {

// The rows of one query; an error fails the calling test.
inline std::vector<nlohmann::json> query(const std::filesystem::path& file, const std::string& sql,
                                         const nlohmann::json& params = nullptr) {
  auto opened = platform::SqlDatabase::open(file);
  if (auto* error = std::get_if<platform::SqlError>(&opened)) {
    ADD_FAILURE() << file << ": " << error->message;
    return {};
  }
  auto outcome = std::get<platform::SqlDatabase>(opened).execute(sql, params);
  if (auto* error = std::get_if<platform::SqlError>(&outcome)) {
    ADD_FAILURE() << sql << ": " << error->message;
    return {};
  }
  return std::get<platform::SqlResult>(std::move(outcome)).rows;
}

// The plain database of the 2015-06-27 network the tests written at that date run on.
inline std::filesystem::path builtDatabase() {
  return testing_support::networkDataDir() / "20150627b.db";
}

}  // namespace import_test
