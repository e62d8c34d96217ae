// The sealed service configuration: opening arbitrary bytes under a fixed key, then the steps
// that follow a successful open (inflate, JSON).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/codec/zlib_stream.h"
#include "platform/crypto/sealed_box.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::uint8_t kKey[] = {0, 8, 'f', 'u', 'z', 'z', '-', 'k', 'e', 'y'};
  auto opened = platform::crypto::open({data, size}, kKey);
  if (opened.ok()) {
    if (auto text = platform::codec::inflateZlib(opened.bytes, 1u << 20))
      (void)nlohmann::json::parse(text->begin(), text->end(), nullptr, false);
  }
  // The inflater on its own, as the settings entry and the database install use it.
  (void)platform::codec::inflateZlib({data, size}, 1u << 20);
  return 0;
}
