/*
 * Looks up response headers by name, ignoring case.
 */
#include "platform/net/http_response.h"

#include <cctype>

namespace platform {

namespace {

bool equalNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> HttpResponseHead::lastHeader(std::string_view name) const {
  // Walking from the back makes the latest of several equal names win; an empty value still counts
  // as found.
  for (auto it = headers.rbegin(); it != headers.rend(); ++it) {
    if (equalNoCase(it->name, name)) return it->value;
  }
  return std::nullopt;
}

}  // namespace platform
