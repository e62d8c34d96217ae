#include "platform/sql/sql_database.h"

#include <sqlite3.h>

#include <limits>
#include <string>

namespace platform {
namespace {

struct Finalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// Long enough for another process's short write to finish, short of hanging the worker.
constexpr int kBusyTimeoutMs = 2000;

SqlError errorOf(sqlite3* db) {
  return SqlError{sqlite3_extended_errcode(db), sqlite3_errmsg(db)};
}

std::optional<SqlError> bindOne(sqlite3* db, sqlite3_stmt* statement, int index,
                                const nlohmann::json& value, const std::string& name) {
  int rc = SQLITE_OK;
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      rc = sqlite3_bind_null(statement, index);
      break;
    case nlohmann::json::value_t::boolean:
      rc = sqlite3_bind_int(statement, index, value.get<bool>() ? 1 : 0);
      break;
    case nlohmann::json::value_t::number_integer:
      rc = sqlite3_bind_int64(statement, index, value.get<std::int64_t>());
      break;
    case nlohmann::json::value_t::number_unsigned: {
      auto number = value.get<std::uint64_t>();
      if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return SqlError{SQLITE_RANGE, "parameter " + name + " is too large for an integer"};
      }
      rc = sqlite3_bind_int64(statement, index, static_cast<std::int64_t>(number));
      break;
    }
    case nlohmann::json::value_t::number_float:
      rc = sqlite3_bind_double(statement, index, value.get<double>());
      break;
    case nlohmann::json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      rc = sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
      break;
    }
    case nlohmann::json::value_t::binary: {
      const auto& bytes = value.get_binary();
      rc = sqlite3_bind_blob64(statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
      break;
    }
    default:
      return SqlError{SQLITE_MISMATCH,
                      "parameter " + name + " is " + value.type_name() + ", which cannot be bound"};
  }
  if (rc != SQLITE_OK) return errorOf(db);
  return std::nullopt;
}

std::optional<SqlError> bindAll(sqlite3* db, sqlite3_stmt* statement, const SqlParams& params) {
  const int wanted = sqlite3_bind_parameter_count(statement);
  if (params.is_null()) {
    if (wanted > 0) {
      return SqlError{SQLITE_RANGE, "the statement has " + std::to_string(wanted) +
                                        " parameters and none were given"};
    }
    return std::nullopt;
  }
  if (params.is_array()) {
    if (static_cast<int>(params.size()) != wanted) {
      return SqlError{SQLITE_RANGE, "the statement has " + std::to_string(wanted) +
                                        " parameters and " + std::to_string(params.size()) +
                                        " were given"};
    }
    for (int i = 0; i < wanted; ++i) {
      if (auto error = bindOne(db, statement, i + 1, params[i], std::to_string(i + 1))) {
        return error;
      }
    }
    return std::nullopt;
  }
  if (params.is_object()) {
    for (int i = 1; i <= wanted; ++i) {
      const char* name = sqlite3_bind_parameter_name(statement, i);
      if (name == nullptr) {
        return SqlError{SQLITE_RANGE, "parameter " + std::to_string(i) +
                                          " has no name, so it cannot be bound from an object"};
      }
      std::string full = name;
      auto it = params.find(full);
      if (it == params.end()) it = params.find(full.substr(1));
      if (it == params.end()) return SqlError{SQLITE_RANGE, "parameter " + full + " is missing"};
      if (auto error = bindOne(db, statement, i, *it, full)) return error;
    }
    return std::nullopt;
  }
  return SqlError{SQLITE_MISUSE, "parameters must be an array, an object or null"};
}

nlohmann::json columnValue(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return sqlite3_column_int64(statement, column);
    case SQLITE_FLOAT:
      return sqlite3_column_double(statement, column);
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
      auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
      return nlohmann::json::binary(std::vector<std::uint8_t>(bytes, bytes + size));
    }
    default:
      return nullptr;
  }
}

// True when `rest` holds nothing but separators and comments.
bool onlyTrailingNothing(sqlite3* db, const char* rest) {
  while (*rest != '\0') {
    sqlite3_stmt* extra = nullptr;
    const char* after = nullptr;
    if (sqlite3_prepare_v2(db, rest, -1, &extra, &after) != SQLITE_OK) return false;
    if (extra != nullptr) {
      sqlite3_finalize(extra);
      return false;
    }
    if (after == rest) break;
    rest = after;
  }
  return true;
}

}  // namespace

void SqlDatabase::Close::operator()(sqlite3* db) const {
  sqlite3_close_v2(db);
}

SqlDatabase::SqlDatabase(std::unique_ptr<sqlite3, Close> db) : db_(std::move(db)) {}
SqlDatabase::SqlDatabase(SqlDatabase&&) noexcept = default;
SqlDatabase& SqlDatabase::operator=(SqlDatabase&&) noexcept = default;
SqlDatabase::~SqlDatabase() = default;

std::variant<SqlDatabase, SqlError> SqlDatabase::open(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  int rc =
      sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  std::unique_ptr<sqlite3, Close> db(raw);
  if (rc != SQLITE_OK) {
    if (!db) return SqlError{rc, "out of memory opening " + file.string()};
    SqlError error = errorOf(db.get());
    error.message += ": " + file.string();
    return error;
  }
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  // Opening reads nothing yet; reading the schema tells a database from any other file.
  char* message = nullptr;
  if (sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &message) !=
      SQLITE_OK) {
    SqlError error{
        sqlite3_extended_errcode(db.get()),
        std::string(message != nullptr ? message : "cannot read") + ": " + file.string()};
    sqlite3_free(message);
    return error;
  }
  return SqlDatabase(std::move(db));
}

SqlOutcome SqlDatabase::execute(std::string_view text, const SqlParams& params) {
  sqlite3* db = db_.get();
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  std::string owned(text);
  if (sqlite3_prepare_v2(db, owned.c_str(), static_cast<int>(owned.size()) + 1, &raw, &tail) !=
      SQLITE_OK) {
    return errorOf(db);
  }
  Statement statement(raw);
  if (tail != nullptr && !onlyTrailingNothing(db, tail)) {
    return SqlError{SQLITE_MISUSE, "only one statement can be run at a time"};
  }
  SqlResult result;
  if (!statement) {
    if (!params.is_null() && !params.empty()) {
      return SqlError{SQLITE_RANGE, "parameters were given to an empty statement"};
    }
    return result;  // an empty text or a comment
  }
  if (auto error = bindAll(db, statement.get(), params)) return *error;

  const int columns = sqlite3_column_count(statement.get());
  for (;;) {
    int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return errorOf(db);
    nlohmann::json row = nlohmann::json::object();
    for (int c = 0; c < columns; ++c) {
      row[sqlite3_column_name(statement.get(), c)] = columnValue(statement.get(), c);
    }
    result.rows.push_back(std::move(row));
  }
  if (!sqlite3_stmt_readonly(statement.get())) {
    result.rowsChanged = sqlite3_changes64(db);
    result.lastInsertRowId = sqlite3_last_insert_rowid(db);
  }
  return result;
}

}  // namespace platform
