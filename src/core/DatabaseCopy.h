#pragma once
// The rider's copy of the shipped database and the files beside it that say how far it can be
// trusted. Everything here but markDamaged runs on the database worker before the open.
//
//   <file>.checked   the release stamp of the copy's last clean quick check
//   <file>.in-use    there while a run has the copy open; found at start, the last run
//                    ended uncleanly
//   <file>.replace   a statement met a damaged page or a file that is no database; the copy
//                    is replaced at the next start
//
// A copy is replaced from the install folder when it is missing or cut short, lacks a table
// or column the app reads, carries another release stamp than the shipped file, is marked
// for replacement, or fails its quick check. The quick check of a copy found in place runs
// once per release, after a run that ended uncleanly, and at the start after a damaged page
// was met; not on writes (the app writes the postal codes it looks up into its copy). A copy
// this start inflates from the shipped stream is not checked again: the stream's checksum
// shows its bytes are the ones the build checked. A copy of a plain shipped file is.
// The markers and the record are not synced: a power cut that takes one costs a check.

#include <filesystem>
#include <optional>

#include "platform/sql/sql_types.h"

namespace database_copy {

// Puts a sound copy of shipped at target; an error when none can be had.
std::optional<platform::SqlError> putInPlace(const std::filesystem::path& shipped,
                                             const std::filesystem::path& target);

// Whether an error a statement met means the copy itself is damaged.
bool isDamage(const platform::SqlError& error);

// Marks target for replacement at the next start.
void markDamaged(const std::filesystem::path& target);

// The run closes the copy cleanly: the next start needs no check for this run's sake.
void closedCleanly(const std::filesystem::path& target);

std::filesystem::path checkedRecordFor(const std::filesystem::path& target);
std::filesystem::path inUseMarkerFor(const std::filesystem::path& target);
std::filesystem::path replaceMarkerFor(const std::filesystem::path& target);

}  // namespace database_copy
