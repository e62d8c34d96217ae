#pragma once
// velombar-sim running inside the test process on a free port of 127.0.0.1, for the life of
// the object, so a test can speak real HTTP to it.

#include <filesystem>
#include <memory>
#include <string>

#include "sim/server.h"

namespace testing_support {

// The plain database of the 2015-06-27 network the tests written at that date run on.
std::filesystem::path builtDatabase();

// Builds an SQLite file at `dbPath` from the statements in `sqlFile`, and, when it holds stops
// and services, the search indexes the importer writes beside them; false with a message on
// stderr when a statement fails.
bool buildDatabaseFromSql(const std::filesystem::path& sqlFile,
                          const std::filesystem::path& dbPath);

class SimServer {
public:
  // Aborts the test program with a message when the database cannot be read or no port is
  // free: every test using it would fail for that one reason.
  explicit SimServer(const sim::ServerOptions& options);
  ~SimServer();

  sim::Server& server() { return *server_; }
  sim::SimClock& clock() { return server_->clock(); }
  int port() const { return server_->port(); }
  std::string baseUrl() const { return server_->baseUrl(); }
  // The app's static map prefix for this server.
  std::string staticMapPrefix() const { return baseUrl() + "/staticmap?center="; }

private:
  std::unique_ptr<sim::Server> server_;
};

}  // namespace testing_support
