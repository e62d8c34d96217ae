#pragma once
// Transport limits of the HTTP clients (HttpClient, BlockingHttpClient). The app sets no
// timeout of its own; these keep a dead peer from holding a request (and its callbacks)
// forever.

#include <chrono>
#include <cstddef>
#include <string>

namespace platform {

struct HttpSettings {
  std::chrono::milliseconds connectTimeout{15000};
  std::chrono::milliseconds totalTimeout{60000};  // connect, send and receive together
  std::size_t maxBodyBytes = 64u << 20;           // a longer reply fails as kTransport
  std::string userAgent;                          // empty: "Velombar/<version>"
  bool useProxy = true;  // false: always straight to the peer, whatever http_proxy says
};

}  // namespace platform
