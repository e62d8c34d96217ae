/*
 * Wraps the SQLite C library so that its handles are released by their owners and failures to
 * open, compile, bind or step are thrown as Error. Database::open makes the connection, prepare
 * compiles a Statement on it, and the caller binds values, steps through the rows and reads
 * columns between steps. Bind indexes start at 1 and column indexes at 0, as in the library. A
 * Statement keeps the raw connection pointer to fetch error texts, so it has to be used while that
 * connection is open.
 */
#include "platform/sql/sqlite_db.h"

#include <sqlite3.h>

#include <cstring>

namespace platform::sqlite {

// Callers can use these constants without including sqlite3.h; the build stops here if one differs
// from the library's.
static_assert(kError == SQLITE_ERROR && kMisuse == SQLITE_MISUSE && kRange == SQLITE_RANGE &&
              kMismatch == SQLITE_MISMATCH);

namespace {

// The code and text describe the connection's latest failed call, so this has to run before
// another call on db. The extended code carries the primary one in its low byte: 2067, a broken
// UNIQUE constraint, is 8 * 256 + 19, and 19 is the general constraint error.
[[noreturn]] void fail(sqlite3* db) {
  throw Error(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

}  // namespace

// --- Statement -------------------------------------------------------------------------------

void Statement::Finalize::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

void Statement::check(int rc) const {
  if (rc != SQLITE_OK) fail(db_);
}

void Statement::bindNull(int index) {
  check(sqlite3_bind_null(statement_.get(), index));
}

void Statement::bindInteger(int index, std::int64_t value) {
  check(sqlite3_bind_int64(statement_.get(), index, value));
}

void Statement::bindReal(int index, double value) {
  check(sqlite3_bind_double(statement_.get(), index, value));
}

void Statement::bindText(int index, std::string_view value) {
  // Without storage the library would bind null, not an empty text.
  const char* text = value.data() != nullptr ? value.data() : "";
  // SQLITE_TRANSIENT makes the library copy the bytes during the call, so value may be gone before
  // the statement runs.
  check(sqlite3_bind_text64(statement_.get(), index, text, value.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8));
}

void Statement::bindBlob(int index, std::span<const std::uint8_t> value) {
  // Without bytes the library would bind null, not an empty blob.
  if (value.empty()) {
    check(sqlite3_bind_zeroblob(statement_.get(), index, 0));
  } else {
    check(
        sqlite3_bind_blob64(statement_.get(), index, value.data(), value.size(), SQLITE_TRANSIENT));
  }
}

// True means a row is ready to read, false that the statement has finished; anything else, a busy
// database included, throws.
bool Statement::step() {
  const int rc = sqlite3_step(statement_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(db_);
}

void Statement::run() {
  while (step()) {
  }
}

// sqlite3_reset repeats the error of the last step, which step has already thrown, so its result
// is dropped. Bound values survive a reset and need clearBindings.
void Statement::reset() {
  sqlite3_reset(statement_.get());
}

void Statement::clearBindings() {
  sqlite3_clear_bindings(statement_.get());
}

int Statement::parameterCount() const {
  return sqlite3_bind_parameter_count(statement_.get());
}

std::string Statement::parameterName(int index) const {
  const char* name = sqlite3_bind_parameter_name(statement_.get(), index);
  return name != nullptr ? name : "";
}

bool Statement::readOnly() const {
  return sqlite3_stmt_readonly(statement_.get()) != 0;
}

int Statement::columnCount() const {
  return sqlite3_column_count(statement_.get());
}

std::string Statement::columnName(int column) const {
  const char* name = sqlite3_column_name(statement_.get(), column);
  return name != nullptr ? name : "";
}

ColumnType Statement::columnType(int column) const {
  switch (sqlite3_column_type(statement_.get(), column)) {
    case SQLITE_INTEGER:
      return ColumnType::Integer;
    case SQLITE_FLOAT:
      return ColumnType::Real;
    case SQLITE_TEXT:
      return ColumnType::Text;
    case SQLITE_BLOB:
      return ColumnType::Blob;
    default:
      return ColumnType::Null;
  }
}

std::int64_t Statement::readInteger(int column) const {
  return sqlite3_column_int64(statement_.get(), column);
}

double Statement::readReal(int column) const {
  return sqlite3_column_double(statement_.get(), column);
}

std::string Statement::readText(int column) const {
  // The text is fetched before its length, because fetching may convert the value and change its
  // byte count. Taking the length from the library also keeps what follows an embedded zero byte.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
  if (text == nullptr) return {};
  return std::string(text,
                     static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), column)));
}

std::vector<std::uint8_t> Statement::readBlob(int column) const {
  const auto* bytes =
      static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_.get(), column));
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), column));
  // An empty blob comes back as a null pointer, the same as a null column; columnType tells them
  // apart.
  if (bytes == nullptr) return {};
  return std::vector<std::uint8_t>(bytes, bytes + size);
}

