#include "platform/net/http_client.h"

#include <string>
#include <unordered_map>

#include "platform/device/main_queue.h"

namespace platform {

// The handlers of the requests in flight; touched on the main thread only. Closures posted
// by the worker find their request here, or know it was cancelled (or the client is gone).
struct HttpClient::Pending {
  std::unordered_map<HttpRequestId, HttpHandlers> handlers;
};

namespace {

HttpFailure failureOf(TransferOutcome outcome) {
  HttpFailure failure;
  if (outcome.invalidRequest) {
    failure.kind = HttpFailure::Kind::kInvalidRequest;
    failure.message = std::move(outcome.error);
  } else if (outcome.transportOk) {
    failure.kind = HttpFailure::Kind::kStatus;
    failure.message = "HTTP status " + std::to_string(outcome.head.status);
  } else {
    failure.kind = HttpFailure::Kind::kTransport;
    failure.message = std::move(outcome.error);
  }
  failure.head = std::move(outcome.head);
  failure.body = std::move(outcome.body);
  return failure;
}

}  // namespace

HttpClient::HttpClient(MainQueue& queue, HttpSettings settings)
    : queue_(queue), settings_(std::move(settings)), pending_(std::make_shared<Pending>()) {
  std::weak_ptr<Pending> weak = pending_;
  CurlTransfers::Events events;
  MainQueue* mainQueue = &queue_;
  events.head = [mainQueue, weak](HttpRequestId id, HttpResponseHead head) {
    mainQueue->post([weak, id, head = std::move(head)] {
      auto pending = weak.lock();
      if (!pending) return;
      auto it = pending->handlers.find(id);
      if (it == pending->handlers.end() || !it->second.onResponse) return;
      auto onResponse = it->second.onResponse;  // the callback may cancel its own request
      onResponse(head);
    });
  };
  events.done = [mainQueue, weak](HttpRequestId id, TransferOutcome outcome) {
    mainQueue->post([weak, id, outcome = std::move(outcome)]() mutable {
      if (auto pending = weak.lock()) finish(*pending, id, std::move(outcome));
    });
  };
  transfers_ = std::make_unique<CurlTransfers>(settings_, std::move(events));
}

HttpClient::~HttpClient() {
  pending_->handlers.clear();
  transfers_.reset();  // joins the worker; it posts nothing afterwards
}

HttpRequestId HttpClient::send(const HttpRequest& request, HttpHandlers handlers) {
  if (beforeSend_) beforeSend_();
  HttpRequestId id = nextId_++;
  pending_->handlers.emplace(id, std::move(handlers));
  if (auto problem = request.problem()) {
    TransferOutcome outcome;
    outcome.invalidRequest = true;
    outcome.error = *problem;
    // Reported like every other outcome: later, from the queue, never inside send().
    std::weak_ptr<Pending> weak = pending_;
    queue_.post([weak, id, outcome = std::move(outcome)]() mutable {
      if (auto pending = weak.lock()) finish(*pending, id, std::move(outcome));
    });
    return id;
  }
  transfers_->start(id, request);
  return id;
}

void HttpClient::cancel(HttpRequestId id) {
  if (pending_->handlers.erase(id) > 0) transfers_->cancel(id);
}

std::size_t HttpClient::inFlight() const {
  return pending_->handlers.size();
}

// Its handlers leave the table before the last callback runs, so that callback may send or
// cancel freely.
void HttpClient::finish(Pending& pending, HttpRequestId id, TransferOutcome outcome) {
  auto it = pending.handlers.find(id);
  if (it == pending.handlers.end()) return;
  HttpHandlers handlers = std::move(it->second);
  pending.handlers.erase(it);
  const int status = outcome.head.status;
  if (outcome.transportOk && status >= 200 && status < 300) {
    if (handlers.onComplete) {
      handlers.onComplete(HttpReply{std::move(outcome.head), std::move(outcome.body)});
    }
    return;
  }
  if (handlers.onFailure) handlers.onFailure(failureOf(std::move(outcome)));
}

}  // namespace platform
