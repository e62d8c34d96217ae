/*
 * Gives tests something real to run against: a database made by executing SQL text, and a
 * simulator server that lives exactly as long as its wrapper object. The two report trouble
 * differently. Building a database returns false and leaves the decision to the caller, while a
 * server that cannot start ends the process, so a constructed SimServer holds a non-null, started
 * server and its accessors need no checks.
 */
#include "tests/support/sim_server.h"

#include <cstdio>
#include <cstdlib>

#include "platform/device/whole_file.h"
#include "platform/sql/sqlite_db.h"
#include "tests/support/paths.h"

namespace testing_support {

std::filesystem::path builtDatabase() {
  return networkDataDir() / "20150627b.db";
}

// A fixture database's SQL is a few kilobytes.
constexpr std::size_t kMaxSqlBytes = std::size_t{16} << 20;

bool buildDatabaseFromSql(const std::filesystem::path& sqlFile,
                          const std::filesystem::path& dbPath) {
  const auto sql = platform::readFileText(sqlFile, kMaxSqlBytes);
  if (!sql) {
    std::fprintf(stderr, "cannot read %s\n", sqlFile.c_str());
    return false;
  }
  // Both SQL texts are read before the database is opened, so an unreadable file fails without
  // touching dbPath.
  const auto indexes = platform::readFileText(
      sourceDir() / "tools" / "import-data" / "search_indexes.sql", kMaxSqlBytes);
  if (!indexes) {
    std::fprintf(stderr, "cannot read the search indexes' SQL\n");
    return false;
  }
  try {
    auto db = platform::sqlite::Database::open(dbPath, platform::sqlite::OpenMode::Create);
    db.exec(*sql);
    // A network of stops and services gets the search indexes the importer writes beside them.
    auto tables = db.prepare(
        "SELECT count(*) FROM sqlite_master WHERE name IN ('BUS_STOPS', 'BUS_SERVICES')");
    // The count is 2 only when both tables exist; a fixture with one or neither skips the indexes,
    // whose SQL needs them.
    if (tables.step() && tables.column<int>(0) == 2) db.exec(*indexes);
    return true;
  } catch (const platform::sqlite::Error& error) {
    std::fprintf(stderr, "%s into %s: %s\n", sqlFile.c_str(), dbPath.c_str(), error.what());
    return false;
  }
}

SimServer::SimServer(const sim::ServerOptions& options) {
  std::string error;
  server_ = sim::Server::create(options, error);
  if (!server_) {
    std::fprintf(stderr, "velombar-sim could not start: %s\n", error.c_str());
    std::abort();
  }
  if (server_->start(0) < 0) {
    std::fprintf(stderr, "velombar-sim found no free port on 127.0.0.1\n");
    std::abort();
  }
}

SimServer::~SimServer() {
  server_->stop();
}

}  // namespace testing_support
