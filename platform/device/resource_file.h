#pragma once
// The one way the app reads a whole resource file (embedded resources, descriptors): with a
// size cap and an error value instead of an exception. A folder, a missing file, an
// unreadable one or one larger than the cap gives an error and no bytes.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct ResourceBytes {
  std::vector<std::uint8_t> bytes;
  std::string error;  // empty on success

  explicit operator bool() const { return error.empty(); }
  const std::vector<std::uint8_t>& operator*() const { return bytes; }
  const std::vector<std::uint8_t>* operator->() const { return &bytes; }
};

ResourceBytes readResource(const std::filesystem::path& file, std::size_t maxBytes);

}  // namespace platform
