/*
 * Writes the imported tables to a SQLite file and packs a finished database into a compressed
 * copy. writeDatabase builds under a temporary name held by PendingFile, fills the tables,
 * compacts the file, adds the search indexes and then renames it to the target. Any earlier return
 * leaves the target as it was, and the temporary file is removed. writeCompressedCopy works on a
 * plain file already on disk, so it has to run after writeDatabase has succeeded.
 */
#include "tools/import-data/database_writer.h"

#include <zlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/device/atomic_file.h"
#include "platform/device/whole_file.h"
#include "platform/sql/database_check.h"
#include "platform/sql/sqlite_db.h"
#include "tools/import-data/schema_sql.h"

namespace import_data {
namespace {

namespace fs = std::filesystem;

// A file under a temporary name that is removed unless it was committed to its target.
class PendingFile {
public:
  // The suffix is added to the whole name, so "bus.db" becomes "bus.db.partial" in the same
  // directory, and the rename stays within one file system. A leftover from an interrupted run is
  // removed so that its contents cannot mix with the new ones.
  explicit PendingFile(fs::path target) : target_(std::move(target)) {
    temporary_ = target_;
    temporary_ += ".partial";
    std::error_code ec;
    fs::remove(temporary_, ec);
  }
  // Errors go into `ec` and are ignored, as a destructor must not throw. The journal has the name
  // SQLite gives it, the database's name plus "-journal".
  ~PendingFile() {
    if (!committed_) {
      std::error_code ec;
      fs::remove(temporary_, ec);
      fs::path journal = temporary_;
      journal += "-journal";
      fs::remove(journal, ec);
    }
  }
  // A copy would share the temporary name, and the first of the two destroyed would delete the
  // other's file.
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  const fs::path& path() const { return temporary_; }

