#pragma once
// The one way into the local database. `SQL` puts the shipped file in place on first run,
// opens it, and runs statements strictly one at a time in first-in, first-out order, handing
// each result to its callback on the app's thread.
//
// Callback result: an object with exactly one member,
//   "result": {"data": [row, ...]}   rows keyed by column name or alias; "data" is absent
//                                    when no row matched
//   "error":  {"code": n, "message": "..."}
//
// A statement issued from inside a callback runs next, ahead of the calls already waiting, so
// a chain of dependent statements runs back to back. Values from outside the statement are
// always bound parameters, never spliced into its text.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/sql/sql_types.h"

namespace platform {
class SqlConnection;
namespace sqlite {
class Database;
}
}  // namespace platform

class SQL {
public:
  using Callback = std::function<void(const nlohmann::json& result)>;
  using Handle = std::uint64_t;

  static SQL& instance();

  ~SQL();
  SQL(const SQL&) = delete;
  SQL& operator=(const SQL&) = delete;

  // Puts `file` in place in the private storage directory (on first run a copy of the shipped
  // file, inflated when it is a zlib stream) and starts opening it for reading and writing.
  // Later calls do nothing.
  void openAsync(const std::string& file);

  // Runs one statement, or queues it while the database is not open or another statement
  // runs. `params` is a JSON array (?1, ?2, ...) or object (:name). Returns the started
  // statement's handle, or none when the call was queued.
  std::optional<Handle> run(const std::string& text, Callback callback = {});
  std::optional<Handle> run(const std::string& text, nlohmann::json params, Callback callback = {});

  // A long read beside the statements (platform::SqlConnection::readAsync): `read` runs on a
  // worker thread with a read-only connection of its own to the copy, once it is open, and
  // `done` gets on the app's thread no error, or the reason the read failed (the open's error
  // when the open failed). Statements run on meanwhile.
  using Read = std::function<void(platform::sqlite::Database&)>;
  using ReadDone = std::function<void(std::optional<platform::SqlError>)>;
  void readAside(Read read, ReadDone done);

  bool isReady() const { return mIsReady; }
  // A statement or a read beside them runs.
  bool isBusy() const { return mIsBusy || mReadsOut > 0; }
  // A statement or read runs, statements wait, or the database is still opening (its copy put
  // in place and checked): answers are still to come.
  bool hasWork() const {
    return isBusy() || !mQueue.empty() || (mOpenStarted && !mIsReady && mError.is_null());
  }
  // The error the connection reported when opening failed ({"code", "message"}); null when
  // there is none. The database then never becomes ready; queued and later calls are answered
  // with the error.
  const nlohmann::json& error() const { return mError; }

  // Called once, on the app's thread, when a statement finds the copy damaged (a damaged page,
  // a file that is no database). The copy is then replaced at the next start.
  void setDamageListener(std::function<void()> listener) { mDamageListener = std::move(listener); }

  // Tests only: drops the instance (closing its connection, forgetting its queue) so the next
  // instance() starts afresh.
  static void resetForTesting();

private:
  struct Call {
    std::string text;
    nlohmann::json params;
    Callback callback;
  };

  SQL();
  void onOpen(std::optional<platform::SqlError> error);
  void onStatement(platform::SqlOutcome outcome);
  void runNextQueued();
  void noteDamage(const platform::SqlError& error);

  bool mIsReady = false;
  bool mIsBusy = false;
  bool mOpenStarted = false;
  bool mDamageNoted = false;
  int mReadsOut = 0;
  std::filesystem::path mTarget;
  std::function<void()> mDamageListener;
  nlohmann::json mError;
  std::deque<Call> mQueue;
  Callback mCallback;  // of the running statement
  std::unique_ptr<platform::SqlConnection> mConnection;

  static std::unique_ptr<SQL> sInstance;
};
