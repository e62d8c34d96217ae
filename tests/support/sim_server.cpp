/*
 * Builds SQLite files from SQL text and keeps a simulator server running for the life of an
 * object. Creating the server and starting it are separate steps, and a failure in either ends the
 * process with the reason on stderr.
 */
#include "tests/support/sim_server.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/sql/sqlite_db.h"
#include "tests/support/paths.h"

namespace testing_support {

std::filesystem::path builtDatabase() {
  return buildDir() / "data" / "20150627b.db";
}

bool buildDatabaseFromSql(const std::filesystem::path& sqlFile,
                          const std::filesystem::path& dbPath) {
  std::ifstream in(sqlFile);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", sqlFile.c_str());
    return false;
  }
  std::string sql((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    // The database is a temporary, gone at the end of this statement, before true is returned. A
    // failure to open and a failing statement both arrive in the catch below.
    platform::sqlite::Database::open(dbPath, platform::sqlite::OpenMode::Create).exec(sql);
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
  // Asks for port 0, any free one; a negative result means none was bound.
  if (server_->start(0) < 0) {
    std::fprintf(stderr, "velombar-sim found no free port on 127.0.0.1\n");
    std::abort();
  }
}

SimServer::~SimServer() {
  server_->stop();
}

}  // namespace testing_support
