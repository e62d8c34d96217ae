/*
 * Keeps a whole key-value file in memory as a sorted map and writes it back on request. Opening
 * stamps, reads and decodes the file, and renames it away if that fails; gets and sets touch the
 * map alone until flush() encodes it. The stamp and bytes remembered from the last read or write
 * let flush() skip needless writes. An empty file_ or a set readOnly_ stops saving for good. A
 * store has no lock of its own, so threads sharing one must coordinate.
 */
#include "platform/device/local_store.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>

#include <sys/stat.h>
#include <zlib.h>

#include "platform/codec/cbor_bounds.h"
#include "platform/device/atomic_file.h"
#include "platform/device/c_file.h"

namespace platform {

namespace {

constexpr char kMagic[8] = {'V', 'L', 'B', 'S', 'T', 'O', 'R', 'E'};
constexpr std::uint32_t kVersion = 1;
constexpr std::uint8_t kKindBytes = 1;
constexpr std::uint8_t kKindObject = 2;
constexpr std::size_t kHeaderSize = sizeof kMagic + 4 + 4;
constexpr std::size_t kChecksumSize = 4;

// The device-wide backup choice; nothing on the desktop reads it but the app's tests.
std::atomic<bool> gExcludedFromBackup{false};

// With no slash and no leading dot, a name cannot leave its directory. The longest name set aside
// takes 200 + 6 (".store") + 12 (".unreadable-") + 10 digits + 3 ("-99") = 231 bytes, within the
// 255 that common file systems allow.
bool validName(std::string_view name) {
  if (name.empty() || name.front() == '.' || name.size() > 200) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
  });
}

// Shifts give the same byte order on any host: 258 is stored as 00 00 01 02.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void putBlock(std::vector<std::uint8_t>& out, const std::uint8_t* data, std::size_t size) {
  putU32(out, static_cast<std::uint32_t>(size));
  out.insert(out.end(), data, data + size);
}

std::uint32_t checksum(std::span<const std::uint8_t> bytes) {
  // With Z_NULL, crc32 returns its required starting value. Each later call continues from the
  // previous result, so the pieces give the same sum as one pass.
  uLong crc = ::crc32(0L, Z_NULL, 0);
  // crc32 takes a uInt length; feed large inputs in pieces.
  std::size_t done = 0;
  while (done < bytes.size()) {
    auto piece = static_cast<uInt>(
        std::min<std::size_t>(bytes.size() - done, std::numeric_limits<uInt>::max()));
    crc = ::crc32(crc, bytes.data() + done, piece);
    done += piece;
  }
  return static_cast<std::uint32_t>(crc);
}

// Reads the fields of a store file front to back; every read checks the bounds.
class Reader {
public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool u8(std::uint8_t& v) {
    if (left() < 1) return false;
    v = bytes_[pos_++];
    return true;
  }
  bool u32(std::uint32_t& v) {
    if (left() < 4) return false;
    v = (std::uint32_t{bytes_[pos_]} << 24) | (std::uint32_t{bytes_[pos_ + 1]} << 16) |
        (std::uint32_t{bytes_[pos_ + 2]} << 8) | std::uint32_t{bytes_[pos_ + 3]};
    pos_ += 4;
    return true;
  }
  bool block(std::span<const std::uint8_t>& v) {
    std::uint32_t size = 0;
    // Comparing with left() avoids computing pos_ + size, which could overflow. A failure here may
    // leave pos_ past the length field, so a Reader is of no use after a false. The returned span
    // points into the input and lives only as long as it.
    if (!u32(size) || left() < size) return false;
    v = bytes_.subspan(pos_, size);
    pos_ += size;
    return true;
  }
  std::size_t left() const { return bytes_.size() - pos_; }

private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

// The whole file, or nullopt when it cannot be read or is larger than any store.
std::optional<std::vector<std::uint8_t>> readCapped(const std::filesystem::path& file) {
  // The "e" opens the file close-on-exec, so a process started meanwhile does not inherit it.
  const File handle(std::fopen(file.c_str(), "rbe"));
  FILE* f = handle.get();
  if (!f) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[64 * 1024];
  std::size_t n;
  bool failed = false;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    // Counts the bytes really read, so the cap holds even if the file grows meanwhile. Exactly
    // 8388608 bytes still pass; one more fails.
    if (bytes.size() + n > LocalStore::kMaxFileBytes) {
      failed = true;
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  // fread returns 0 both at the end and on an error; ferror tells a complete file from a cut one.
  failed = failed || std::ferror(f) != 0;
  if (failed) return std::nullopt;
  return bytes;
}

// Moves an unreadable store file (or whatever stands in its place) to a name of its own;
// the new name, or empty when it could not be moved.
std::filesystem::path setAside(const std::filesystem::path& file) {
  const auto stamp = std::to_string(static_cast<long long>(std::time(nullptr)));
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto name = file.filename().string() + ".unreadable-" + stamp;
    if (attempt > 0) name += "-" + std::to_string(attempt);
    auto target = file.parent_path() / name;
    std::error_code ec;
    // rename would replace an existing file, so the name has to be free: a second file set aside
    // in the same second gets "-1". symlink_status counts even a dangling link as taken.
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) continue;
    std::filesystem::rename(file, target, ec);
    if (!ec) return target;
    return {};
  }
  return {};
}

}  // namespace

