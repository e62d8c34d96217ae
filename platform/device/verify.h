#pragma once
// Checks of invariants: states the code's own logic rules out, whose breaking is a bug.
//
//   platform::verify(index < rows.size(), "row {} of {}", index, rows.size());
//
// A false condition prints "velombar: invariant broken at file:line: <message>" to stderr
// and aborts. Aborting, not throwing: nothing on the way can take the bug for an error and
// carry on (the asset loader, for one, turns exceptions into load errors), the frame clock's
// and the main queue's callbacks are not written to be unwound through, and a test or a
// sanitizer run stops right there with the message. Input that may be bad (files, replies,
// stored data) is no invariant: it keeps its error handling.
//
// The message is formatted only when the check fails: each "{}" takes the next value,
// written with operator<<. A "{}" without a value stays as it is; values beyond the last
// "{}" follow the text, each after a space. Other braces are plain text.

#include <array>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace platform {

namespace format_detail {

struct Arg {
  const void* value;
  void (*write)(std::ostream& out, const void* value);
};

template <typename T>
void writeArg(std::ostream& out, const void* value) {
  out << *static_cast<const T*>(value);
}

template <typename... Values>
std::array<Arg, sizeof...(Values)> args(const Values&... values) {
  return {Arg{&values, &writeArg<Values>}...};
}

std::string format(std::string_view text, std::span<const Arg> args);
[[noreturn]] void verifyFailed(const char* file, unsigned line, std::string_view text,
                               std::span<const Arg> args);

}  // namespace format_detail

// The message text of a check, with the place it was written at. The builtins stand in for
// std::source_location, which clang 14 (the fuzz build) lacks with this standard library.
struct VerifyText {
  // Implicit, so a literal can be passed; the place is then the caller's line.
  VerifyText(const char* text, const char* file = __builtin_FILE(),
             unsigned line = __builtin_LINE())
      : text(text), file(file), line(line) {}
  std::string_view text;
  const char* file;
  unsigned line;
};

// `text` with each "{}" replaced by the next value (see above).
template <typename... Values>
std::string formatMessage(std::string_view text, const Values&... values) {
  const auto args = format_detail::args(values...);
  return format_detail::format(text, args);
}

template <typename... Values>
void verify(bool condition, VerifyText text, const Values&... values) {
  if (condition) [[likely]] {
    return;
  }
  const auto args = format_detail::args(values...);
  format_detail::verifyFailed(text.file, text.line, text.text, args);
}

}  // namespace platform