// --- Database --------------------------------------------------------------------------------

void Database::Close::operator()(sqlite3* db) const {
  // Should a statement still be open, close_v2 puts off the real close until the last one is
  // finalized.
  sqlite3_close_v2(db);
}

Database Database::open(const std::filesystem::path& file, OpenMode mode) {
  int flags = SQLITE_OPEN_NOMUTEX;
  switch (mode) {
    case OpenMode::ReadOnly:
      flags |= SQLITE_OPEN_READONLY;
      break;
    case OpenMode::ReadWrite:
      flags |= SQLITE_OPEN_READWRITE;
      break;
    case OpenMode::Create:
      flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
      break;
  }
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
  // A failed open usually still gives a handle, which holds the error text and must be closed;
  // null means there was no memory for it.
  std::unique_ptr<sqlite3, Close> db(raw);
  if (!db) throw Error(rc, "out of memory");
  if (rc != SQLITE_OK) fail(db.get());
  sqlite3_extended_result_codes(db.get(), 1);
  return Database(std::move(db));
}

Database Database::inMemoryCopy(std::span<const std::uint8_t> image) {
  Database memory = open(":memory:", OpenMode::ReadWrite);
  // The library frees the copy when the database closes, also when loading it fails.
  auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
  if (copy == nullptr && !image.empty()) throw Error(SQLITE_NOMEM, "out of memory");
  if (!image.empty()) std::memcpy(copy, image.data(), image.size());
  const auto size = static_cast<sqlite3_int64>(image.size());
  // The size is passed twice, as the length of the database and of its buffer: the copy is
  // read-only and needs no room to grow.
  if (sqlite3_deserialize(memory.db_.get(), "main", copy, size, size,
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) !=
      SQLITE_OK) {
    fail(memory.db_.get());
  }
  return memory;
}

void Database::exec(const std::string& script) {
  char* message = nullptr;
  if (sqlite3_exec(db_.get(), script.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    Error error(sqlite3_extended_errcode(db_.get()),
                message != nullptr ? message : sqlite3_errmsg(db_.get()));
    sqlite3_free(message);
    throw error;
  }
}

Statement Database::prepare(std::string_view sql, std::string_view* rest) {
  if (rest != nullptr) *rest = {};
  if (sql.empty()) return {};
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &raw,
                                    rest != nullptr ? &tail : nullptr);
  // Text of just spaces or comments compiles without an error to no statement, and raw stays null.
  Statement statement(db_.get(), raw);
  if (rc != SQLITE_OK) fail(db_.get());
  // For "SELECT 1; -- x" the tail starts at offset 9, which leaves " -- x".
  if (rest != nullptr && tail != nullptr) {
    *rest = sql.substr(static_cast<std::size_t>(tail - sql.data()));
  }
  return statement;
}

void Database::setBusyTimeout(int milliseconds) {
  sqlite3_busy_timeout(db_.get(), milliseconds);
}

std::int64_t Database::changes() const {
  return sqlite3_changes64(db_.get());
}

std::int64_t Database::lastInsertRowId() const {
  return sqlite3_last_insert_rowid(db_.get());
}

// --- Transaction -----------------------------------------------------------------------------

Transaction::Transaction(Database& db) : db_(db) {
  db_.exec("BEGIN");
}

Transaction::~Transaction() {
  if (!open_) return;
  try {
    db_.exec("ROLLBACK");
  } catch (const Error&) {
    // A failed statement may have ended the transaction already; nothing is left to undo.
  }
}

void Transaction::commit() {
  db_.exec("COMMIT");
  // Reached only when COMMIT went through; if it throws, open_ is left alone and the destructor
  // still rolls back.
  open_ = false;
}

}  // namespace platform::sqlite
