#pragma once
// The app's two folders and the file operations it performs on them.
//
//   install directory  what the build produced: assets, the shipped database, resources.
//                      Read only as far as the app is concerned.
//   storage directory  the app's private storage: the user's copy of the database and the
//                      local key-value stores (the rider's data: bookmarks).
//   settings directory where the settings store lives: $XDG_CONFIG_HOME/velombar for a
//                      rider's run, the storage directory when one was named.
//                      $XDG_DATA_HOME/velombar by default (else
//                      ~/.local/share/velombar); the command line can point it elsewhere,
//                      and every test uses a fresh temporary one.
//
// Writes and copies are atomic (see atomic_file.h). Errors come back as values with a
// readable message; nothing here throws.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/device/atomic_file.h"
#include "platform/device/whole_file.h"

namespace platform {

class MainQueue;

class Directories {
public:
  using DeleteDone = std::function<void(FileStatus)>;

  // Far above anything the app reads whole (the rail map, the map page).
  static constexpr std::size_t kMaxReadBytes = std::size_t{256} << 20;

  // storageDir is created (with its parents) if missing; a failure to create it is kept in
  // storageError() and the later operations on it report their own errors.
  // settingsDir holds the settings; empty: the storage directory itself (a run given a data
  // folder keeps everything there).
  Directories(std::filesystem::path installDir, std::filesystem::path storageDir,
              std::filesystem::path settingsDir = {});
  // Waits for the deletes still running; their completions are still posted.
  ~Directories();
  Directories(const Directories&) = delete;
  Directories& operator=(const Directories&) = delete;

  const std::filesystem::path& installDir() const { return installDir_; }
  const std::filesystem::path& storageDir() const { return storageDir_; }
  const std::filesystem::path& settingsDir() const { return settingsDir_; }
  const std::string& storageError() const { return storageError_; }

  // $XDG_DATA_HOME/velombar when XDG_DATA_HOME is set to an absolute path, else
  // $HOME/.local/share/velombar; ./velombar-data when neither can be found.
  static std::filesystem::path defaultStorageDir();
  // $XDG_CONFIG_HOME/velombar when XDG_CONFIG_HOME is set to an absolute path, else
  // $HOME/.config/velombar; the default storage directory when neither can be found.
  static std::filesystem::path defaultSettingsDir();

  // A regular file (or a link to one) exists at path.
  bool exists(const std::filesystem::path& path) const;
  // The whole file (readFileBytes), up to kMaxReadBytes.
  FileBytes readFile(const std::filesystem::path& path) const;
  // Replaces (or creates) path with bytes, atomically.
  FileStatus writeFile(const std::filesystem::path& path,
                       std::span<const std::uint8_t> bytes) const;
  // Copies from to to, atomically: a copy cut short never leaves a partial target.
  FileStatus copyFile(const std::filesystem::path& from, const std::filesystem::path& to) const;

  // Deletes path on a worker thread and posts done (when given) to queue. Deleting a file
  // that does not exist succeeds. Deletes run one at a time, in the order asked for.
  void deleteAsync(std::filesystem::path path, MainQueue& queue, DeleteDone done = {});
  // The same, posting to the runtime's main queue; with no runtime installed the delete
  // still happens and the completion is dropped.
  void deleteAsync(std::filesystem::path path, DeleteDone done = {});

private:
  class Worker;

  std::filesystem::path installDir_;
  std::filesystem::path storageDir_;
  std::filesystem::path settingsDir_;
  std::string storageError_;
  std::unique_ptr<Worker> worker_;
};

}  // namespace platform
