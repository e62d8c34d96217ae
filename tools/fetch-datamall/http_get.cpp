/*
 * Fetches a URL with a fresh libcurl handle per call and gathers the reply in an HttpAnswer. The
 * request headers are chained first, then the options are set, and appendBody fills the body while
 * the transfer runs. Each early return sets a failure text and leaves the status at 0.
 */
#include "tools/fetch-datamall/http_get.h"

#include <curl/curl.h>

#include <memory>

namespace fetch_datamall {
namespace {

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// libcurl may call this many times for one reply, so it appends. Returning anything but the full
// byte count would make libcurl abort the transfer.
std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

}  // namespace

CurlSession::CurlSession() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
}
CurlSession::~CurlSession() {
  curl_global_cleanup();
}

HttpAnswer httpGet(const std::string& url, const std::vector<std::string>& headers) {
  HttpAnswer answer;
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) {
    answer.failure = "cannot start a request";
    return answer;
  }
  std::unique_ptr<curl_slist, ListDeleter> list;
  for (const std::string& header : headers) {
    curl_slist* grown = curl_slist_append(list.get(), header.c_str());
    if (grown == nullptr) {
      answer.failure = "out of memory";
      return answer;
    }
    // The grown list starts at the same node once it is not empty, so ownership is let go first;
    // reset alone would free the nodes just extended.
    list.release();
    list.reset(grown);
  }
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, list.get());
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, appendBody);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 20L);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 120L);
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  // Compressed replies are much smaller; gzip and deflate are cheap for both ends.
  curl_easy_setopt(curl.get(), CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  // An HTTP error such as 404 still gives CURLE_OK here, so callers must look at the status too.
  CURLcode rc = curl_easy_perform(curl.get());
  if (rc != CURLE_OK) {
    answer.failure = error[0] != '\0' ? error : curl_easy_strerror(rc);
    return answer;
  }
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &answer.status);
  return answer;
}

}  // namespace fetch_datamall
