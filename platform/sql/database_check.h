#pragma once
// Deeper checks of a database copy than databaseLooksSound: the columns of its tables, the
// engine's own page check, and the release stamp a build writes into the file. All open the
// file read-only and change nothing; they run on the database worker, never the main thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

// A table a reader relies on and the columns it reads from it. Other tables and columns may
// be there too.
struct TableShape {
  std::string_view table;
  std::span<const std::string_view> columns;
};

// Whether file holds every table of `shapes` with at least its columns (names compared
// without regard to case, as the engine does).
bool databaseHasTables(const std::filesystem::path& file, std::span<const TableShape> shapes);

// Whether the engine's quick check of every page and index finds nothing wrong. Reads the
// whole file: seconds on a large copy.
bool databasePassesQuickCheck(const std::filesystem::path& file);

// The release stamp of a database (its header's user version, `PRAGMA user_version`), read
// from the header of a plain file or from the start of a zlib stream of one (the shipped
// form). None when the file is missing, short or not a database.
std::optional<std::uint32_t> databaseReleaseStamp(const std::filesystem::path& file);

}  // namespace platform
