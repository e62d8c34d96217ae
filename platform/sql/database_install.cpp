/*
 * Puts a shipped database at its target path and judges whether a file can be used as one.
 * installDatabase peeks at the first two bytes, streams the file through inflateInto or copyInto
 * into one AtomicFileWriter, and commits once the whole stream went through. databaseLooksSound
 * works apart from that: it compares the file's size with the page count SQLite reports and looks
 * up the wanted tables in the schema.
 */
#include "platform/sql/database_install.h"

#include <zlib.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "platform/device/c_file.h"
#include "platform/sql/sqlite_db.h"

namespace platform {

namespace {

// The bytes 0x78 0x9C pass: the low nibble is 8, the high one 7, and 0x789C is 30876, which is 31
// times 996. A plain SQLite file starts with 'S', 0x53, whose low nibble 3 rules it out.
bool looksLikeZlib(const std::uint8_t* head, std::size_t size) {
  // CMF: deflate with a window up to 32 KiB; the header's check bits make it a multiple of 31.
  return size >= 2 && (head[0] & 0x0F) == 8 && (head[0] >> 4) <= 7 &&
         ((head[0] << 8) | head[1]) % 31 == 0;
}

// Streams the inflated bytes of in into out; false on a damaged or unfinished stream.
bool inflateInto(std::FILE* in, AtomicFileWriter& out, std::string& error) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) {
    error = "cannot start inflating";
    return false;
  }
  std::array<std::uint8_t, std::size_t{64} * 1024> input{};
  std::array<std::uint8_t, std::size_t{256} * 1024> output{};
  int rc = Z_OK;
  bool ok = true;
  while (ok && rc != Z_STREAM_END) {
    zs.avail_in = static_cast<uInt>(std::fread(input.data(), 1, input.size(), in));
    if (zs.avail_in == 0) {
      error =
          std::ferror(in) ? "cannot read the shipped database" : "shipped database is cut short";
      ok = false;
      break;
    }
    zs.next_in = input.data();
    // One block of input can inflate to several blocks of output, so this loop drains it before
    // more is read.
    while (zs.avail_in > 0 && rc != Z_STREAM_END) {
      zs.next_out = output.data();
      zs.avail_out = static_cast<uInt>(output.size());
      rc = ::inflate(&zs, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END) {
        error = "shipped database does not inflate";
        ok = false;
        break;
      }
      if (!out.append({output.data(), output.size() - zs.avail_out})) {
        error = "cannot write the database copy";
        ok = false;
        break;
      }
    }
  }
  inflateEnd(&zs);
  return ok;
}

bool copyInto(std::FILE* in, AtomicFileWriter& out, std::string& error) {
  std::array<std::uint8_t, std::size_t{256} * 1024> buffer{};
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
    if (!out.append({buffer.data(), n})) {
      error = "cannot write the database copy";
      return false;
    }
  }
  if (std::ferror(in)) {
    error = "cannot read the shipped database";
    return false;
  }
  return true;
}

}  // namespace

InstallOutcome installDatabase(const std::filesystem::path& shipped,
                               const std::filesystem::path& target) {
  File in(std::fopen(shipped.c_str(), "rbe"));
  if (!in) return {FileStatus::failure("no shipped database at " + shipped.string())};
  std::uint8_t head[2] = {0, 0};
  const std::size_t got = std::fread(head, 1, sizeof head, in.get());
  // The two bytes looked at are part of the data, so the real pass starts from the beginning
  // again.
  std::rewind(in.get());

  AtomicFileWriter out(target);
  std::string error;
  const bool zlib = looksLikeZlib(head, got);
  // inflate reports the stream's end only once the Adler-32 trailer matched what it inflated.
  const bool ok = zlib ? inflateInto(in.get(), out, error) : copyInto(in.get(), out, error);
  if (!ok) return {FileStatus::failure(error)};
  FileStatus committed = out.commit();
  // Read before the return moves committed away.
  const bool checksummed = zlib && committed.ok();
  return {std::move(committed), checksummed};
}

bool databaseLooksSound(const std::filesystem::path& file,
                        std::span<const std::string_view> tables) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  const auto size = std::filesystem::file_size(file, ec);
  // SQLite takes an empty file for a valid database without tables, so it is turned away here.
  if (ec || size == 0) return false;

  try {
    auto db = sqlite::Database::open(file, sqlite::OpenMode::ReadOnly);
    auto single = [&](const char* sql) {
      auto statement = db.prepare(sql);
      return statement.step() ? statement.column<std::int64_t>(0) : std::int64_t{0};
    };
    const std::int64_t pages = single("PRAGMA page_count");
    // With 4096-byte pages, a header counting 10 of them needs 40960 bytes: a file of 40000 is
    // refused, a longer one is not.
    const std::int64_t pageSize = single("PRAGMA page_size");
    if (single("SELECT count(*) FROM sqlite_master WHERE type = 'table'") == 0) return false;
    // A copy cut short has fewer bytes than its header counts pages.
    if (pages <= 0 || static_cast<std::uintmax_t>(pages * pageSize) > size) return false;

    auto named = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    for (std::string_view table : tables) {
      // SQLite refuses new values on a statement that has been stepped and not reset.
      named.reset();
      if (!named.bind(1, table).step()) return false;
    }
  } catch (const sqlite::Error&) {
    return false;
  }
  return true;
}

}  // namespace platform
