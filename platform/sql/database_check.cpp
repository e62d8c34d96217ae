/*
 * Answers three questions about a database file without changing it: whether it has the expected
 * tables and columns, whether SQLite finds it sound, and which user version its header carries.
 * The first two open it read-only through SQLite and turn its errors into false. The third reads
 * the header bytes directly, so it also works on a zlib-compressed file, inflating just the first
 * 100 bytes.
 */
#include "platform/sql/database_check.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/c_file.h"
#include "platform/sql/sqlite_db.h"

namespace platform {

namespace {

constexpr std::size_t kHeaderSize = 100;
constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with its terminating zero
constexpr std::size_t kUserVersionAt = 60;

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values other than EOF, hence the casts for
           // bytes above 127.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The first bytes of the inflated stream; fewer when the stream is shorter or damaged.
std::size_t inflateHead(std::FILE* in, std::uint8_t* out, std::size_t wanted) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return 0;
  std::array<std::uint8_t, 4096> input{};
  zs.next_out = out;
  zs.avail_out = static_cast<uInt>(wanted);
  int rc = Z_OK;
  while (zs.avail_out > 0 && rc == Z_OK) {
    if (zs.avail_in == 0) {
      zs.avail_in = static_cast<uInt>(std::fread(input.data(), 1, input.size(), in));
      zs.next_in = input.data();
      // The file ended before the stream did; what has been inflated so far still counts.
      if (zs.avail_in == 0) break;
    }
    rc = ::inflate(&zs, Z_NO_FLUSH);
  }
  // avail_out is the room left over: 100 wanted with 30 left means 70 bytes were produced.
  const std::size_t got = wanted - zs.avail_out;
  inflateEnd(&zs);
  return got;
}

}  // namespace

bool databaseHasTables(const std::filesystem::path& file, std::span<const TableShape> shapes) {
  try {
    auto db = sqlite::Database::open(file, sqlite::OpenMode::ReadOnly);
    auto named = db.prepare("SELECT name FROM pragma_table_info(?1)");
    for (const TableShape& shape : shapes) {
      // The statement is reused for each shape, and SQLite refuses a new binding until it has been
      // reset.
      named.reset();
      named.bind(1, shape.table);
      std::vector<std::string> present;
      while (named.step()) present.push_back(named.column<std::string>(0));
      if (present.empty()) return false;  // no such table
      for (std::string_view column : shape.columns) {
        if (std::none_of(present.begin(), present.end(),
                         [&](const std::string& p) { return sameName(p, column); }))
          return false;
      }
    }
  } catch (const sqlite::Error&) {
    return false;
  }
  return true;
}

bool databasePassesQuickCheck(const std::filesystem::path& file) {
  try {
    auto db = sqlite::Database::open(file, sqlite::OpenMode::ReadOnly);
    // One row "ok" when sound; otherwise one row per problem found.
    auto check = db.prepare("PRAGMA quick_check(1)");
    return check.step() && check.column<std::string>(0) == "ok";
  } catch (const sqlite::Error&) {
    return false;
  }
}

std::optional<std::uint32_t> databaseReleaseStamp(const std::filesystem::path& file) {
  File in(std::fopen(file.c_str(), "rbe"));
  if (!in) return std::nullopt;
  std::array<std::uint8_t, kHeaderSize> head{};
  std::size_t got = std::fread(head.data(), 1, 2, in.get());
  // A zlib stream opens with method 8, a window code of at most 7 and a 16-bit value divisible by
  // 31: 0x78 0x9C passes, as 0x789C is 30876 = 31 * 996. A plain database starts with 'S' (0x53),
  // whose low four bits are 3.
  const bool zlib = got == 2 && (head[0] & 0x0F) == 8 && (head[0] >> 4) <= 7 &&
                    ((head[0] << 8) | head[1]) % 31 == 0;
  // The two probed bytes belong to the header or stream, so reading starts over.
  std::rewind(in.get());
  got = zlib ? inflateHead(in.get(), head.data(), head.size())
             : std::fread(head.data(), 1, head.size(), in.get());
  if (got < kHeaderSize || std::memcmp(head.data(), kMagic, sizeof kMagic) != 0)
    return std::nullopt;
  const std::uint8_t* v = head.data() + kUserVersionAt;
  // The field is stored high byte first: 00 00 01 02 gives 258. Widening to unsigned keeps the top
  // byte's shift out of a sign bit.
  return (std::uint32_t{v[0]} << 24) | (std::uint32_t{v[1]} << 16) | (std::uint32_t{v[2]} << 8) |
         std::uint32_t{v[3]};
}

}  // namespace platform
