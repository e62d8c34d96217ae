#include "net/API.h"

#include <algorithm>
#include <utility>

#include "platform/device/clock.h"
#include "platform/device/main_queue.h"
#include "platform/device/runtime.h"
#include "platform/net/http_client.h"

namespace {

using nlohmann::json;

std::unique_ptr<API>& slot() {
  static std::unique_ptr<API> sInstance;
  return sInstance;
}

}  // namespace

API& API::instance() {
  std::unique_ptr<API>& api = slot();
  if (!api) api.reset(new API());
  return *api;
}

void API::resetForTesting() {
  slot().reset();
}

API::API() = default;

API::~API() {
  // Nothing of this object may run once it is gone.
  if (platform::Runtime::installed()) {
    platform::Services& services = platform::Runtime::current();
    if (services.juggler) services.juggler->removeDelayedCalls(this);
    if (services.http)
      for (const auto& [id, pending] : _callbacks) services.http->cancel(id);
  }
}

void API::setServiceConfig(const json& config) {
  dataMall_ = ArrivalRequest::fromServiceConfig(config);
}

// ---------------------------------------------------------------------------------------------
// Arrival queries and their rate limit

void API::queryBusArrivalInfo(const std::string& code, const std::optional<std::string>& bus,
                              SuccessCallback success, ErrorCallback error) {
  arrivalQuery(code, bus, std::move(success), std::move(error), platform::display::kNoAnimation);
}

void API::arrivalQuery(const std::string& code, const std::optional<std::string>& bus,
                       SuccessCallback success, ErrorCallback error,
                       platform::display::AnimationId firing) {
  json& entry = BUS_ARRIVAL_INFO[code];
  if (!entry.is_object()) entry = json::object();
  entry["__STATUS__"] = BUS_ARRIVAL_PENDING;

  const std::string key = ArrivalRateLimit::key(code, bus);
  const double minute = ArrivalTime::minuteStamp(platform::Runtime::clock().nowMs());
  ArrivalRateLimit::Decision decision = _recent.check(key, code, minute, firing);

  if (decision.verdict == ArrivalRateLimit::Verdict::Replay) {
    // The replay is marked before the refusal is answered, so a call made from inside the
    // error callback finds it waiting and schedules nothing more.
    auto self = std::make_shared<platform::display::AnimationId>();
    std::weak_ptr<char> alive = alive_;
    *self = platform::Runtime::juggler().delayCall(
        [this, alive, self, code, bus, success, error] {
          if (!alive.expired()) arrivalQuery(code, bus, success, error, *self);
        },
        decision.replayAfterMs / 1000.0, 1, this);
    _recent.holdReplay(key, *self);
  }
  if (decision.verdict != ArrivalRateLimit::Verdict::Send) {
    if (error) error(std::string(RATE_LIMITED));
    return;
  }
  if (!dataMall_) {
    failLater(std::move(error));
    return;
  }
  query(dataMall_->address(code, bus), std::move(success), std::move(error));
}

void API::cancelPendingQueryBusArrivalInfo(const std::string& code) {
  for (platform::display::AnimationId replay : _recent.releaseReplays(code))
    platform::Runtime::juggler().remove(replay);
}

// ---------------------------------------------------------------------------------------------
// Transport

platform::HttpRequestId API::query(const std::string& url, SuccessCallback success,
                                   ErrorCallback failure) {
  if (!dataMall_) {
    failLater(std::move(failure));
    return 0;
  }
  auto pending = std::make_shared<InFlight>();
  pending->success = std::move(success);
  pending->failure = std::move(failure);
  auto id = std::make_shared<platform::HttpRequestId>(0);
  std::weak_ptr<char> alive = alive_;

  platform::HttpHandlers handlers;
  handlers.onResponse = [pending](const platform::HttpResponseHead& head) {
    pending->headers = head.headers;
  };
  handlers.onComplete = [this, alive, pending, id](platform::HttpReply reply) {
    if (alive.expired()) return;
    _callbacks.erase(*id);
    // The reply's own headers, as the head reported them (the same list either way).
    if (pending->headers.empty()) pending->headers = reply.head.headers;
    if (pending->success) pending->success(std::string(reply.body.text()), pending->headers);
  };
  handlers.onFailure = [this, alive, pending, id](platform::HttpFailure failed) {
    if (alive.expired()) return;
    _callbacks.erase(*id);
    if (pending->failure) pending->failure(std::string(failed.body.text()));
  };
  *id = platform::Runtime::http().send(dataMall_->request(url), std::move(handlers));
  _callbacks[*id] = pending;
  return *id;
}

void API::failLater(ErrorCallback failure) {
  if (!failure) return;
  std::weak_ptr<char> alive = alive_;
  platform::Runtime::queue().post([alive, failure = std::move(failure)] {
    if (!alive.expired()) failure(std::string());
  });
}

ArrivalReply::Intake API::takeArrivalReply(std::string_view body,
                                           const platform::HttpHeaders& headers) {
  return ArrivalReply::take(body, headers, BUS_ARRIVAL_INFO, platform::Runtime::clock().nowMs());
}
