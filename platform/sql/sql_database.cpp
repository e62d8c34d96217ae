/*
 * Runs single SQL statements on one connection, taking parameters and giving back rows as JSON.
 * execute gets a compiled statement from the cache through statementFor, binds its parameters,
 * steps it to the end and turns each row into an object. Kept statements are used again by later
 * runs, so a run has to leave its statement reset and unbound. The library's exceptions are caught
 * in open and execute and come back as SqlError values.
 */
#include "platform/sql/sql_database.h"

#include <limits>
#include <string>

namespace platform {
namespace {

// Long enough for another process's short write to finish, short of hanging the worker.
constexpr int kBusyTimeoutMs = 2000;

SqlError errorOf(const sqlite::Error& error) {
  return SqlError{error.code(), error.what()};
}

// Chooses the SQLite storage type from the JSON type of value. Arrays and objects have no
// counterpart and end in the default case; name serves only the error text.
std::optional<SqlError> bindOne(sqlite::Statement& statement, int index,
                                const nlohmann::json& value, const std::string& name) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      statement.bind(index, nullptr);
      break;
    case nlohmann::json::value_t::boolean:
      statement.bind(index, value.get<bool>() ? 1 : 0);
      break;
    case nlohmann::json::value_t::number_integer:
      statement.bind(index, value.get<std::int64_t>());
      break;
    // The JSON library stores a non-negative number it parses as unsigned, so a plain 5 comes this
    // way. SQLite integers are signed 64-bit: 9223372036854775807 still fits, while
    // 9223372036854775808 is refused rather than wrapped to a negative number.
    case nlohmann::json::value_t::number_unsigned: {
      auto number = value.get<std::uint64_t>();
      if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return SqlError{sqlite::kRange, "parameter " + name + " is too large for an integer"};
      }
      statement.bind(index, static_cast<std::int64_t>(number));
      break;
    }
    case nlohmann::json::value_t::number_float:
      statement.bind(index, value.get<double>());
      break;
    case nlohmann::json::value_t::string:
      statement.bind(index, value.get_ref<const std::string&>());
      break;
    case nlohmann::json::value_t::binary:
      statement.bind(index, std::span<const std::uint8_t>(value.get_binary()));
      break;
    default:
      return SqlError{sqlite::kMismatch,
                      "parameter " + name + " is " + value.type_name() + ", which cannot be bound"};
  }
  return std::nullopt;
}

// Insists on a value for each parameter, since SQLite would silently take an unbound one as null.
// The count is the largest parameter index, so a text using just ?3 wants an array of three. An
// array must match it exactly, while surplus keys in an object are ignored.
std::optional<SqlError> bindAll(sqlite::Statement& statement, const SqlParams& params) {
  const int wanted = statement.parameterCount();
  if (params.is_null()) {
    if (wanted > 0) {
      return SqlError{sqlite::kRange, "the statement has " + std::to_string(wanted) +
                                          " parameters and none were given"};
    }
    return std::nullopt;
  }
  if (params.is_array()) {
    if (static_cast<int>(params.size()) != wanted) {
      return SqlError{sqlite::kRange, "the statement has " + std::to_string(wanted) +
                                          " parameters and " + std::to_string(params.size()) +
                                          " were given"};
    }
    for (int i = 0; i < wanted; ++i) {
      if (auto error = bindOne(statement, i + 1, params[i], std::to_string(i + 1))) return error;
    }
    return std::nullopt;
  }
  if (params.is_object()) {
    for (int i = 1; i <= wanted; ++i) {
      const std::string full = statement.parameterName(i);
      if (full.empty()) {
        return SqlError{sqlite::kRange, "parameter " + std::to_string(i) +
                                            " has no name, so it cannot be bound from an object"};
      }
      // The full name is tried first, then the name without its prefix: for :code the key ":code"
      // wins over "code" when both are there.
      auto it = params.find(full);
      if (it == params.end()) it = params.find(full.substr(1));
      if (it == params.end()) return SqlError{sqlite::kRange, "parameter " + full + " is missing"};
      if (auto error = bindOne(statement, i, *it, full)) return error;
    }
    return std::nullopt;
  }
  return SqlError{sqlite::kMisuse, "parameters must be an array, an object or null"};
}

// The type is asked before the value is read, because a read may convert the column and make its
// type meaningless.
nlohmann::json columnValue(const sqlite::Statement& statement, int column) {
  switch (statement.columnType(column)) {
    case sqlite::ColumnType::Integer:
      return statement.column<std::int64_t>(column);
    case sqlite::ColumnType::Real:
      return statement.column<double>(column);
    case sqlite::ColumnType::Text:
      return statement.column<std::string>(column);
    case sqlite::ColumnType::Blob:
      return nlohmann::json::binary(statement.column<std::vector<std::uint8_t>>(column));
    case sqlite::ColumnType::Null:
      break;
  }
  return nullptr;
}

