#pragma once
// HTTP dates (the "Date" response header and its kin) as milliseconds since the epoch.

#include <optional>
#include <string_view>

namespace platform {

// Reads the three forms HTTP allows, all in GMT:
//   "Sun, 06 Nov 1994 08:49:37 GMT"    (the preferred form)
//   "Sunday, 06-Nov-94 08:49:37 GMT"   (two-digit years: 70..99 are 19xx, others 20xx)
//   "Sun Nov  6 08:49:37 1994"         (the C library's form)
// Surrounding whitespace is allowed; anything else that differs gives nullopt. The weekday
// is not checked against the date.
std::optional<double> parseHttpDate(std::string_view text);

}  // namespace platform
