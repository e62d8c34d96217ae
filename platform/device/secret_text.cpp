/*
 * Overwrites secrets with zeros: both container overloads zero before clear(), since afterwards
 * size() is 0 and nothing would be overwritten.
 */
#include "platform/device/secret_text.h"

#include <string.h>  // explicit_bzero

namespace platform {

void wipeBytes(void* bytes, std::size_t size) {
  if (bytes != nullptr && size > 0) ::explicit_bzero(bytes, size);
}

void wipe(std::string& text) {
  wipeBytes(text.data(), text.size());
  text.clear();
}

void wipe(std::vector<std::uint8_t>& bytes) {
  wipeBytes(bytes.data(), bytes.size());
  bytes.clear();
}

}  // namespace platform
