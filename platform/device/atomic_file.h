#pragma once
// Writing a file so that a crash or a failure part-way leaves either the old or the new
// contents, never a torn file: the bytes go to "<target>.tmp-<pid>" beside the target, are flushed
// and synced to the disk, and only then renamed over the target (and the folder synced, so
// the rename itself survives a power cut). A temporary file that a crashed save left behind
// is never read; removeStaleTemporaries() clears those of processes no longer running.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The outcome of a file operation: ok, or a readable reason.
struct FileStatus {
  std::string error;  // empty when the operation succeeded

  bool ok() const { return error.empty(); }
  explicit operator bool() const { return ok(); }
  static FileStatus success() { return {}; }
  static FileStatus failure(std::string message);
};

// The temporary file a save of target writes before it renames it into place.
// Unique per process, so two processes saving one target never share it.
std::filesystem::path temporaryPathFor(const std::filesystem::path& target);
// Removes the temporary files of target left by processes that are no longer running.
void removeStaleTemporaries(const std::filesystem::path& target);

// How much of a save must survive a power cut. kSynced: the file and the rename both (the
// rider's data). kUnsynced: renamed into place unsynced, so a crash of the process still
// leaves the old or the new file, but a power cut may lose the save or leave the file empty;
// only for files whose loss costs work, never data (markers, records of a check).
enum class Durability { kSynced, kUnsynced };

// Builds the new contents of one file piece by piece; nothing is visible at the target
// until commit() succeeds. Destroying an uncommitted writer removes its temporary file.
class AtomicFileWriter {
public:
  explicit AtomicFileWriter(std::filesystem::path target,
                            Durability durability = Durability::kSynced);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // False once any write failed (the failure is kept for commit()).
  bool append(std::span<const std::uint8_t> bytes);
  // Syncs (when kSynced), closes and renames the temporary file over the target.
  FileStatus commit();

private:
  void fail(std::string message);

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;
  Durability durability_;
  std::string error_;
  bool committed_ = false;
  bool leaveTemporary_ = false;  // an injected crash keeps the temporary file
};

// Replaces target with bytes atomically.
FileStatus writeFileAtomically(const std::filesystem::path& target,
                               std::span<const std::uint8_t> bytes,
                               Durability durability = Durability::kSynced);
// The same for a text, written as its bytes.
FileStatus writeTextAtomically(const std::filesystem::path& target, std::string_view text,
                               Durability durability = Durability::kSynced);

// Test-only fault injection. While a SaveFaultScope lives, every atomic save (a key-value
// store's flush, Directories::writeFile and copyFile) stops after the temporary file has
// been written and synced, before the rename, and reports failure:
//   kFailBeforeRename  the save notices the fault and removes its temporary file, as a save
//                      that fails cleanly would;
//   kCrashBeforeRename the temporary file stays behind, as if the process died there.
// In both cases the target keeps its previous contents. Scopes nest; the innermost wins.
enum class SaveFault { kNone, kFailBeforeRename, kCrashBeforeRename };

class SaveFaultScope {
public:
  explicit SaveFaultScope(SaveFault fault);
  ~SaveFaultScope();
  SaveFaultScope(const SaveFaultScope&) = delete;
  SaveFaultScope& operator=(const SaveFaultScope&) = delete;

private:
  SaveFault previous_;
};

}  // namespace platform
