#pragma once
// Outgoing HTTP for the app. Requests run on one worker thread (libcurl's multi interface),
// any number at once; everything the client reports reaches the main thread through the
// main queue, in the order of http_response.h. Nothing here blocks the caller.
//
// Main thread only: send, cancel, inFlight and the destructor; the callbacks run there too,
// when the frame loop drains the queue. The queue must outlive the client.
// Request headers are never logged or put into a message: they may carry account keys.

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/net/curl_transfers.h"
#include "platform/net/http_request.h"
#include "platform/net/http_response.h"
#include "platform/net/http_settings.h"

namespace platform {

class MainQueue;

class HttpClient {
public:
  explicit HttpClient(MainQueue& queue, HttpSettings settings = {});
  // Cancels every request still in flight (their callbacks are not called).
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts request; the returned id (never 0) names it for cancel().
  HttpRequestId send(const HttpRequest& request, HttpHandlers handlers);
  // After this no callback of that request runs; unknown or finished ids are ignored.
  void cancel(HttpRequestId id);
  // Requests sent whose final callback has not run and that were not cancelled.
  std::size_t inFlight() const;

  const HttpSettings& settings() const { return settings_; }

  // Called on the main thread at the start of every send(), before anything leaves: a
  // scripted run tells the simulator the device time there, so the request is answered
  // for that moment.
  void setBeforeSend(std::function<void()> hook) { beforeSend_ = std::move(hook); }

private:
  struct Pending;
  static void finish(Pending& pending, HttpRequestId id, TransferOutcome outcome);

  MainQueue& queue_;
  HttpSettings settings_;
  HttpRequestId nextId_ = 1;
  std::shared_ptr<Pending> pending_;  // shared with the closures on the queue
  std::unique_ptr<CurlTransfers> transfers_;
  std::function<void()> beforeSend_;
};

}  // namespace platform
