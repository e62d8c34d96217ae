#pragma once
// A text in lower case, letter by letter in the C locale: file extensions, asset names and the
// service's status words are ASCII.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

inline std::string lowerCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}
