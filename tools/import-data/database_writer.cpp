#include "tools/import-data/database_writer.h"

#include <sqlite3.h>
#include <zlib.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/device/whole_file.h"
#include "tools/import-data/schema_sql.h"

namespace import_data {
namespace {

namespace fs = std::filesystem;

// A file under a temporary name that is removed unless it was committed to its target.
class PendingFile {
public:
  explicit PendingFile(fs::path target) : target_(std::move(target)) {
    temporary_ = target_;
    temporary_ += ".partial";
    std::error_code ec;
    fs::remove(temporary_, ec);
  }
  ~PendingFile() {
    if (!committed_) {
      std::error_code ec;
      fs::remove(temporary_, ec);
      fs::path journal = temporary_;
      journal += "-journal";
      fs::remove(journal, ec);
    }
  }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  const fs::path& path() const { return temporary_; }

  std::optional<ImportError> commit() {
    std::error_code ec;
    fs::rename(temporary_, target_, ec);
    if (ec) return ImportError{target_.string() + ": cannot be written: " + ec.message()};
    committed_ = true;
    return std::nullopt;
  }

private:
  fs::path target_;
  fs::path temporary_;
  bool committed_ = false;
};

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, CloseDatabase>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

class Writer {
public:
  Writer(sqlite3* db, std::string label) : db_(db), label_(std::move(label)) {}

  bool exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      fail(message != nullptr ? message : sqlite3_errmsg(db_));
      sqlite3_free(message);
      return false;
    }
    return true;
  }

  StatementHandle prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
      fail(sqlite3_errmsg(db_));
    }
    return StatementHandle(statement);
  }

  void bind(sqlite3_stmt* s, int index, const std::string& text) {
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void bind(sqlite3_stmt* s, int index, std::int64_t value) { sqlite3_bind_int64(s, index, value); }
  void bind(sqlite3_stmt* s, int index, double value) { sqlite3_bind_double(s, index, value); }
  void bind(sqlite3_stmt* s, int index, const std::optional<double>& value) {
    if (value) {
      sqlite3_bind_double(s, index, *value);
    } else {
      sqlite3_bind_null(s, index);
    }
  }

  template <class... Values>
  bool insert(sqlite3_stmt* s, const Values&... values) {
    if (s == nullptr || failed()) return false;
    sqlite3_reset(s);
    int index = 0;
    (bind(s, ++index, values), ...);
    if (sqlite3_step(s) != SQLITE_DONE) {
      fail(sqlite3_errmsg(db_));
      return false;
    }
    return true;
  }

  bool failed() const { return error_.has_value(); }
  const std::optional<ImportError>& error() const { return error_; }

private:
  void fail(const std::string& message) {
    if (!error_) error_ = ImportError{label_ + ": " + message};
  }

  sqlite3* db_;
  std::string label_;
  std::optional<ImportError> error_;
};

void insertAll(Writer& w, const Tables& t) {
  {
    auto s = w.prepare("INSERT INTO BUS_STOPS VALUES (?, ?, ?, ?, ?)");
    for (const auto& r : t.busStops) {
      w.insert(s.get(), r.code, r.road, r.name, r.latitude, r.longitude);
    }
  }
  {
    auto s = w.prepare("INSERT INTO BUS_SERVICES VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const auto& r : t.busServices) {
      w.insert(s.get(), r.number, r.direction, r.firstStop, r.lastStop, r.op, r.category, r.amPeak,
               r.amOffPeak, r.pmPeak, r.pmOffPeak);
    }
  }
  {
    auto s = w.prepare("INSERT INTO BUS_ROUTES VALUES (?, ?, ?, ?, ?)");
    for (const auto& r : t.busRoutes) {
      w.insert(s.get(), r.number, r.direction, r.sequence, r.stop, r.distance);
    }
  }
  {
    auto s = w.prepare("INSERT INTO MRT_STATIONS VALUES (?, ?, ?, ?)");
    for (const auto& r : t.stations) w.insert(s.get(), r.code, r.name, r.latitude, r.longitude);
  }
  {
    auto s = w.prepare("INSERT INTO LANDMARKS VALUES (?, ?, ?)");
    for (const auto& r : t.landmarks) w.insert(s.get(), r.category, r.place, r.postcode);
  }
  {
    auto s = w.prepare("INSERT INTO POSTCODES VALUES (?, ?, ?)");
    for (const auto& r : t.postcodes) w.insert(s.get(), r.postcode, r.latitude, r.longitude);
  }
}

// Far above the plain database the importer writes.
constexpr std::size_t kMaxDatabaseBytes = std::size_t{1} << 30;

Expected<std::string> readFile(const fs::path& file) {
  auto bytes = platform::readFileText(file, kMaxDatabaseBytes);
  if (!bytes) return ImportError{file.string() + ": cannot be read"};
  return bytes;
}

}  // namespace

std::optional<ImportError> writeDatabase(const fs::path& target, const Tables& tables) {
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  PendingFile file(target);
  const std::string label = target.string();
  {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.path().c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    DatabaseHandle db(raw);
    if (rc != SQLITE_OK) {
      return ImportError{label + ": cannot be created: " +
                         (raw != nullptr ? sqlite3_errmsg(raw) : "out of memory")};
    }
    Writer w(db.get(), label);
    // The file is renamed into place only when complete, so it needs no journal.
    bool done = w.exec("PRAGMA journal_mode = OFF") && w.exec("PRAGMA synchronous = OFF") &&
                w.exec("BEGIN") && w.exec(kSchemaSql);
    if (done) insertAll(w, tables);
    // Statistics let the planner weigh the indexes by the real data.
    done = !w.failed() && w.exec("COMMIT") && w.exec("ANALYZE") && w.exec("VACUUM");
    if (!done) return w.error();
  }
  return file.commit();
}

std::optional<ImportError> writeCompressedCopy(const fs::path& plain, const fs::path& shipped) {
  auto bytes = readFile(plain);
  if (!bytes) return ImportError{bytes.error()};
  uLongf size = compressBound(static_cast<uLong>(bytes->size()));
  std::vector<Bytef> compressed(size);
  if (compress2(compressed.data(), &size, reinterpret_cast<const Bytef*>(bytes->data()),
                static_cast<uLong>(bytes->size()), Z_BEST_COMPRESSION) != Z_OK) {
    return ImportError{plain.string() + ": compression failed"};
  }
  std::error_code ec;
  if (shipped.has_parent_path()) fs::create_directories(shipped.parent_path(), ec);
  PendingFile file(shipped);
  {
    std::ofstream out(file.path(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(compressed.data()), static_cast<std::streamsize>(size));
    out.close();
    if (!out) return ImportError{shipped.string() + ": cannot be written"};
  }
  return file.commit();
}

}  // namespace import_data
