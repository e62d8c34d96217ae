#pragma once
// The one thin, synchronous wrapper of the SQLite library: a database handle, prepared
// statements with typed binds and column reads, and a transaction that rolls back unless it is
// committed. Everything that speaks SQL (the app's connection, the importer, the simulator,
// tests and benchmarks) goes through it, so only this folder includes the library's header.
//
// A failing call throws sqlite::Error carrying the library's result code and message; callers
// turn it into their own error value where they meet it. Not thread-safe: use one Database and
// its statements from one thread at a time. A statement must not outlive its database.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::sqlite {

// Result codes the callers give to errors of their own (the library's values).
inline constexpr int kError = 1;
inline constexpr int kMisuse = 21;
inline constexpr int kRange = 25;
inline constexpr int kMismatch = 20;

class Error : public std::runtime_error {
public:
  Error(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  // The extended result code (SQLITE_CANTOPEN is 14, SQLITE_CORRUPT 11, ...).
  int code() const { return code_; }

private:
  int code_;
};

enum class OpenMode {
  ReadOnly,   // an existing file, never written
  ReadWrite,  // an existing file; never creates one
  Create,     // read and write, creating the file when it is missing
};

enum class ColumnType { Integer, Real, Text, Blob, Null };

class Database;

template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

class Statement {
public:
  Statement() = default;  // empty: what a text of only comments or blanks prepares to
  Statement(Statement&&) noexcept = default;
  Statement& operator=(Statement&&) noexcept = default;

  explicit operator bool() const { return statement_ != nullptr; }

  // Binds ?N (from 1): integers and booleans as integers, floating point as reals, anything
  // that converts to std::string_view as text, a byte span as a blob, nullptr and an empty
  // std::optional as null. Values are copied, so temporaries are fine.
  template <class T>
  Statement& bind(int index, const T& value);
  // Binds the values to ?1, ?2, ... in order.
  template <class... Values>
  Statement& bindAll(const Values&... values) {
    int index = 0;
    (bind(++index, values), ...);
    return *this;
  }

  // Runs to the next row: true when a row is ready to read, false when the statement is done.
  bool step();
  // Runs a statement that gives no rows (or whose rows are not wanted) to its end.
  void run();
  // Makes the statement ready to run again; the bound values stay.
  void reset();
  // Sets every parameter back to null.
  void clearBindings();

  int parameterCount() const;
  // ":code", "@code" or "$code" as written; empty for a bare "?".
  std::string parameterName(int index) const;
  bool readOnly() const;

  int columnCount() const;
  std::string columnName(int column) const;
  ColumnType columnType(int column) const;
  // Typed reads of the current row's column (from 0), converted as the library converts
  // them. std::int64_t, int, double, bool, std::string, std::vector<std::uint8_t> and
  // std::optional of those (empty for null).
  template <class T>
  T column(int column) const;

private:
  friend class Database;
  struct Finalize {
    void operator()(sqlite3_stmt* statement) const;
  };
  Statement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}

  void bindNull(int index);
  void bindInteger(int index, std::int64_t value);
  void bindReal(int index, double value);
  void bindText(int index, std::string_view value);
  void bindBlob(int index, std::span<const std::uint8_t> value);
  void check(int rc) const;

  std::int64_t readInteger(int column) const;
  double readReal(int column) const;
  std::string readText(int column) const;
  std::vector<std::uint8_t> readBlob(int column) const;

  sqlite3* db_ = nullptr;
  std::unique_ptr<sqlite3_stmt, Finalize> statement_;
};

class Database {
public:
  // Opens (or with OpenMode::Create makes) a file. Opening reads nothing yet: a file that is
  // not a database fails at its first statement.
  static Database open(const std::filesystem::path& file, OpenMode mode);
  // A read-only database in memory holding a copy of a whole database file's bytes.
  static Database inMemoryCopy(std::span<const std::uint8_t> image);

  Database(Database&&) noexcept = default;
  Database& operator=(Database&&) noexcept = default;

  // Runs every statement of a script in turn, stopping at the first that fails.
  void exec(const std::string& script);
  // Prepares the first statement of sql. With rest, what follows it is left there; without,
  // the text is prepared whole and any further statement is ignored.
  Statement prepare(std::string_view sql, std::string_view* rest = nullptr);

  // Waits this long for another connection's lock before a statement fails as busy.
  void setBusyTimeout(int milliseconds);
  // Rows changed by the last INSERT, UPDATE or DELETE, and the last inserted row's id.
  std::int64_t changes() const;
  std::int64_t lastInsertRowId() const;

private:
  struct Close {
    void operator()(sqlite3* db) const;
  };
  explicit Database(std::unique_ptr<sqlite3, Close> db) : db_(std::move(db)) {}

  std::unique_ptr<sqlite3, Close> db_;
};

// BEGIN on construction; ROLLBACK when it leaves its scope without commit(), also by an
// exception.
class Transaction {
public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit();

private:
  Database& db_;
  bool open_ = true;
};

template <class T>
Statement& Statement::bind(int index, const T& value) {
  if constexpr (std::is_same_v<T, std::nullptr_t>) {
    bindNull(index);
  } else if constexpr (kIsOptional<T>) {
    if (value) {
      bind(index, *value);
    } else {
      bindNull(index);
    }
  } else if constexpr (std::is_integral_v<T>) {
    bindInteger(index, static_cast<std::int64_t>(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    bindReal(index, static_cast<double>(value));
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    bindText(index, std::string_view(value));
  } else {
    static_assert(std::is_convertible_v<const T&, std::span<const std::uint8_t>>,
                  "bind takes integers, reals, text, bytes, nullptr or std::optional of those");
    bindBlob(index, std::span<const std::uint8_t>(value));
  }
  return *this;
}

template <class T>
T Statement::column(int column) const {
  if constexpr (kIsOptional<T>) {
    if (columnType(column) == ColumnType::Null) return std::nullopt;
    return this->column<typename T::value_type>(column);
  } else if constexpr (std::is_same_v<T, bool>) {
    return readInteger(column) != 0;
  } else if constexpr (std::is_integral_v<T>) {
    return static_cast<T>(readInteger(column));
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(readReal(column));
  } else if constexpr (std::is_same_v<T, std::string>) {
    return readText(column);
  } else {
    static_assert(std::is_same_v<T, std::vector<std::uint8_t>>,
                  "column reads integers, reals, bool, std::string, byte vectors or std::optional");
    return readBlob(column);
  }
}

}  // namespace platform::sqlite
