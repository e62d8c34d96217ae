#include "platform/automation/sim_clock_link.h"

#include <curl/curl.h>

#include <cmath>
#include <cstdio>
#include <string_view>

namespace platform::automation {

struct SimClockLink::Handle {
  Handle() : curl(curl_easy_init()) {}
  ~Handle() {
    if (curl) curl_easy_cleanup(curl);
  }
  CURL* curl;
};

namespace {

std::size_t discard(char*, std::size_t size, std::size_t count, void*) {
  return size * count;
}

}  // namespace

bool SimClockLink::acceptable(const std::string& base) {
  std::string_view rest = base;
  bool hostMatched = false;
  for (std::string_view prefix : {"http://127.0.0.1:", "http://localhost:", "http://[::1]:"}) {
    if (rest.substr(0, prefix.size()) == prefix) {
      rest.remove_prefix(prefix.size());
      hostMatched = true;
      break;
    }
  }
  if (!hostMatched) return false;
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  if (rest.empty() || rest.size() > 5) return false;
  for (char c : rest) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

SimClockLink::SimClockLink(std::string base) : handle_(std::make_unique<Handle>()) {
  if (!base.empty() && base.back() == '/') base.pop_back();
  url_ = base + "/__sim/time";
}

SimClockLink::~SimClockLink() = default;

bool SimClockLink::post(double ms) {
  if (ms == lastMs_) return true;
  CURL* curl = handle_->curl;
  if (!curl) {
    error_ = "cannot start an HTTP client";
    return false;
  }
  char body[96];
  std::snprintf(body, sizeof body, R"({"time": %.0f, "frozen": true})", std::round(ms));
  curl_easy_reset(curl);
  curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  const CURLcode code = curl_easy_perform(curl);
  curl_slist_free_all(headers);
  if (code != CURLE_OK) {
    error_ = "the simulator at " + url_ + " did not answer: " + curl_easy_strerror(code);
    return false;
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status >= 300) {
    error_ = "the simulator at " + url_ + " answered " + std::to_string(status);
    return false;
  }
  lastMs_ = ms;
  return true;
}

}  // namespace platform::automation
