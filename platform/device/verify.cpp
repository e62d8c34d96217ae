/*
 * Builds the text of a failed check and ends the process with it. Each value comes as a pointer
 * plus the function that knows its type, so the values must stay alive until the call returns.
 */
#include "platform/device/verify.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace platform::format_detail {

std::string format(std::string_view text, std::span<const Arg> args) {
  std::ostringstream out;
  std::size_t next = 0;
  std::size_t from = 0;
  for (std::size_t at = text.find("{}"); at != std::string_view::npos && next < args.size();
       at = text.find("{}", from)) {
    out << text.substr(from, at - from);
    args[next].write(out, args[next].value);
    ++next;
    from = at + 2;
  }
  // Without any replacement from is still 0, and the whole text is copied.
  out << text.substr(from);
  // Nothing given is lost: values without a place of their own follow the text.
  for (; next < args.size(); ++next) {
    out << ' ';
    args[next].write(out, args[next].value);
  }
  return std::move(out).str();
}

void verifyFailed(const char* file, unsigned line, std::string_view text,
                  std::span<const Arg> args) {
  const std::string message = format(text, args);
  std::fprintf(stderr, "velombar: invariant broken at %s:%u: %s\n", file, line, message.c_str());
  // Flushed by hand, as abort need not flush open streams.
  std::fflush(stderr);
  std::abort();
}

}  // namespace platform::format_detail
