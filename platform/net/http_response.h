#pragma once
// What the HTTP client reports about one request, and the callbacks it reports to.
//
// Each request gets, on the main thread and in this order:
//   onResponse  once, when the status line and headers of the final response are in
//               (before any completion or failure); not at all when none arrived;
//   then exactly one of
//   onComplete  the exchange finished with a 2xx status: the whole body;
//   onFailure   anything else, with whatever body arrived:
//                 kTransport       no complete reply: refused, timed out, cut off,
//                                  reply too large (status 0 when no status line came);
//                 kStatus          a complete reply whose status is not 2xx (3xx included:
//                                  redirects are not followed, so request headers carrying
//                                  keys never travel to another host);
//                 kInvalidRequest  the prepared request cannot be sent (HttpRequest::problem).
// After HttpClient::cancel none of them is called any more.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/http_request.h"

namespace platform {

struct HttpBody {
  std::vector<std::uint8_t> bytes;

  std::string_view text() const {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  }
  std::span<const std::uint8_t> span() const { return bytes; }
  bool empty() const { return bytes.empty(); }
};

// The status and headers of a response, headers in the order received.
struct HttpResponseHead {
  int status = 0;
  HttpHeaders headers;

  // The value of the last header of that name (names compare without case), if any.
  std::optional<std::string> lastHeader(std::string_view name) const;
};

struct HttpReply {
  HttpResponseHead head;
  HttpBody body;
};

struct HttpFailure {
  enum class Kind { kTransport, kStatus, kInvalidRequest };
  Kind kind = Kind::kTransport;
  std::string message;    // readable; never holds request headers
  HttpResponseHead head;  // status 0 and no headers when no response head arrived
  HttpBody body;          // whatever arrived, possibly nothing
};

struct HttpHandlers {
  std::function<void(const HttpResponseHead&)> onResponse;
  std::function<void(HttpReply)> onComplete;
  std::function<void(HttpFailure)> onFailure;
};

}  // namespace platform
