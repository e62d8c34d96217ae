#pragma once
// A named local key-value store in one file, kept in memory while open and written back by
// flush(). Each entry holds either bytes or a plain serialised object (lists, maps, texts,
// numbers, booleans, null), held as nlohmann::json.
//
// File "<dir>/<name>.store", all integers big-endian:
//
//   offset  size  field
//   0       8     magic "VLBSTORE"
//   8       4     format version (1)
//   12      4     entry count n
//   16      ...   n entries, in key order, each:
//                   1  kind: 1 = bytes, 2 = object
//                   4  key length k, then k bytes of key
//                   4  value length v, then v bytes of value
//                      (bytes as given; an object as CBOR, RFC 8949)
//   end-4   4     CRC-32 (zlib's) of every byte before it
//
// A missing file opens as an empty store. A file that cannot be read, is larger than
// kMaxFileBytes, short, of another version, fails its checksum or holds a value that does not
// decode (or nests deeper or declares more than the bytes hold) is never written over: it is
// moved aside to "<name>.store.unreadable-<unix time>" (setAsideFile() names it) and the
// store opens empty; when it cannot even be moved, the store opens empty and never saves.
// flush() saves atomically (see atomic_file.h), so a crash leaves the old or the new file;
// the temporary file of a crashed save ("<name>.store.tmp-<pid>") is never read.
//
// Tests make a flush fail between writing and renaming with platform::SaveFaultScope.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

class LocalStore {
public:
  // No store is anywhere near this; a larger file is not read at all.
  static constexpr std::size_t kMaxFileBytes = std::size_t{8} << 20;

  // Opens the named store in dir. A name is letters, digits, '-', '_' and '.', not starting
  // with '.'; another name opens an empty store that never saves.
  static LocalStore open(const std::filesystem::path& dir, std::string_view name);

  // The file behind the store named name in dir (empty for a name open() refuses).
  static std::filesystem::path fileFor(const std::filesystem::path& dir, std::string_view name);

  // nullopt when the key is missing or holds an object.
  std::optional<std::vector<std::uint8_t>> getBytes(std::string_view key) const;
  void setBytes(std::string_view key, std::vector<std::uint8_t> bytes);
  // nullopt when the key is missing or holds bytes.
  std::optional<nlohmann::json> getObject(std::string_view key) const;
  // Integers, reals, texts (any bytes, UTF-8 or not) and booleans keep their kinds.
  void setObject(std::string_view key, nlohmann::json value);
  void remove(std::string_view key);
  bool contains(std::string_view key) const;
  std::vector<std::string> keys() const;

  // Writes the store to its file atomically; false when it could not (the file then keeps
  // its previous contents) with the reason in lastError(). Writes (and syncs) nothing when
  // the file, untouched since this store last read or wrote it, already holds these entries,
  // or when there is no file and no entry to put in one.
  bool flush();
  const std::string& lastError() const { return lastError_; }
  const std::filesystem::path& file() const { return file_; }
  // Where open() moved an unreadable file; empty when the file read cleanly or was missing.
  const std::filesystem::path& setAsideFile() const { return setAside_; }
  // For a caller that finds the entries of the wrong types (a list where a map belongs): the
  // file is moved aside like an unreadable one and the store goes on empty. False when the
  // file could not be moved (the store then never saves).
  bool setAsideAsUnreadable();
  // True when the file was there but could not be read (set aside or not).
  bool unreadable() const { return !setAside_.empty() || readOnly_; }

  // Keeps local stores out of the device's backups. Desktop backups know no such marker, so
  // this only records the choice.
  static void setExcludedFromBackup(bool excluded);
  static bool excludedFromBackup();

  // The serialised form of entries, and back; nullopt when bytes are no valid store. Used by
  // open() and flush(), and by tests that damage a file on purpose.
  using Value = std::variant<std::vector<std::uint8_t>, nlohmann::json>;
  using Entries = std::map<std::string, Value, std::less<>>;
  static std::vector<std::uint8_t> encode(const Entries& entries);
  static std::optional<Entries> decode(std::span<const std::uint8_t> bytes);

private:
  // Which file a path names, and its size and time of change: a file replaced or changed
  // since shows another stamp.
  struct FileStamp {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t changedSeconds = 0, changedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
  };
  static std::optional<FileStamp> stampOf(const std::filesystem::path& file);

  LocalStore(std::filesystem::path file, Entries entries)
      : file_(std::move(file)), entries_(std::move(entries)) {}
  void remember(std::optional<FileStamp> stamp, std::vector<std::uint8_t> bytes);

  std::filesystem::path file_;
  Entries entries_;
  std::string lastError_;
  std::filesystem::path setAside_;
  bool readOnly_ = false;  // unreadable and still in place: never written over
  // What this store last saw at its file: whether it knows, the file's stamp (none: there
  // was no file) and the bytes it held.
  bool seen_ = false;
  std::optional<FileStamp> seenStamp_;
  std::vector<std::uint8_t> seenBytes_;
};

}  // namespace platform
