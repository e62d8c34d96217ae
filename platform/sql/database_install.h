#pragma once
// Putting the shipped database in place in the private storage folder, and checking a copy
// before it is opened. Both run on the database worker, never on the main thread.

#include <filesystem>
#include <span>
#include <string_view>

#include "platform/device/atomic_file.h"

namespace platform {

struct InstallOutcome {
  FileStatus status;
  // The copy was inflated from a zlib stream whose checksum (Adler-32 of every inflated byte)
  // matched: its bytes are exactly the ones the stream was made from.
  bool checksummed = false;
};

// Writes target from shipped in one atomic write: inflated on the way when shipped is a zlib
// stream (RFC 1950), copied as it is otherwise. A failure leaves target as it was.
InstallOutcome installDatabase(const std::filesystem::path& shipped,
                               const std::filesystem::path& target);

// Whether file is an SQLite database that is whole (its header's page count fits the file's
// size), holds at least one table and every table named in `tables`. Opens it read-only;
// changes nothing. Cheap: it reads the header and the schema, not every page.
bool databaseLooksSound(const std::filesystem::path& file,
                        std::span<const std::string_view> tables);

}  // namespace platform
