#pragma once
// What one SQL statement gives back: its rows, or an error with a readable message.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

struct SqlError {
  int code = 0;  // the engine's result code (1 for a generic error)
  std::string message;

  // The engine's codes for a file that cannot be opened and for a damaged one.
  static constexpr int kCantOpen = 14;
  static constexpr int kCorrupt = 11;
};

struct SqlResult {
  // One object per row, keyed by column name or alias, in the order the statement produced
  // them. Values keep their storage types: integer, real, text, null (a blob is binary).
  std::vector<nlohmann::json> rows;
  std::int64_t rowsChanged = 0;      // by an INSERT, UPDATE or DELETE
  std::int64_t lastInsertRowId = 0;  // after an INSERT
};

using SqlOutcome = std::variant<SqlResult, SqlError>;

// Parameters of a statement: a JSON array binds ?1, ?2 ... in order; a JSON object binds named
// parameters (":code", "@code" or "$code", the key with or without its prefix); null binds
// none. Text, integers, reals, booleans (as 0 and 1), null and binary values can be bound.
using SqlParams = nlohmann::json;

}  // namespace platform