// True when `rest` holds nothing but separators and comments.
bool onlyTrailingNothing(sqlite::Database& db, std::string_view rest) {
  // Each pass compiles one more piece, which runs nothing. For "; -- done" the pieces give empty
  // statements until rest runs out; for "; DROP TABLE t" one gives a real statement and the answer
  // is false.
  while (!rest.empty()) {
    std::string_view after;
    try {
      if (db.prepare(rest, &after)) return false;
    } catch (const sqlite::Error&) {
      return false;
    }
    // Without progress the loop would never end.
    if (after.size() == rest.size()) break;
    rest = after;
  }
  return true;
}

}  // namespace

SqlDatabase::SqlDatabase(sqlite::Database db) : db_(std::move(db)) {}
SqlDatabase::SqlDatabase(SqlDatabase&&) noexcept = default;

SqlDatabase& SqlDatabase::operator=(SqlDatabase&& other) noexcept {
  // The kept statements belong to the connection being replaced: they go before it closes.
  cache_.clear();
  db_ = std::move(other.db_);
  cache_ = std::move(other.cache_);
  prepared_ = other.prepared_;
  return *this;
}

SqlDatabase::~SqlDatabase() {
  cache_.clear();
}

// Looks the text up byte for byte, so two spellings of one query are kept apart. A text that fails
// to compile or is refused is not stored, and is compiled again the next time. The pointer stays
// good until the cache is cleared, which a later call with a new text may do.
sqlite::Statement* SqlDatabase::statementFor(std::string_view text,
                                             std::optional<SqlError>& refused) {
  const std::string key(text);
  if (auto kept = cache_.find(key); kept != cache_.end()) return &kept->second;
  std::string_view tail;
  sqlite::Statement statement = db_.prepare(text, &tail);
  ++prepared_;
  if (!onlyTrailingNothing(db_, tail)) {
    refused = SqlError{sqlite::kMisuse, "only one statement can be run at a time"};
    return nullptr;
  }
  // A full cache starts again: the app's own texts are far fewer than it holds.
  if (cache_.size() >= kCachedStatements) cache_.clear();
  return &cache_.emplace(key, std::move(statement)).first->second;
}

std::variant<SqlDatabase, SqlError> SqlDatabase::open(const std::filesystem::path& file) {
  try {
    auto db = sqlite::Database::open(file, sqlite::OpenMode::ReadWrite);
    db.setBusyTimeout(kBusyTimeoutMs);
    // Opening reads nothing yet; reading the schema tells a database from any other file.
    db.exec("SELECT count(*) FROM sqlite_master");
    return SqlDatabase(std::move(db));
  } catch (const sqlite::Error& error) {
    return SqlError{error.code(), std::string(error.what()) + ": " + file.string()};
  }
}

SqlOutcome SqlDatabase::execute(std::string_view text, const SqlParams& params) {
  try {
    std::optional<SqlError> refused;
    sqlite::Statement* kept = statementFor(text, refused);
    if (kept == nullptr) return refused.value_or(SqlError{sqlite::kMisuse, "no statement"});
    sqlite::Statement& statement = *kept;
    SqlResult result;
    if (!statement) {
      if (!params.is_null() && !params.empty()) {
        return SqlError{sqlite::kRange, "parameters were given to an empty statement"};
      }
      return result;  // an empty text or a comment
    }
    // Whatever happens, the statement is left ready for its next run, holding no lock and no
    // values of this one.
    struct Rewind {
      sqlite::Statement& statement;
      ~Rewind() {
        statement.reset();
        statement.clearBindings();
      }
    } rewind{statement};
    if (auto error = bindAll(statement, params)) return *error;

    const int columns = statement.columnCount();
    while (statement.step()) {
      nlohmann::json row = nlohmann::json::object();
      // Columns sharing a name fall on one key and the last one stays: SELECT 1 AS n, 2 AS n gives
      // n as 2. Separate aliases keep both.
      for (int c = 0; c < columns; ++c) row[statement.columnName(c)] = columnValue(statement, c);
      result.rows.push_back(std::move(row));
    }
    // After a SELECT the connection's counters still hold the figures of an earlier write, so a
    // reading statement leaves both fields at 0.
    if (!statement.readOnly()) {
      result.rowsChanged = db_.changes();
      result.lastInsertRowId = db_.lastInsertRowId();
    }
    return result;
  } catch (const sqlite::Error& error) {
    return errorOf(error);
  }
}

}  // namespace platform
