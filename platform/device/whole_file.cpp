#include "platform/device/whole_file.h"

#include "platform/device/c_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace platform {

namespace {

// Reads the file into a container of bytes (a vector or a string).
template <typename Bytes>
Expected<Bytes> readWhole(const std::filesystem::path& file, std::size_t maxBytes) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    return Error{"not a readable file: " + file.string()};
  }
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return Error{"cannot read the size of " + file.string()};
  if (size > maxBytes) {
    return Error{"larger than " + std::to_string(maxBytes) + " bytes: " + file.string()};
  }

  File in(std::fopen(file.c_str(), "rbe"));
  if (!in) return Error{"cannot open " + file.string() + ": " + std::strerror(errno)};
  Bytes out;
  out.resize(static_cast<std::size_t>(size));
  const std::size_t got = std::fread(out.data(), 1, out.size(), in.get());
  // A file that grew since its size was read is cut at the cap's check above, never beyond.
  if (got != out.size() || std::ferror(in.get())) return Error{"cannot read " + file.string()};
  return out;
}

}  // namespace

FileBytes readFileBytes(const std::filesystem::path& file, std::size_t maxBytes) {
  return readWhole<std::vector<std::uint8_t>>(file, maxBytes);
}

Expected<std::string> readFileText(const std::filesystem::path& file, std::size_t maxBytes) {
  return readWhole<std::string>(file, maxBytes);
}

}  // namespace platform
