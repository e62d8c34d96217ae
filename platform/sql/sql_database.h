#pragma once
// One synchronous SQLite connection. The asynchronous connection runs one of these on its
// worker thread; build-time tools and tests may use it directly. Not thread-safe: use it from
// one thread at a time.

#include <filesystem>
#include <string_view>
#include <variant>

#include "platform/sql/sql_types.h"
#include "platform/sql/sqlite_db.h"

namespace platform {

class SqlDatabase {
public:
  // Opens an existing database file for reading and writing; never creates one. A missing
  // file, or one that is not a database, is an error. (Where the system refuses writes, the
  // file opens read-only and writing statements fail on their own.)
  static std::variant<SqlDatabase, SqlError> open(const std::filesystem::path& file);

  SqlDatabase(SqlDatabase&&) noexcept;
  SqlDatabase& operator=(SqlDatabase&&) noexcept;
  ~SqlDatabase();

  // Runs exactly one statement with its parameters bound (never spliced into the text). A text
  // holding a second statement is refused before anything runs.
  SqlOutcome execute(std::string_view text, const SqlParams& params = nullptr);

private:
  explicit SqlDatabase(sqlite::Database db);

  sqlite::Database db_;
};

}  // namespace platform
