#pragma once
// Writing values into the script calls the app runs in its map page, and text into the HTML
// the page shows, so that no value can change what a call does or what the page runs: numbers
// as their shortest decimal, texts as string literals, markup escaped.

#include <optional>
#include <string>
#include <string_view>

namespace map_script {

// The shortest decimal that reads back to the same double ("1.5", "103.84529021429745");
// nullopt for infinities and NaN, which have no literal.
std::optional<std::string> number(double value);

// A double-quoted JavaScript string literal of UTF-8 text: quotes, backslashes, controls,
// "<" and ">" and every character beyond ASCII written as escapes, so the literal is plain
// ASCII that ends nothing around it; bytes that are not UTF-8 become U+FFFD.
std::string string(std::string_view text);

// The same text as a single-quoted literal.
std::string singleQuoted(std::string_view text);

// Text shown as text inside HTML, in an element or in a quoted attribute.
std::string html(std::string_view text);

}  // namespace map_script
