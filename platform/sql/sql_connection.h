#pragma once
// The asynchronous SQLite connection: opening and every statement run on one worker thread,
// in the order they were asked for, and each completion is posted to the main queue, so the
// app sees results on its one thread between frames.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/sql/sql_types.h"

namespace platform {

class MainQueue;
namespace sqlite {
class Database;
}

class SqlConnection {
public:
  // Called on the main thread: no error when the file is open.
  using OpenCallback = std::function<void(std::optional<SqlError>)>;
  using StatementCallback = std::function<void(SqlOutcome)>;

  explicit SqlConnection(MainQueue& queue);
  // Lets a running statement finish, drops those still waiting and joins the worker;
  // completions not yet delivered are never delivered.
  ~SqlConnection();
  SqlConnection(const SqlConnection&) = delete;
  SqlConnection& operator=(const SqlConnection&) = delete;

  // Work that must finish before the file opens (putting the file in place); runs on the
  // worker thread and may fail the open with an error.
  using Prepare = std::function<std::optional<SqlError>()>;

  // Opens an existing file for reading and writing (never creating it), after `prepare`.
  void openAsync(std::filesystem::path file, OpenCallback done, Prepare prepare = {});

  // Queues one statement behind everything asked before; a statement asked before the open
  // completes waits for it (and fails if the open fails). Returns the statement's handle.
  std::uint64_t executeAsync(std::string text, SqlParams params, StatementCallback done);

  // A long read beside the statements: `read` runs on a second worker thread with a read-only
  // connection of its own to the file, once the open is through (failing with the open's
  // error when it failed), so it neither waits for the statements nor holds them up. `done`
  // gets, on the main thread, no error when the read ran through, else the library's error
  // (read throws sqlite::Error). Reads run one at a time, in the order asked for.
  using Read = std::function<void(sqlite::Database&)>;
  void readAsync(Read read, OpenCallback done);

private:
  struct Worker;
  std::unique_ptr<Worker> worker_;
  std::unique_ptr<Worker> reader_;  // started by the first read
  std::filesystem::path file_;
  std::shared_ptr<bool> alive_;  // main thread only: false once this connection is gone
  MainQueue& queue_;
  std::uint64_t nextHandle_ = 1;
};

}  // namespace platform
