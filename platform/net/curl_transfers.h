#pragma once
// The worker thread of the HTTP client: it owns a libcurl multi handle and every transfer
// in it. The main thread only queues start and cancel commands; what happens to a transfer
// is reported through Events, called on the worker thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/http_request.h"
#include "platform/net/http_response.h"
#include "platform/net/http_settings.h"

namespace platform {

using HttpRequestId = std::uint64_t;

struct TransferOutcome {
  bool transportOk = false;     // the exchange ran to its end (any status)
  bool invalidRequest = false;  // never sent: the request itself is unusable
  std::string error;            // why not, when !transportOk
  HttpResponseHead head;        // status 0 when no status line came
  HttpBody body;
};

class CurlTransfers {
public:
  struct Events {
    std::function<void(HttpRequestId, HttpResponseHead)> head;
    std::function<void(HttpRequestId, TransferOutcome)> done;
  };

  CurlTransfers(HttpSettings settings, Events events);
  // Stops the worker; transfers still running end without events.
  ~CurlTransfers();
  CurlTransfers(const CurlTransfers&) = delete;
  CurlTransfers& operator=(const CurlTransfers&) = delete;

  // Safe from any thread; commands take effect in the order given.
  void start(HttpRequestId id, HttpRequest request);
  void cancel(HttpRequestId id);

private:
  class Worker;
  std::unique_ptr<Worker> worker_;
};

}  // namespace platform
