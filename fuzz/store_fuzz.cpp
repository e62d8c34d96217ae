// .store files: the key-value store's decoder over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "platform/device/local_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto entries = platform::LocalStore::decode({data, size});
  if (entries) {
    // What decodes must encode and decode to the same entries.
    auto again = platform::LocalStore::decode(platform::LocalStore::encode(*entries));
    if (!again || *again != *entries) __builtin_trap();
  }
  return 0;
}