  std::optional<ImportError> commit() {
    std::error_code ec;
    fs::rename(temporary_, target_, ec);
    if (ec) return ImportError{target_.string() + ": cannot be written: " + ec.message()};
    // Set only after the rename worked, so a failed one still has its temporary file removed.
    committed_ = true;
    return std::nullopt;
  }

private:
  fs::path target_;
  fs::path temporary_;
  bool committed_ = false;
};

using platform::sqlite::Database;
using platform::sqlite::Statement;

// Runs a prepared statement once for one row. The reset comes first because SQLite refuses new
// bindings on a statement that has run and was not reset.
template <class... Values>
void insert(Statement& statement, const Values&... values) {
  statement.reset();
  statement.bindAll(values...).run();
}

// The statements name no columns, so the values must match the tables of kSchemaSql in number and
// order; a column added or moved there needs the same change here. The caller wraps this in one
// transaction, without which SQLite would commit every row separately.
void insertAll(Database& db, const Tables& t) {
  {
    auto s = db.prepare("INSERT INTO BUS_STOPS VALUES (?, ?, ?, ?, ?)");
    for (const auto& r : t.busStops) insert(s, r.code, r.road, r.name, r.latitude, r.longitude);
  }
  {
    auto s = db.prepare("INSERT INTO BUS_SERVICES VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const auto& r : t.busServices) {
      insert(s, r.number, r.direction, r.firstStop, r.lastStop, r.op, r.category, r.amPeak,
             r.amOffPeak, r.pmPeak, r.pmOffPeak);
    }
  }
  {
    auto s = db.prepare("INSERT INTO BUS_ROUTES VALUES (?, ?, ?, ?, ?)");
    for (const auto& r : t.busRoutes) {
      insert(s, r.number, r.direction, r.sequence, r.stop, r.distance);
    }
  }
  {
    auto s = db.prepare("INSERT INTO BUS_HOURS VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Hours come from the same rows as BUS_ROUTES and so carry the same renumbered sequence, which
    // lets the two tables be joined. Rows without hours get no entry.
    for (const auto& r : t.busRoutes) {
      if (!r.hours) continue;
      const auto& h = *r.hours;
      insert(s, r.number, r.direction, r.sequence, r.stop, h[0], h[1], h[2], h[3], h[4], h[5]);
    }
  }
  {
    auto s = db.prepare("INSERT INTO HOLIDAYS VALUES (?, ?)");
    for (const auto& r : t.holidays) insert(s, r.date, r.name);
  }
  {
    auto s = db.prepare("INSERT INTO MRT_STATIONS VALUES (?, ?, ?, ?)");
    for (const auto& r : t.stations) insert(s, r.code, r.name, r.latitude, r.longitude);
  }
  {
    auto s = db.prepare("INSERT INTO LANDMARKS VALUES (?, ?, ?)");
    for (const auto& r : t.landmarks) insert(s, r.category, r.place, r.postcode);
  }
  {
    auto s = db.prepare("INSERT INTO POSTCODES VALUES (?, ?, ?)");
    for (const auto& r : t.postcodes) insert(s, r.postcode, r.latitude, r.longitude);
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
    // Declared after `file` and inside its own block, so the connection is closed before the file
    // is renamed or, on an error, removed. The optional lets it be opened inside the first try and
    // still be used in the second.
    std::optional<Database> db;
    try {
      db.emplace(Database::open(file.path(), platform::sqlite::OpenMode::Create));
    } catch (const platform::sqlite::Error& error) {
      return ImportError{label + ": cannot be created: " + error.what()};
    }
    try {
      // The file is renamed into place only when complete, so it needs no journal.
      db->exec("PRAGMA journal_mode = OFF");
      db->exec("PRAGMA synchronous = OFF");
      {
        platform::sqlite::Transaction transaction(*db);
        db->exec(kSchemaSql);
        insertAll(*db, tables);
        transaction.commit();
      }
      // The release stamp, by which the app tells a stored copy of another release.
      db->exec("PRAGMA user_version = " + std::to_string(tables.releaseStamp));
      // Statistics let the planner weigh the indexes by the real data.
      db->exec("ANALYZE");
      // VACUUM cannot run inside a transaction, which is why the work is split into one before it
      // and one after.
      db->exec("VACUUM");
      // After VACUUM, which may renumber the rowids the stop tree refers to.
      {
        platform::sqlite::Transaction transaction(*db);
        db->exec(kSearchIndexesSql);
        transaction.commit();
      }
      // Run again so that the statistics take in what kSearchIndexesSql has just added.
      db->exec("ANALYZE");
    } catch (const platform::sqlite::Error& error) {
      return ImportError{label + ": " + error.what()};
    }
  }
  return file.commit();
}

std::optional<ImportError> writeCompressedCopy(const fs::path& plain, const fs::path& shipped) {
  // The app trusts a copy inflated from this stream without checking it again, so nothing
  // that fails the check is shipped.
  if (!platform::databasePassesQuickCheck(plain))
    return ImportError{plain.string() + ": fails its quick check; not shipped"};
  auto bytes = readFile(plain);
  if (!bytes) return ImportError{bytes.error()};
  // The worst-case size, since the output buffer cannot grow during compression. The limit in
  // readFile keeps the length within uLong, which has only 32 bits on some platforms.
  uLongf size = compressBound(static_cast<uLong>(bytes->size()));
  std::vector<Bytef> compressed(size);
  if (compress2(compressed.data(), &size, reinterpret_cast<const Bytef*>(bytes->data()),
                static_cast<uLong>(bytes->size()), Z_BEST_COMPRESSION) != Z_OK) {
    return ImportError{plain.string() + ": compression failed"};
  }
  // compress2 has replaced the capacity in `size` with the actual length; without this cut the
  // unused end of the buffer would be written too.
  compressed.resize(size);
  std::error_code ec;
  if (shipped.has_parent_path()) fs::create_directories(shipped.parent_path(), ec);
  if (const platform::FileStatus written = platform::writeFileAtomically(shipped, compressed);
      !written)
    return ImportError{written.error};
  return std::nullopt;
}

}  // namespace import_data
