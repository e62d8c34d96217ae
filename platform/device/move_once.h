#pragma once
// Moves a file to a new home once, for a file whose place changed between releases (the
// settings, from the data folder to the config folder). Safe when two processes start at
// once: the new name is made with link(2), which never replaces a file, so exactly one
// process puts it there; the old name goes only once the new one holds the contents.

#include <filesystem>

#include "platform/device/atomic_file.h"

namespace platform {

// Nothing to do (success) when `from` is missing or `to` already exists: a file already in its
// new home is never written over, and the old one is then left as it is. On a failure both
// names keep what they held.
FileStatus moveFileOnce(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace platform
