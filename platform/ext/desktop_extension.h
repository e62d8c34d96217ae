#pragma once
// The desktop side of the app's extension. There is no location service, advert network or
// toast service on a desktop, so it plays them from its options:
//
//   "getAppData"              the configured data text ("" when none)
//   "getAPILevel"             the configured API level
//   "checkLocation"           a series of "LOCATION_CHANGED" reports on the frame clock, or,
//                             with location unavailable, "LOCATION_STATUS_CHANGED"
//                             {"muted": true}
//   "muteLocation"            stops the series
//   "getLocationFromAddress"  asks the geocoder: "ADDRESS_LOCATION_FOUND",
//                             "ADDRESS_NOT_FOUND" or "LOCATION_ERROR"
//   "getAddressFromLocation"  asks the geocoder: "LOCATION_ADDRESS_FOUND", or nothing
//   "toast"                   a notice over the stage for a few seconds
//   "AdMob.showBanner"        "BANNER_AD_FAILED"; nothing is shown
//
// It reaches the juggler, the main queue, the HTTP client and the stage through the runtime
// when a call needs them; a missing one makes the call do less (no reports without a
// juggler, LOCATION_ERROR without an HTTP client, a recorded toast without a stage).
// Notices are delivered on the main thread, never from inside a call.

#include <memory>
#include <string>

#include "platform/device/lifetime.h"
#include "platform/ext/desktop_options.h"
#include "platform/ext/extension_host.h"
#include "platform/ext/position_reports.h"
#include "platform/ext/toast_overlay.h"

namespace platform::ext {

class DesktopExtension final : public ExtensionHost {
public:
  explicit DesktopExtension(DesktopExtensionOptions options = {});
  ~DesktopExtension() override;

  CallResult call(std::string_view name, const nlohmann::json& args) override;
  void setStatusListener(StatusListener listener) override { listener_ = std::move(listener); }

  const DesktopExtensionOptions& options() const { return options_; }
  // Where the next series of position reports places the device (a scripted run's
  // "location" step); a series already under way keeps its course.
  void setPosition(GeoPosition position) { options_.position = position; }
  // The location service switched off or on: from the next "checkLocation" on, requests are
  // answered "muted", or reported again.
  void setLocationUnavailable(bool unavailable) { options_.locationUnavailable = unavailable; }
  bool reportingLocation() const { return reports_.running(); }
  const ToastOverlay& toasts() const { return toasts_; }

private:
  void deliver(const std::string& code, const std::string& level);
  // Delivers from the main queue, after the call that caused it has returned.
  void deliverLater(std::string code, std::string level);

  CallResult checkLocation();
  CallResult searchAddress(const nlohmann::json& args);
  CallResult reverseGeocode(const nlohmann::json& args);
  CallResult toast(const nlohmann::json& args);
  CallResult showBanner(const nlohmann::json& args);

  DesktopExtensionOptions options_;
  StatusListener listener_;
  PositionReports reports_;
  ToastOverlay toasts_;
  platform::Lifetime life_;
};

}  // namespace platform::ext