std::filesystem::path LocalStore::fileFor(const std::filesystem::path& dir, std::string_view name) {
  if (!validName(name)) return {};
  return dir / (std::string(name) + ".store");
}

LocalStore LocalStore::open(const std::filesystem::path& dir, std::string_view name) {
  auto file = fileFor(dir, name);
  if (file.empty()) {
    LocalStore store({}, {});
    store.lastError_ = "not a store name: " + std::string(name);
    return store;
  }
  removeStaleTemporaries(file);
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(file, ec);
  if (ec || status.type() == std::filesystem::file_type::not_found) {
    // A missing file may set ec too, so the type decides. Only a known absence is remembered;
    // after any other error seen_ stays false and the next flush() writes.
    const bool missing = status.type() == std::filesystem::file_type::not_found;
    LocalStore store(std::move(file), Entries{});
    if (missing) store.remember(std::nullopt, {});
    return store;
  }

  std::optional<Entries> entries;
  // Taken before the read: a file changed while it is read shows another stamp at the flush.
  const std::optional<FileStamp> stamp = stampOf(file);
  std::optional<std::vector<std::uint8_t>> bytes;
  // The status is that of the path itself, so a symbolic link, like a folder or a pipe, is not
  // read. It goes on to setAside(), which renames the link and leaves its target alone.
  if (status.type() == std::filesystem::file_type::regular) {
    bytes = readCapped(file);
    if (bytes) entries = decode(*bytes);
  }
  if (entries) {
    LocalStore store(std::move(file), std::move(*entries));
    // Remembering without a stamp would mean that no file was there, so in that case nothing is
    // remembered.
    if (stamp) store.remember(stamp, std::move(*bytes));
    return store;
  }

  // Unreadable: kept for the rider, never written over. The store works on empty.
  LocalStore store(file, Entries{});
  // seen_ stays false here, so the next flush() writes a fresh file under the freed name.
  store.setAside_ = setAside(file);
  if (store.setAside_.empty()) {
    store.readOnly_ = true;
    store.lastError_ = "cannot read or move aside " + file.string();
  }
  return store;
}

// The entries are dropped even when the result is false. A stamp remembered from the moved file
// needs no reset: the path now has none, so the next flush() sees a difference and writes.
bool LocalStore::setAsideAsUnreadable() {
  entries_.clear();
  if (file_.empty() || readOnly_) return false;
  setAside_ = setAside(file_);
  if (setAside_.empty()) {
    readOnly_ = true;
    lastError_ = "cannot move aside " + file_.string();
    return false;
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> LocalStore::getBytes(std::string_view key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&it->second)) return *bytes;
  return std::nullopt;
}

// A key holds one value of one kind: setting bytes over an object replaces it, and getObject()
// then gives nullopt.
void LocalStore::setBytes(std::string_view key, std::vector<std::uint8_t> bytes) {
  entries_.insert_or_assign(std::string(key), Value(std::move(bytes)));
}

std::optional<nlohmann::json> LocalStore::getObject(std::string_view key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  if (const auto* object = std::get_if<nlohmann::json>(&it->second)) return *object;
  return std::nullopt;
}

void LocalStore::setObject(std::string_view key, nlohmann::json value) {
  entries_.insert_or_assign(std::string(key), Value(std::move(value)));
}

void LocalStore::remove(std::string_view key) {
  auto it = entries_.find(key);
  if (it != entries_.end()) entries_.erase(it);
}

bool LocalStore::contains(std::string_view key) const {
  return entries_.find(key) != entries_.end();
}

std::vector<std::string> LocalStore::keys() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& [key, value] : entries_) out.push_back(key);
  return out;
}

