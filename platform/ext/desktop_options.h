#pragma once
// What the desktop side of the extension answers with, set from the command line and the
// environment. Every field has a default that lets the app run on its own:
//
// Each option takes its value after "=" or as the next argument.
//
//   --position=LAT,LNG          where the device is (default near Dhoby Ghaut, Singapore)
//   --location-accuracy=A,B,..  the accuracy radii (metres) of one series of position
//                               reports, most coarse first (default 65,40,18)
//   --location-interval=SEC     frame-clock seconds between reports (default 0.4)
//   --location-unavailable      every request is answered "muted" and no position comes
//   --geocoder=URL              base address of the geocoding web service (default none:
//                               address searches fail with LOCATION_ERROR)
//   --api-level=N               the platform API level reported (default 19)
//   --app-data-text=TEXT        the "getAppData" text; prefer the environment variable
//                               VELOMBAR_APP_DATA_TEXT, which other users cannot see
//   --toast-seconds=SEC         how long a toast stays on screen (default 2)

#include <string>
#include <string_view>
#include <vector>

#include "platform/device/secret_text.h"

namespace platform::ext {

struct GeoPosition {
  double latitude = 0;
  double longitude = 0;
};

struct DesktopExtensionOptions {
  DesktopExtensionOptions() = default;
  DesktopExtensionOptions(DesktopExtensionOptions&&) noexcept = default;
  DesktopExtensionOptions& operator=(DesktopExtensionOptions&&) noexcept = default;
  // A copy holds a second owned copy of the data text, wiped with it. The app only moves its
  // options; test drivers that start several apps from one set of options copy them.
  DesktopExtensionOptions(const DesktopExtensionOptions& other);
  DesktopExtensionOptions& operator=(const DesktopExtensionOptions& other);
  ~DesktopExtensionOptions() = default;

  // Between Dhoby Ghaut's three lines and the bus stops of Orchard Road and Bras Basah Road.
  GeoPosition position{1.2990, 103.8456};
  std::vector<double> accuracySeries{65, 40, 18};
  double reportIntervalSeconds = 0.4;
  bool locationUnavailable = false;

  std::string geocoderBaseUrl;

  int apiLevel = 19;
  // A deployment setting: the configuration's key is derived from it. Never printed; the
  // one copy the process keeps.
  SecretText appDataText;

  double toastSeconds = 2.0;
};

inline constexpr const char* kAppDataTextVariable = "VELOMBAR_APP_DATA_TEXT";
// Secrets a run may find in its environment; applyDesktopExtensionEnvironment removes them.
inline constexpr const char* kSecretVariables[] = {
    kAppDataTextVariable, "VELOMBAR_DEMO_ACCOUNT_KEY", "VELOMBAR_SIM_ACCOUNT_KEY"};

// The outcome of offering one command-line argument.
struct OptionOutcome {
  bool matched = false;  // the argument is one of the options above
  std::string error;     // why its value was refused; never quotes --app-data-text
};

// One argument, "--name=value" or a switch ("--location-unavailable").
OptionOutcome applyDesktopExtensionOption(DesktopExtensionOptions& options, std::string_view arg);
// For command lines that give a value as the next argument ("--position 1.3,103.8"): whether
// the option named takes one, and applying it with that value.
bool desktopExtensionOptionTakesValue(std::string_view name);
OptionOutcome applyDesktopExtensionOption(DesktopExtensionOptions& options, std::string_view name,
                                          std::string_view value);

// Takes the "getAppData" text from VELOMBAR_APP_DATA_TEXT when it is set; a command-line
// value given afterwards wins.
void applyDesktopExtensionEnvironment(DesktopExtensionOptions& options);

// Overwrites the value of every --app-data-text in argv where it stands (up to a "--"), so
// that /proc/PID/cmdline no longer shows it once the options are parsed. Readers who looked
// before that moment, and the shell's history, may still have it.
void hideAppDataTextArguments(int argc, char** argv);

// The lines of --help for these options.
extern const char* const kDesktopExtensionOptionsHelp;

}  // namespace platform::ext
