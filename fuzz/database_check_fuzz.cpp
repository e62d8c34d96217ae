// The check of the rider's database copy over arbitrary file contents: the header and schema
// check, the tables and columns, the quick check and the release stamp, plain and as the
// zlib stream the shipped file is. None may crash, hang or leak on a damaged file.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/codec/zlib_stream.h"
#include "platform/sql/database_check.h"
#include "platform/sql/database_install.h"

namespace {

const std::filesystem::path& scratch() {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("velombar-dbcheck-" + std::to_string(::getpid()));
  return file;
}

void write(const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(scratch().c_str(), "wbe");
  if (!f) return;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

constexpr std::array<std::string_view, 2> kColumns = {"BS_CODE", "LATITUDE"};
constexpr std::array<platform::TableShape, 1> kTables = {{{"BUS_STOPS", kColumns}}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  write(data, size);
  (void)platform::databaseLooksSound(scratch(), {});
  (void)platform::databaseHasTables(scratch(), kTables);
  (void)platform::databasePassesQuickCheck(scratch());
  (void)platform::databaseReleaseStamp(scratch());
  // The stamp of a shipped (compressed) file is read from the start of its stream.
  const auto packed = platform::codec::deflateZlib({data, size});
  write(packed.data(), packed.size());
  const auto stamp = platform::databaseReleaseStamp(scratch());
  write(data, size);
  if (stamp != platform::databaseReleaseStamp(scratch())) __builtin_trap();
  std::filesystem::remove(scratch());
  return 0;
}