bool LocalStore::flush() {
  if (file_.empty()) {
    // Keeps the more precise reason that open() leaves for a refused name.
    if (lastError_.empty()) lastError_ = "store has no file";
    return false;
  }
  if (readOnly_) return false;
  std::vector<std::uint8_t> bytes = encode(entries_);
  // Equal stamps show the file is the one last seen, and equal bytes that a write would change
  // nothing. If no file was seen and none exists now, both stamps are nullopt and only an empty
  // map skips the write, so the first entry creates the file.
  if (seen_ && stampOf(file_) == seenStamp_ &&
      (seenStamp_ ? seenBytes_ == bytes : entries_.empty())) {
    lastError_.clear();
    return true;
  }
  FileStatus status = writeFileAtomically(file_, bytes);
  lastError_ = status.error;
  if (status.ok()) {
    // The stamp is taken again after the write, since the old one no longer describes the file.
    remember(stampOf(file_), std::move(bytes));
  } else {
    // After a failed write the remembered state is dropped, so the next flush() tries again
    // instead of comparing.
    seen_ = false;
  }
  return status.ok();
}

std::optional<LocalStore::FileStamp> LocalStore::stampOf(const std::filesystem::path& file) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) return std::nullopt;
  // The change time is used because programs can set a modification time back, but not this one.
  return FileStamp{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                   static_cast<std::uint64_t>(info.st_size),
                   static_cast<std::int64_t>(info.st_ctim.tv_sec),
                   static_cast<std::int64_t>(info.st_ctim.tv_nsec)};
}

void LocalStore::remember(std::optional<FileStamp> stamp, std::vector<std::uint8_t> bytes) {
  seen_ = true;
  seenStamp_ = stamp;
  seenBytes_ = std::move(bytes);
}

void LocalStore::setExcludedFromBackup(bool excluded) {
  gExcludedFromBackup.store(excluded);
}

bool LocalStore::excludedFromBackup() {
  return gExcludedFromBackup.load();
}

// The map's order makes equal entries encode to equal bytes, except that objects depend on their
// own contents' order; flush() compares these bytes. An empty store takes 8 + 4 + 4 + 4 = 20
// bytes, and key "a" with two bytes of value adds 1 + 4 + 1 + 4 + 2 = 12.
std::vector<std::uint8_t> LocalStore::encode(const Entries& entries) {
  std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
  putU32(out, kVersion);
  putU32(out, static_cast<std::uint32_t>(entries.size()));
  for (const auto& [key, value] : entries) {
    const auto* keyBytes = reinterpret_cast<const std::uint8_t*>(key.data());
    if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&value)) {
      out.push_back(kKindBytes);
      putBlock(out, keyBytes, key.size());
      putBlock(out, bytes->data(), bytes->size());
    } else {
      std::vector<std::uint8_t> cbor = nlohmann::json::to_cbor(std::get<nlohmann::json>(value));
      out.push_back(kKindObject);
      putBlock(out, keyBytes, key.size());
      putBlock(out, cbor.data(), cbor.size());
    }
  }
  // The sum is computed before putU32 appends it, so it covers all bytes but itself.
  putU32(out, checksum(out));
  return out;
}

std::optional<LocalStore::Entries> LocalStore::decode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kHeaderSize + kChecksumSize) return std::nullopt;
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;

  // The size check above keeps first() and last() within range. Leaving the trailer out of body
  // means no entry can run into the checksum.
  auto body = bytes.first(bytes.size() - kChecksumSize);
  Reader trailer(bytes.last(kChecksumSize));
  std::uint32_t stored = 0;
  if (!trailer.u32(stored) || stored != checksum(body)) return std::nullopt;

  Reader in(body.subspan(sizeof kMagic));
  std::uint32_t version = 0, count = 0;
  if (!in.u32(version) || version != kVersion || !in.u32(count)) return std::nullopt;

  Entries entries;
  // Nothing is reserved from count, so one that is too large just fails when the bytes run out. If
  // a key occurs twice, the later entry wins.
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint8_t kind = 0;
    std::span<const std::uint8_t> key, value;
    if (!in.u8(kind) || !in.block(key) || !in.block(value)) return std::nullopt;
    std::string name(reinterpret_cast<const char*>(key.data()), key.size());
    if (kind == kKindBytes) {
      entries.insert_or_assign(std::move(name),
                               Value(std::vector<std::uint8_t>(value.begin(), value.end())));
    } else if (kind == kKindObject) {
      auto object = codec::decodeBoundedCbor(value);
      // One undecodable object rejects the whole store, so open() sets the file aside instead of
      // losing that entry at the next save.
      if (!object) return std::nullopt;
      entries.insert_or_assign(std::move(name), Value(std::move(*object)));
    } else {
      return std::nullopt;
    }
  }
  // Leftover bytes mean the count and the entries disagree, which is refused as well.
  if (in.left() != 0) return std::nullopt;
  return entries;
}

}  // namespace platform
