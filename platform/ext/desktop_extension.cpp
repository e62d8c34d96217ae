/*
 * Answers the app's named extension calls on a desktop. A call checks its arguments and returns a
 * result at once; what happens later reaches the listener as a code and a level text. Those later
 * notices come from the main queue, HTTP replies or the position reports. Queue and HTTP callbacks
 * hold a token of life_ and test it before touching the object, which may be gone by then.
 */
#include "platform/ext/desktop_extension.h"

#include <cmath>

#include "platform/device/installed.h"
#include "platform/device/main_queue.h"
#include "platform/ext/geocoder_protocol.h"
#include "platform/net/http_client.h"

namespace platform::ext {

namespace {

// The size is checked before indexing, since reading past the end of a const JSON array is
// undefined. Infinities and NaN are turned down too.
bool isNumber(const nlohmann::json& args, std::size_t index) {
  return args.is_array() && args.size() > index && args[index].is_number() &&
         std::isfinite(args[index].get<double>());
}

bool isText(const nlohmann::json& args, std::size_t index) {
  return args.is_array() && args.size() > index && args[index].is_string();
}

}  // namespace

// toasts_ reads the member options_, not the moved-from parameter, so options_ must stay declared
// before toasts_.
DesktopExtension::DesktopExtension(DesktopExtensionOptions options)
    : options_(std::move(options)), toasts_(options_.toastSeconds) {}

// Replies, reports and notices still on their way check life_ and find nobody to deliver to.
DesktopExtension::~DesktopExtension() = default;

// Names match exactly, including case, and an unknown name is a failure. Success from the calls
// that report back later means only that the request was accepted.
CallResult DesktopExtension::call(std::string_view name, const nlohmann::json& args) {
  // The caller wipes this copy once it has taken the text (AppExtension::getAppData).
  if (name == "getAppData") return CallResult::success(std::string(options_.appDataText.view()));
  if (name == "getAPILevel") return CallResult::success(options_.apiLevel);
  if (name == "checkLocation") return checkLocation();
  if (name == "muteLocation") {
    reports_.stop();
    return CallResult::success();
  }
  if (name == "getLocationFromAddress") return searchAddress(args);
  if (name == "getAddressFromLocation") return reverseGeocode(args);
  if (name == "toast") return toast(args);
  if (name == "AdMob.showBanner") return showBanner(args);
  return CallResult::failure("no such call: " + std::string(name));
}

// Without a listener the notice is dropped.
void DesktopExtension::deliver(const std::string& code, const std::string& level) {
  if (listener_) listener_(code, level);
}

// Posts the notice to the main queue instead of calling the listener from inside the running call.
// With no queue installed the notice is lost silently.
void DesktopExtension::deliverLater(std::string code, std::string level) {
  MainQueue* queue = Installed<MainQueue>::get();
  if (queue == nullptr) return;
  // The token is captured by value beside the raw this pointer, so the check itself needs nothing
  // from the object.
  const platform::Lifetime::Token life = life_.token();
  queue->post([this, life, code = std::move(code), level = std::move(level)] {
    if (life.alive()) deliver(code, level);
  });
}

CallResult DesktopExtension::checkLocation() {
  // An unavailable location is not a failed call: running reports stop and the listener is told
  // through the queue that location is muted.
  if (options_.locationUnavailable) {
    reports_.stop();
    deliverLater("LOCATION_STATUS_CHANGED", R"({"muted":true})");
    return CallResult::success();
  }
  display::Juggler* juggler = Installed<display::Juggler>::get();
  if (juggler == nullptr) return CallResult::failure("no frame clock to report positions on");
  reports_.start(*juggler, options_,
                 [this](const std::string& payload) { deliver("LOCATION_CHANGED", payload); });
  return CallResult::success();
}

CallResult DesktopExtension::searchAddress(const nlohmann::json& args) {
  if (!isText(args, 0)) return CallResult::failure("getLocationFromAddress needs an address text");
  HttpClient* http = Installed<HttpClient>::get();
  // With no client or no geocoder address the call still succeeds, and the listener gets the same
  // error notice as after a failed request.
  if (http == nullptr || options_.geocoderBaseUrl.empty()) {
    deliverLater(geocoder::kLocationError, "");
    return CallResult::success();
  }
  const platform::Lifetime::Token life = life_.token();
  // Both handlers go through this one function, so the lifetime check covers a reply and a failure
  // alike.
  auto done = [this, life](const geocoder::Notice& notice) {
    if (life.alive()) deliver(notice.code, notice.level);
  };
  HttpHandlers handlers;
  handlers.onComplete = [done](const HttpReply& reply) {
    done(geocoder::searchReplyNotice(reply.body.text()));
  };
  handlers.onFailure = [done](const HttpFailure&) { done({geocoder::kLocationError, ""}); };
  http->send(HttpRequest(geocoder::searchUrl(options_.geocoderBaseUrl, args[0].get<std::string>())),
             std::move(handlers));
  return CallResult::success();
}

CallResult DesktopExtension::reverseGeocode(const nlohmann::json& args) {
  // The order is latitude first, then longitude, and both must be finite.
  if (!isNumber(args, 0) || !isNumber(args, 1))
    return CallResult::failure("getAddressFromLocation needs a latitude and a longitude");
  HttpClient* http = Installed<HttpClient>::get();
  // Returns quietly, just as a failed lookup does, so the listener hears nothing.
  if (http == nullptr || options_.geocoderBaseUrl.empty()) return CallResult::success();
  const platform::Lifetime::Token life = life_.token();
  HttpHandlers handlers;
  handlers.onComplete = [this, life](const HttpReply& reply) {
    if (!life.alive()) return;
    // A reply that yields no notice is dropped without telling the listener.
    if (auto notice = geocoder::reverseReplyNotice(reply.body.text()))
      deliver(notice->code, notice->level);
  };
  // A failed reverse lookup sends nothing: the caller keeps its subtitle as it was.
  http->send(HttpRequest(geocoder::reverseUrl(options_.geocoderBaseUrl, args[0].get<double>(),
                                              args[1].get<double>())),
             std::move(handlers));
  return CallResult::success();
}

CallResult DesktopExtension::toast(const nlohmann::json& args) {
  if (!isText(args, 0)) return CallResult::failure("toast needs a message text");
  // The stage and juggler are looked up at each call, so a toast uses whichever are installed at
  // that moment.
  toasts_.show(args[0].get<std::string>(), Installed<display::Stage>::get(),
               Installed<display::Juggler>::get());
  return CallResult::success();
}

CallResult DesktopExtension::showBanner(const nlohmann::json& args) {
  // The position is validated but not used further; a valid call succeeds and the failure notice
  // follows through the queue.
  if (!isNumber(args, 0)) return CallResult::failure("AdMob.showBanner needs a position");
  // No advert network on a desktop.
  deliverLater("BANNER_AD_FAILED", "");
  return CallResult::success();
}

}  // namespace platform::ext
