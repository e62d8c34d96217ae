#pragma once
// One synchronous SQLite connection. The asynchronous connection runs one of these on its
// worker thread; build-time tools and tests may use it directly. Not thread-safe: use it from
// one thread at a time.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
  // A statement is prepared the first time its text runs and kept for the next run (the
  // app runs a few texts many times); at most kCachedStatements are kept.
  SqlOutcome execute(std::string_view text, const SqlParams& params = nullptr);

  static constexpr std::size_t kCachedStatements = 64;
  std::size_t cachedStatements() const { return cache_.size(); }
  // How many times a text was compiled, for tests of the cache.
  std::size_t preparedCount() const { return prepared_; }

private:
  explicit SqlDatabase(sqlite::Database db);
  // The kept statement of text, prepared now if it is not kept yet (an empty one for a text
  // of only comments); nullptr, with refused saying why, for a text of two statements.
  // Throws sqlite::Error.
  sqlite::Statement* statementFor(std::string_view text, std::optional<SqlError>& refused);

  sqlite::Database db_;
  // After db_, so the statements are finalized before the connection closes.
  std::unordered_map<std::string, sqlite::Statement> cache_;
  std::size_t prepared_ = 0;
};

}  // namespace platform
