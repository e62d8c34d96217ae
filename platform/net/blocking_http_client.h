#pragma once
// HTTP for programs that have nothing else to do while a request runs: the build tools and
// the scripted run's simulator link. send() returns when the exchange is over, on the
// caller's thread. Requests one after another reuse the connection to the same peer. The
// app itself uses HttpClient, which never blocks.
//
// Like HttpClient: redirects are not followed (request headers carrying keys never travel to
// another host), replies larger than settings.maxBodyBytes fail, request headers are never
// put into a message.

#include <memory>

#include "platform/net/curl_transfers.h"
#include "platform/net/http_request.h"
#include "platform/net/http_settings.h"

namespace platform {

class BlockingHttpClient {
public:
  explicit BlockingHttpClient(HttpSettings settings = {});
  ~BlockingHttpClient();
  BlockingHttpClient(const BlockingHttpClient&) = delete;
  BlockingHttpClient& operator=(const BlockingHttpClient&) = delete;

  // transportOk when the exchange ran to its end (any status); otherwise error says why
  // (invalidRequest when request.problem() named one and nothing was sent).
  TransferOutcome send(const HttpRequest& request);

  const HttpSettings& settings() const { return settings_; }

private:
  struct Handle;
  HttpSettings settings_;
  std::unique_ptr<Handle> handle_;
};

}  // namespace platform
