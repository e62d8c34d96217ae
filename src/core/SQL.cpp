#include "core/SQL.h"

#include <utility>

#include "platform/codec/zlib_stream.h"
#include "platform/device/directories.h"
#include "platform/device/runtime.h"
#include "platform/sql/sql_connection.h"

namespace {

// Far above any data release, low enough that a corrupt stream cannot exhaust memory.
constexpr std::size_t kMaxInflatedDatabase = std::size_t{1} << 30;

nlohmann::json errorObject(const platform::SqlError& error) {
  return {{"code", error.code}, {"message", error.message}};
}

// On first run the shipped file becomes the user's copy; it may ship zlib-compressed, and a
// file that does not inflate is taken as a plain database and kept as copied.
void installFirstCopy(const platform::Directories& directories, const std::string& file) {
  const auto target = directories.storageDir() / file;
  const auto shipped = directories.installDir() / file;
  if (directories.exists(target) || !directories.exists(shipped)) return;
  if (!directories.copyFile(shipped, target)) return;  // the open reports the missing file
  platform::FileBytes copy = directories.readFile(target);
  if (!copy) return;
  if (auto inflated = platform::codec::inflateZlib(copy.bytes, kMaxInflatedDatabase)) {
    // A failed rewrite leaves the compressed copy, which the open then refuses.
    directories.writeFile(target, *inflated);
  }
}

}  // namespace

std::unique_ptr<SQL> SQL::sInstance;

SQL& SQL::instance() {
  if (!sInstance) sInstance.reset(new SQL());
  return *sInstance;
}

void SQL::resetForTesting() {
  sInstance.reset();
}

SQL::SQL() = default;
SQL::~SQL() = default;

void SQL::openAsync(const std::string& file) {
  if (mOpenStarted) return;
  mOpenStarted = true;
  platform::Directories& directories = platform::Runtime::directories();
  installFirstCopy(directories, file);
  mConnection = std::make_unique<platform::SqlConnection>(platform::Runtime::queue());
  mConnection->openAsync(directories.storageDir() / file,
                         [this](std::optional<platform::SqlError> error) { onOpen(error); });
}

void SQL::onOpen(std::optional<platform::SqlError> error) {
  if (error) {
    mError = errorObject(*error);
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

void SQL::onStatement(platform::SqlOutcome outcome) {
  mIsBusy = false;
  // Taken before the call: a statement the callback issues sets its own callback.
  Callback callback = std::exchange(mCallback, {});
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
  if (!mIsBusy) runNextQueued();
}

void SQL::runNextQueued() {
  if (mQueue.empty() || mIsBusy || !mIsReady) return;
  Call next = std::move(mQueue.front());
  mQueue.pop_front();
  run(next.text, std::move(next.params), std::move(next.callback));
}
