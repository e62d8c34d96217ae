#pragma once
// The calling side of the app's native extension "com.quorvane.googleplay". Calls go to the
// runtime's extension host by name; the host's status notices come back as events named by
// their code with the level text as payload (a std::string), so listeners subscribe by name
// through the EventDispatcher interface (the same owner subscribing twice counts once).
//
// Every failure is swallowed: a missing host or a failed call gives the call's default
// (an empty text, API level 0, nothing started).

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "com/quorvane/googleplay/AdMob.h"
#include "platform/device/lifetime.h"
#include "platform/device/secret_text.h"
#include "platform/display/event_dispatcher.h"

namespace platform::ext {
class ExtensionHost;
}

class AppExtension : public platform::display::EventDispatcher {
public:
  static constexpr std::string_view EXTENSION_ID = "com.quorvane.googleplay";

  static AppExtension& getInstance();
  // Test-only: drops the instance so that the next getInstance opens the extension afresh
  // on the runtime's current host.
  static void resetForTesting();

  ~AppExtension() override;

  // A call by name with its arguments (a JSON array); null when it failed or answered
  // nothing.
  nlohmann::json call(std::string_view name, nlohmann::json args = nlohmann::json::array());

  // The data text, in the one copy the caller keeps; the answer it came in is wiped.
  platform::SecretText getAppData();
  int getAPILevel();
  void checkLocation();
  void muteLocation();
  void getAddressFromLocation(double latitude, double longitude);
  void getLocationFromAddress(const std::string& address);
  void toast(const std::string& message);

  AdMob ads;

private:
  AppExtension();
  // Makes sure the runtime's current host delivers its notices here; returns that host.
  platform::ext::ExtensionHost* host();

  platform::ext::ExtensionHost* attached_ = nullptr;
  // Expires with this object, so a notice that arrives after it is gone is dropped.
  platform::Lifetime life_;
};
