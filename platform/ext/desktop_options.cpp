#include "platform/ext/desktop_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/device/secret_environment.h"

namespace platform::ext {

// The defaults named here are plain text, not taken from DesktopExtensionOptions, so a change to a
// default there needs the same change here.
const char* const kDesktopExtensionOptionsHelp =
    "  --position=LAT,LNG          device position (default 1.2990,103.8456)\n"
    "  --location-accuracy=A,B,... accuracy radii in metres of one report series "
    "(default 65,40,18)\n"
    "  --location-interval=SEC     seconds between position reports (default 0.4)\n"
    "  --location-unavailable      answer every position request with \"muted\"\n"
    "  --geocoder=URL              base address of the geocoding service\n"
    "  --api-level=N               platform API level reported (default 19)\n"
    "  --app-data-text=TEXT        the extension's data text (prefer the environment\n"
    "                              variable VELOMBAR_APP_DATA_TEXT)\n"
    "  --toast-seconds=SEC         how long a toast is shown (default 2)\n";

namespace {

// The text must be a number to its last character: "12x", " 12" and "+12" all fail. from_chars
// accepts "inf" and "nan", hence the test for a finite value.
std::optional<double> parseNumber(std::string_view text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// Gives at least one number or nothing: an empty text or a trailing comma, as in "65,40,", leaves
// an empty item that parseNumber refuses.
std::optional<std::vector<double>> parseList(std::string_view text) {
  std::vector<double> values;
  while (true) {
    auto comma = text.find(',');
    auto value = parseNumber(text.substr(0, comma));
    if (!value) return std::nullopt;
    values.push_back(*value);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return values;
}

// A name must stand here as well as in the chain of applyDesktopExtensionOption; otherwise the
// single-argument form returns before its branch is reached.
constexpr std::string_view kValued[] = {
    "--position",  "--location-accuracy", "--location-interval", "--geocoder",
    "--api-level", "--app-data-text",     "--toast-seconds"};

}  // namespace

DesktopExtensionOptions::DesktopExtensionOptions(const DesktopExtensionOptions& other)
    : position(other.position),
      accuracySeries(other.accuracySeries),
      reportIntervalSeconds(other.reportIntervalSeconds),
      locationUnavailable(other.locationUnavailable),
      geocoderBaseUrl(other.geocoderBaseUrl),
      apiLevel(other.apiLevel),
      appDataText(other.appDataText.duplicate()),
      toastSeconds(other.toastSeconds) {}

DesktopExtensionOptions& DesktopExtensionOptions::operator=(const DesktopExtensionOptions& other) {
  if (this != &other) *this = DesktopExtensionOptions(other);
  return *this;
}

bool desktopExtensionOptionTakesValue(std::string_view name) {
  for (auto valued : kValued)
    if (name == valued) return true;
  return false;
}

OptionOutcome applyDesktopExtensionOption(DesktopExtensionOptions& options, std::string_view arg) {
  if (arg == "--location-unavailable") {
    options.locationUnavailable = true;
    return {true, {}};
  }
  // Splits at the first equals sign, so "--app-data-text=a=b" has the value "a=b".
  auto equals = arg.find('=');
  std::string_view name = arg.substr(0, equals);
  if (!desktopExtensionOptionTakesValue(name)) return {};
  if (equals == std::string_view::npos)
    return {true, std::string(name) + " needs a value (" + std::string(name) + "=...)"};
  return applyDesktopExtensionOption(options, name, arg.substr(equals + 1));
}

OptionOutcome applyDesktopExtensionOption(DesktopExtensionOptions& options, std::string_view name,
                                          std::string_view value) {
  OptionOutcome out;
  out.matched = desktopExtensionOptionTakesValue(name);
  auto refuse = [&](std::string message) {
    out.error = std::move(message);
    return out;
  };
  if (name == "--position") {
    auto list = parseList(value);
    if (!list || list->size() != 2 || std::abs((*list)[0]) > 90 || std::abs((*list)[1]) > 180)
      return refuse("--position needs LAT,LNG in degrees, e.g. 1.2990,103.8456");
    options.position = {(*list)[0], (*list)[1]};
  } else if (name == "--location-accuracy") {
    auto list = parseList(value);
    bool valid = list && !list->empty();
    for (double a : list.value_or(std::vector<double>{})) valid = valid && a >= 0;
    if (!valid)
      return refuse("--location-accuracy needs metres >= 0 separated by commas, e.g. 65,40,18");
    options.accuracySeries = *list;
  } else if (name == "--location-interval") {
    auto seconds = parseNumber(value);
    if (!seconds || *seconds <= 0 || *seconds > 60)
      return refuse("--location-interval needs seconds above 0 (at most 60)");
    options.reportIntervalSeconds = *seconds;
  } else if (name == "--geocoder") {
    if (value.substr(0, 7) != "http://" && value.substr(0, 8) != "https://")
      return refuse("--geocoder needs an http:// or https:// address");
    options.geocoderBaseUrl = std::string(value);
  } else if (name == "--api-level") {
    auto level = parseNumber(value);
    if (!level || *level < 0 || *level > 1000 || *level != std::trunc(*level))
      return refuse("--api-level needs a whole number");
    options.apiLevel = static_cast<int>(*level);
  } else if (name == "--app-data-text") {
    // The value is key material: no message repeats it.
    if (value.empty()) return refuse("--app-data-text needs a value");
    options.appDataText = SecretText(value);
  } else if (name == "--toast-seconds") {
    auto seconds = parseNumber(value);
    if (!seconds || *seconds <= 0 || *seconds > 60)
      return refuse("--toast-seconds needs seconds above 0 (at most 60)");
    options.toastSeconds = *seconds;
  }
  return out;
}

void hideAppDataTextArguments(int argc, char** argv) {
  constexpr std::string_view kName = "--app-data-text";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    char* value = nullptr;
    if (arg == kName && i + 1 < argc) {
      value = argv[++i];
    } else if (arg.size() > kName.size() && arg.starts_with(kName) && arg[kName.size()] == '=') {
      value = argv[i] + kName.size() + 1;
    }
    if (value != nullptr) std::memset(value, 'x', std::strlen(value));
  }
}

void applyDesktopExtensionEnvironment(DesktopExtensionOptions& options) {
  // Read once at start-up and gone from the environment (and its bytes overwritten), so no
  // child process inherits them and /proc/PID/environ no longer shows them.
  forbidCoreDumps();
  if (auto text = takeSecretVariable(kAppDataTextVariable)) options.appDataText = std::move(*text);
  for (const char* secret : kSecretVariables) (void)takeSecretVariable(secret);
}

}  // namespace platform::ext
