#pragma once
// One HTTP exchange on a libcurl easy handle, shared by the client's worker (many at once on
// its multi handle) and the blocking client (one at a time on the caller's thread): how a
// prepared request becomes curl options, how the response head and body are collected, and
// what the finished exchange reports. Internal to platform/net: the one place that speaks
// libcurl.

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/curl_transfers.h"

namespace platform::curl {

struct EasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
// A request's header lines may carry an account key: each is zeroed before it is freed.
struct ListCleanup {
  void operator()(curl_slist* list) const;
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
using HeaderList = std::unique_ptr<curl_slist, ListCleanup>;

// libcurl's process-wide set-up, done on first use.
void initialiseOnce();

// A new multi handle whose own descriptors (the wake-up pair this libcurl opens without
// closing it on exec) are closed on exec.
CURLM* newMultiSealed();

// Lives at one address from configure() until curl is done with it (curl keeps pointers to it).
struct Exchange {
  Exchange(HttpRequestId id, HttpRequest request, const HttpSettings& settings)
      : id(id), request(std::move(request)), settings(settings) {}
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;
  // The request's copy of its headers goes with it, zeroed.
  ~Exchange() { request.wipeHeaders(); }

  HttpRequestId id;
  HttpRequest request;
  const HttpSettings& settings;
  // Called once the final response head is in; may be empty.
  std::function<void(const HttpResponseHead&)> onHead;
  HeaderList headers;
  HttpResponseHead head;
  bool headDelivered = false;
  HttpBody body;
  bool tooLarge = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

// Sets every option of exchange.request on easy (a fresh or reset handle), CURLOPT_PRIVATE
// pointing at exchange; why not, when the request cannot be sent that way.
std::optional<std::string> configure(CURL* easy, Exchange& exchange);

// What the exchange came to once curl ended it with code.
TransferOutcome outcomeOf(Exchange& exchange, CURLcode code);

}  // namespace platform::curl
