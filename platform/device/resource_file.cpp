/*
 * Loads a whole file into memory in steps that each turn a failure into a message: check the kind,
 * check the size against the cap, open, then read exactly that many bytes.
 */
#include "platform/device/resource_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace platform {

namespace {

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

ResourceBytes failed(std::string message) {
  return ResourceBytes{{}, std::move(message)};
}

}  // namespace

ResourceBytes readResource(const std::filesystem::path& file, std::size_t maxBytes) {
  std::error_code ec;
  // Symbolic links are followed, so a link to a regular file passes. The error code overload
  // returns false instead of throwing.
  if (!std::filesystem::is_regular_file(file, ec))
    return failed("not a readable file: " + file.string());
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return failed("cannot read the size of " + file.string());
  if (size > maxBytes)
    return failed("larger than " + std::to_string(maxBytes) + " bytes: " + file.string());

  std::unique_ptr<std::FILE, CloseFile> in(std::fopen(file.c_str(), "rb"));
  if (!in) return failed("cannot open " + file.string() + ": " + std::strerror(errno));
  ResourceBytes out;
  out.bytes.resize(static_cast<std::size_t>(size));
  // Asks for the size measured earlier: a file that has shrunk since then comes up short and is an
  // error, while one that has grown gives only its first bytes.
  const std::size_t got = std::fread(out.bytes.data(), 1, out.bytes.size(), in.get());
  // A file that grew since its size was read is cut at the cap's check above, never beyond.
  if (got != out.bytes.size() || std::ferror(in.get()))
    return failed("cannot read " + file.string());
  return out;
}

}  // namespace platform
