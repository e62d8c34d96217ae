// HTTP dates (RFC 7231 "Date" headers) of every reply.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/net/http_date.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parsed = platform::parseHttpDate({reinterpret_cast<const char*>(data), size});
  if (!parsed) return 0;
  if (!std::isfinite(*parsed)) __builtin_trap();
  // Whatever is read, written in the preferred form, reads back the same.
  if (platform::parseHttpDate(platform::formatHttpDate(*parsed)) != parsed) __builtin_trap();
  return 0;
}
