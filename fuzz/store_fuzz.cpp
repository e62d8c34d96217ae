// .store files: the key-value store's decoder over arbitrary bytes. Most inputs would fail the
// checksum at the end and never reach the entries, so each input is tried twice: as it is,
// and with its last four bytes replaced by the checksum of the rest, which takes it past the
// checksum into the parsing of the header, the entries and their CBOR values.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/device/local_store.h"

namespace {

void roundTrip(const std::vector<std::uint8_t>& bytes) {
  auto entries = platform::LocalStore::decode(bytes);
  if (entries) {
    // What decodes must encode and decode to the same entries. Compared as their encodings:
    // a NaN a value may hold equals nothing, not even itself.
    const auto encoded = platform::LocalStore::encode(*entries);
    auto again = platform::LocalStore::decode(encoded);
    if (!again || platform::LocalStore::encode(*again) != encoded) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  roundTrip(bytes);
  if (size >= 4) {
    const auto crc = static_cast<std::uint32_t>(
        ::crc32(::crc32(0L, Z_NULL, 0), data, static_cast<uInt>(size - 4)));
    for (int i = 0; i < 4; ++i)
      bytes[size - 4 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    roundTrip(bytes);
  }
  return 0;
}
