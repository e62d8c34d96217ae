// Replies of the geocoding service, search and reverse.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ext/geocoder_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  (void)platform::ext::geocoder::searchReplyNotice(body);
  (void)platform::ext::geocoder::reverseReplyNotice(body);
  return 0;
}
