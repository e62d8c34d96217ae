#pragma once
// HTTP dates (the "Date" response header and its kin) as milliseconds since the epoch.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Reads the three forms HTTP allows, all in GMT:
//   "Sun, 06 Nov 1994 08:49:37 GMT"    (the preferred form)
//   "Sunday, 06-Nov-94 08:49:37 GMT"   (two-digit years: 71..99 are 19xx, others 20xx)
//   "Sun Nov  6 08:49:37 1994"         (the C library's form)
// Surrounding whitespace is allowed, and runs of spaces between the parts; anything else
// that differs gives nullopt, and so does a date that does not exist (31 June) or lies
// before 1583. The weekday is not checked against the date.
std::optional<double> parseHttpDate(std::string_view text);

// "Sat, 27 Jun 2015 06:05:30 GMT": the preferred form of the moment `ms`, whole seconds.
std::string formatHttpDate(double ms);

}  // namespace platform
