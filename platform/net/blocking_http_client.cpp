/*
 * Sends one request at a time on the caller's thread through a single curl easy handle: send()
 * checks the request, resets the handle, configures it for a new exchange, runs it and turns the
 * result into an outcome.
 */
#include "platform/net/blocking_http_client.h"

#include "platform/net/curl_exchange.h"

namespace platform {

struct BlockingHttpClient::Handle {
  curl::EasyHandle easy;  // kept between requests: it holds the open connections
};

BlockingHttpClient::BlockingHttpClient(HttpSettings settings)
    : settings_(std::move(settings)), handle_(std::make_unique<Handle>()) {
  curl::initialiseOnce();
  handle_->easy.reset(curl_easy_init());
}

// Defined here because deleting the handle needs the full Handle type.
BlockingHttpClient::~BlockingHttpClient() = default;

TransferOutcome BlockingHttpClient::send(const HttpRequest& request) {
  TransferOutcome outcome;
  if (auto problem = request.problem()) {
    outcome.invalidRequest = true;
    outcome.error = *problem;
    return outcome;
  }
  CURL* easy = handle_->easy.get();
  if (easy == nullptr) {
    outcome.error = "the HTTP client could not start";
    return outcome;
  }
  // Options of the last request go; its connection stays.
  curl_easy_reset(easy);
  // curl holds pointers into this local until the next reset, so the reset above has to come
  // before any new configuring.
  curl::Exchange exchange(0, request, settings_);
  if (auto problem = curl::configure(easy, exchange)) {
    outcome.error = *problem;
    return outcome;
  }
  const CURLcode code = curl_easy_perform(easy);
  return curl::outcomeOf(exchange, code);
}

}  // namespace platform
