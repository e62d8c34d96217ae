#include "platform/sql/sql_connection.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <variant>

#include "platform/device/main_queue.h"
#include "platform/sql/sql_database.h"
#include "platform/sql/sqlite_db.h"

namespace platform {

namespace {
constexpr int kReadBusyMilliseconds = 5000;
}  // namespace

struct SqlConnection::Worker {
  // A job runs on the worker thread with the database (none until opened) and gives back the
  // closure that delivers its completion on the main thread.
  using Job = std::function<MainQueue::Task(std::optional<SqlDatabase>&)>;

  explicit Worker(MainQueue& queue) : queue(queue), thread([this] { run(); }) {}

  ~Worker() {
    {
      std::lock_guard lock(mutex);
      // Set under the mutex, so the worker cannot miss it between testing its condition and going
      // to sleep.
      stopping = true;
      jobs.clear();
    }
    wake.notify_one();
    thread.join();
  }

  void push(Job job) {
    {
      std::lock_guard lock(mutex);
      jobs.push_back(std::move(job));
    }
    wake.notify_one();
  }

  void run() {
    std::optional<SqlDatabase> database;  // touched by this thread only
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return stopping || !jobs.empty(); });
        if (stopping) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      // The lock is already released here, so push does not wait for a running statement.
      queue.post(job(database));
    }
  }

  MainQueue& queue;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> jobs;
  bool stopping = false;
  std::thread thread;  // last, so it starts once the members above exist
};

SqlConnection::SqlConnection(MainQueue& queue)
    : worker_(std::make_unique<Worker>(queue)),
      alive_(std::make_shared<bool>(true)),
      queue_(queue) {}

SqlConnection::~SqlConnection() {
  *alive_ = false;
  // The statements' worker first: it is the one that hands reads to the reader.
  worker_.reset();
  reader_.reset();
}

void SqlConnection::openAsync(std::filesystem::path file, OpenCallback done, Prepare prepare) {
  file_ = file;
  worker_->push([file = std::move(file), done = std::move(done), prepare = std::move(prepare),
                 alive = alive_](std::optional<SqlDatabase>& database) -> MainQueue::Task {
    std::optional<SqlError> error;
    if (prepare) error = prepare();
    if (!error) {
      auto opened = SqlDatabase::open(file);
      if (auto* db = std::get_if<SqlDatabase>(&opened)) {
        database = std::move(*db);
      } else {
        error = std::get<SqlError>(std::move(opened));
      }
    }
    return [done, alive, error = std::move(error)] {
      if (*alive && done) done(error);
    };
  });
}

std::uint64_t SqlConnection::executeAsync(std::string text, SqlParams params,
                                          StatementCallback done) {
  worker_->push([text = std::move(text), params = std::move(params), done = std::move(done),
                 alive = alive_](std::optional<SqlDatabase>& database) -> MainQueue::Task {
    SqlOutcome outcome = database
                             ? database->execute(text, params)
                             : SqlOutcome(SqlError{sqlite::kMisuse, "the database is not open"});
    // Mutable, so that the outcome with its rows can be moved into the callback.
    return [done, alive, outcome = std::move(outcome)]() mutable {
      if (*alive && done) done(std::move(outcome));
    };
  });
  // Handles count up from 1 in call order. The counter has no lock, so calls must come from one
  // thread.
  return nextHandle_++;
}

void SqlConnection::readAsync(Read read, OpenCallback done) {
  if (!reader_) reader_ = std::make_unique<Worker>(queue_);
  // Behind the open on the statements' worker, which passes it on to the reader at once.
  worker_->push(
      [file = file_, read = std::move(read), done = std::move(done), alive = alive_,
       reader = reader_.get()](std::optional<SqlDatabase>& database) mutable -> MainQueue::Task {
        if (!database) {
          return [done, alive] {
            if (*alive && done) done(SqlError{sqlite::kMisuse, "the database is not open"});
          };
        }
        reader->push([file = std::move(file), read = std::move(read), done = std::move(done),
                      alive](std::optional<SqlDatabase>&) -> MainQueue::Task {
          std::optional<SqlError> error;
          try {
            sqlite::Database db = sqlite::Database::open(file, sqlite::OpenMode::ReadOnly);
            // The app's own writes are short; a read waits for one rather than failing.
            db.setBusyTimeout(kReadBusyMilliseconds);
            read(db);
          } catch (const sqlite::Error& failure) {
            error = SqlError{failure.code(), failure.what()};
          }
          return [done, alive, error = std::move(error)] {
            if (*alive && done) done(error);
          };
        });
        return [] {};
      });
}

}  // namespace platform
