/*
 * Passes the device time to a local simulator by a blocking POST and remembers the last time it
 * accepted. The constructor fixes the address and the client, and each post() reuses them.
 */
#include "platform/automation/sim_clock_link.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/net/blocking_http_client.h"

namespace platform::automation {

namespace {

platform::HttpSettings linkSettings() {
  platform::HttpSettings settings;
  settings.connectTimeout = std::chrono::milliseconds(10000);
  settings.totalTimeout = std::chrono::milliseconds(10000);
  settings.useProxy = false;  // the simulator is on this machine
  return settings;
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

SimClockLink::SimClockLink(std::string base)
    : client_(std::make_unique<platform::BlockingHttpClient>(linkSettings())) {
  if (!base.empty() && base.back() == '/') base.pop_back();
  url_ = base + "/__sim/time";
}

SimClockLink::~SimClockLink() = default;

bool SimClockLink::post(double ms) {
  // An exact comparison is enough, since lastMs_ holds the very value passed in earlier.
  if (ms == lastMs_) return true;
  char body[96];
  // Rounding first takes halves away from zero, so 1000.5 is sent as 1001; %.0f alone would
  // usually give the even 1000.
  const int length =
      std::snprintf(body, sizeof body, R"({"time": %.0f, "frozen": true})", std::round(ms));
  platform::HttpRequest request(url_, "POST", {{"Content-Type", "application/json"}});
  // snprintf says how long the text would have been; only what fits was written.
  request.setBody({body, body + std::clamp(length, 0, static_cast<int>(sizeof body) - 1)});
  const platform::TransferOutcome outcome = client_->send(request);
  if (!outcome.transportOk) {
    error_ = "the simulator at " + url_ + " did not answer: " + outcome.error;
    return false;
  }
  const int status = outcome.head.status;
  if (status < 200 || status >= 300) {
    error_ = "the simulator at " + url_ + " answered " + std::to_string(status);
    return false;
  }
  // Set only after a 2xx answer, so a time that failed is sent again when repeated.
  lastMs_ = ms;
  return true;
}

}  // namespace platform::automation
