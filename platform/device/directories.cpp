#include "platform/device/directories.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/device/c_file.h"
#include "platform/device/installed.h"
#include "platform/device/main_queue.h"

namespace platform {

namespace {

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
  // Takes over the descriptor. A negative one from a failed open() is accepted and not closed, so
  // callers check get().
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

private:
  int fd_;
};

// Reads up to size bytes; returns how many, or -1 with errno set.
ssize_t readSome(int fd, std::uint8_t* into, std::size_t size) {
  // A read interrupted by a signal before it got any data is simply repeated; 0 means the end of
  // the file.
  for (;;) {
    ssize_t n = ::read(fd, into, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

FileStatus deleteFile(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return FileStatus::success();
  return FileStatus::failure(describeErrno("cannot delete", path));
}

}  // namespace

// One thread that runs the asynchronous deletes in order; started on first use.
class Directories::Worker {
public:
  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    // Joining waits for the jobs still queued, since loop() returns only once the list is empty.
    // The lock is released before this, or the thread could never take it to finish.
    if (thread_.joinable()) thread_.join();
  }

  void run(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
      // Started under the lock, so two first callers cannot both start a thread; the new one waits
      // in loop() for the mutex until this block ends.
      if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
    }
    wake_.notify_all();
  }

private:
  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      // The condition is checked before sleeping, so a job added before the thread got here is not
      // missed.
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, and nothing left to do
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      // The job runs unlocked, so a slow delete does not hold up callers of run().
      lock.unlock();
      job();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

Directories::Directories(std::filesystem::path installDir, std::filesystem::path storageDir,
                         std::filesystem::path settingsDir)
    : installDir_(std::move(installDir)),
      storageDir_(std::move(storageDir)),
      settingsDir_(settingsDir.empty() ? storageDir_ : std::move(settingsDir)),
      worker_(std::make_unique<Worker>()) {
  std::error_code ec;
  if (settingsDir_ != storageDir_) std::filesystem::create_directories(settingsDir_, ec);
  std::filesystem::create_directories(storageDir_, ec);
  if (ec) {
    storageError_ = "cannot create " + storageDir_.string() + ": " + ec.message();
  } else if (!std::filesystem::is_directory(storageDir_, ec)) {
    storageError_ = storageDir_.string() + " is not a folder";
  }
}

// Defined here because destroying the unique_ptr needs the complete Worker type, which the header
// only declares.
Directories::~Directories() = default;

std::filesystem::path Directories::defaultStorageDir() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  // A relative value is ignored, as it would make the storage folder depend on the working
  // directory.
  if (dataHome != nullptr && dataHome[0] == '/') {
    return std::filesystem::path(dataHome) / "velombar";
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / ".local" / "share" / "velombar";
  }
  return std::filesystem::path("velombar-data");
}

std::filesystem::path Directories::defaultSettingsDir() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  if (configHome != nullptr && configHome[0] == '/') {
    return std::filesystem::path(configHome) / "velombar";
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / ".config" / "velombar";
  }
  return defaultStorageDir();
}

bool Directories::exists(const std::filesystem::path& path) const {
  std::error_code ec;
  // With the error_code form a path that cannot be examined, for instance for lack of permission,
  // counts as absent instead of throwing.
  return std::filesystem::is_regular_file(path, ec);
}

FileBytes Directories::readFile(const std::filesystem::path& path) const {
  return readFileBytes(path, kMaxReadBytes);
}

FileStatus Directories::writeFile(const std::filesystem::path& path,
                                  std::span<const std::uint8_t> bytes) const {
  return writeFileAtomically(path, bytes);
}

FileStatus Directories::copyFile(const std::filesystem::path& from,
                                 const std::filesystem::path& to) const {
  // The source is opened before the writer exists, so a missing source leaves no temporary file
  // behind.
  FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (source.get() < 0) return FileStatus::failure(describeErrno("cannot open", from));
  AtomicFileWriter writer(to);
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    ssize_t n = readSome(source.get(), chunk, sizeof chunk);
    // Returning without commit() lets the writer's destructor drop the partial copy and leaves the
    // target as it was.
    if (n < 0) return FileStatus::failure(describeErrno("cannot read", from));
    if (n == 0) break;
    // A failed append only ends the loop; commit() below then returns the kept error without
    // renaming.
    if (!writer.append(std::span<const std::uint8_t>(chunk, static_cast<std::size_t>(n)))) break;
  }
  return writer.commit();
}

void Directories::deleteAsync(std::filesystem::path path, MainQueue& queue, DeleteDone done) {
  // The queue is captured by address. The lambda is mutable so that the job can move done and the
  // status into the posted closure.
  worker_->run([path = std::move(path), queue = &queue, done = std::move(done)]() mutable {
    FileStatus status = deleteFile(path);
    if (done) queue->post([done = std::move(done), status = std::move(status)] { done(status); });
  });
}

void Directories::deleteAsync(std::filesystem::path path, DeleteDone done) {
  if (MainQueue* queue = Installed<MainQueue>::get()) {
    deleteAsync(std::move(path), *queue, std::move(done));
    return;
  }
  worker_->run([path = std::move(path)] { deleteFile(path); });
}

}  // namespace platform
