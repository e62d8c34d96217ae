/*
 * Runs statements over one connection, one at a time, and turns each outcome into a JSON answer
 * for its callback. A call to `run` either starts at once or joins the queue; `onOpen` starts the
 * first waiting call, and after that each finished statement makes room for the next. The busy
 * flag, the queue and the stored open error together decide which path a call takes. Reads beside
 * the statements skip the queue and are only counted.
 */
#include "core/SQL.h"

#include <filesystem>
#include <utility>

#include "core/DatabaseCopy.h"
#include "platform/device/directories.h"
#include "platform/device/main_queue.h"
#include "platform/runtime/runtime.h"
#include "platform/sql/sql_connection.h"
#include "platform/sql/sqlite_db.h"

namespace {

nlohmann::json errorObject(const platform::SqlError& error) {
  return {{"code", error.code}, {"message", error.message}};
}

}  // namespace

std::unique_ptr<SQL> SQL::sInstance;

SQL& SQL::instance() {
  // A private constructor, which make_unique cannot reach; the unique_ptr owns the object
  // from its first line.
  // NOLINTNEXTLINE(cppcoreguidelines-owning-memory)
  if (!sInstance) sInstance.reset(new SQL());
  return *sInstance;
}

void SQL::resetForTesting() {
  sInstance.reset();
}

SQL::SQL() = default;

SQL::~SQL() {
  // Joins the worker first, so that nothing has the copy open any more.
  mConnection.reset();
  // Only a copy that was opened is recorded as closed cleanly; after a failed or unfinished open,
  // `mTarget` is left unmarked.
  if (mIsReady) database_copy::closedCleanly(mTarget);
}

void SQL::openAsync(const std::string& file) {
  if (mOpenStarted) return;
  mOpenStarted = true;
  platform::Directories& directories = platform::Runtime::directories();
  const auto target = directories.storageDir() / file;
  const auto shipped = directories.installDir() / file;
  mTarget = target;
  mConnection = std::make_unique<platform::SqlConnection>(platform::Runtime::queue());
  mConnection->openAsync(
      target, [this](std::optional<platform::SqlError> error) { onOpen(std::move(error)); },
      [shipped, target] { return database_copy::putInPlace(shipped, target); });
}

void SQL::onOpen(std::optional<platform::SqlError> error) {
  if (error) {
    // Set before the waiting calls are answered, so a statement issued from one of their callbacks
    // takes the failed-open path in `run` and isn't queued behind an open that will never succeed.
    mError = errorObject(*error);
    // Nothing waits for good: every queued statement gets the error as its answer.
    std::deque<Call> waiting = std::exchange(mQueue, {});
    for (Call& call : waiting) {
      if (call.callback) call.callback(nlohmann::json{{"error", mError}});
    }
    return;
  }
  mIsReady = true;
  runNextQueued();
}

std::optional<SQL::Handle> SQL::run(const std::string& text, Callback callback) {
  return run(text, nullptr, std::move(callback));
}

std::optional<SQL::Handle> SQL::run(const std::string& text, nlohmann::json params,
                                    Callback callback) {
  if (!mError.is_null()) {
    // The open failed: answered with its error between frames, like any statement.
    if (callback) {
      platform::Runtime::queue().post([callback = std::move(callback), error = mError] {
        callback({{"error", error}});
      });
    }
    return std::nullopt;
  }
  // Inside a finished statement's callback the busy flag is already clear, so the first statement
  // issued there starts at once, while a second one joins the back of the queue.
  if (!mIsReady || mIsBusy) {
    mQueue.push_back(Call{text, std::move(params), std::move(callback)});
    return std::nullopt;
  }
  mIsBusy = true;
  mCallback = std::move(callback);
  return mConnection->executeAsync(text, std::move(params), [this](platform::SqlOutcome outcome) {
    onStatement(std::move(outcome));
  });
}

void SQL::readAside(Read read, ReadDone done) {
  if (!mConnection || !mError.is_null()) {
    // Not opened, or the open failed: answered between frames, like a statement.
    platform::SqlError error{platform::sqlite::kMisuse, "the database is not open"};
    if (!mError.is_null()) {
      error = {mError.value("code", 1), mError.value("message", std::string())};
    }
    if (done) {
      platform::Runtime::queue().post([done = std::move(done), error] { done(error); });
    }
    return;
  }
  ++mReadsOut;
  mConnection->readAsync(std::move(read),
                         [this, done = std::move(done)](std::optional<platform::SqlError> error) {
                           // Lowered before `done` runs, so `isBusy` no longer counts this read
                           // when `done` asks.
                           --mReadsOut;
                           if (error) noteDamage(*error);
                           if (done) done(std::move(error));
                         });
}

void SQL::onStatement(platform::SqlOutcome outcome) {
  // Cleared before the callback so that a follow-up can start directly. With B and C waiting, if
  // A's callback issues D, the order is A, D, B, C.
  mIsBusy = false;
  // Taken before the call: a statement the callback issues sets its own callback.
  Callback callback = std::exchange(mCallback, {});
  if (const auto* error = std::get_if<platform::SqlError>(&outcome)) noteDamage(*error);
  if (callback) {
    nlohmann::json answer = nlohmann::json::object();
    if (auto* result = std::get_if<platform::SqlResult>(&outcome)) {
      nlohmann::json body = nlohmann::json::object();
      if (!result->rows.empty()) body["data"] = std::move(result->rows);
      answer["result"] = std::move(body);
    } else {
      answer["error"] = errorObject(std::get<platform::SqlError>(outcome));
    }
    callback(answer);
  }
  // When the callback has started a statement, the queue stays put, and that statement's own
  // completion comes back here to move it on.
  if (!mIsBusy) runNextQueued();
}

void SQL::noteDamage(const platform::SqlError& error) {
  // The flag is set before the listener is called, so however many statements and reads report
  // damage, the copy is marked and the listener told once.
  if (mDamageNoted || !database_copy::isDamage(error)) return;
  mDamageNoted = true;
  database_copy::markDamaged(mTarget);
  if (mDamageListener) mDamageListener();
}

void SQL::runNextQueued() {
  if (mQueue.empty() || mIsBusy || !mIsReady) return;
  Call next = std::move(mQueue.front());
  mQueue.pop_front();
  // The guards above match those in `run`, so the call taken off the front starts now and can't
  // land at the back of the queue.
  run(next.text, std::move(next.params), std::move(next.callback));
}
