#include "platform/ext/desktop_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace platform::ext {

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

std::optional<double> parseNumber(std::string_view text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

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

// "--name=value" gives value; "--name" alone gives an empty value; anything else nullopt.
std::optional<std::string_view> valueOf(std::string_view arg, std::string_view name) {
  if (arg.substr(0, name.size()) != name) return std::nullopt;
  arg.remove_prefix(name.size());
  if (arg.empty()) return arg;
  if (arg.front() != '=') return std::nullopt;
  return arg.substr(1);
}

}  // namespace

OptionOutcome applyDesktopExtensionOption(DesktopExtensionOptions& options, std::string_view arg) {
  OptionOutcome out;
  auto refuse = [&](std::string message) {
    out.error = std::move(message);
    return out;
  };
  if (auto v = valueOf(arg, "--position")) {
    out.matched = true;
    auto list = parseList(*v);
    if (!list || list->size() != 2 || std::abs((*list)[0]) > 90 || std::abs((*list)[1]) > 180)
      return refuse("--position needs LAT,LNG in degrees, e.g. --position=1.2990,103.8456");
    options.position = {(*list)[0], (*list)[1]};
  } else if (auto v = valueOf(arg, "--location-accuracy")) {
    out.matched = true;
    auto list = parseList(*v);
    bool valid = list && !list->empty();
    for (double a : list.value_or(std::vector<double>{})) valid = valid && a >= 0;
    if (!valid)
      return refuse("--location-accuracy needs metres >= 0 separated by commas, e.g. 65,40,18");
    options.accuracySeries = *list;
  } else if (auto v = valueOf(arg, "--location-interval")) {
    out.matched = true;
    auto seconds = parseNumber(*v);
    if (!seconds || *seconds <= 0 || *seconds > 60)
      return refuse("--location-interval needs seconds above 0 (at most 60)");
    options.reportIntervalSeconds = *seconds;
  } else if (arg == "--location-unavailable") {
    out.matched = true;
    options.locationUnavailable = true;
  } else if (auto v = valueOf(arg, "--geocoder")) {
    out.matched = true;
    if (v->substr(0, 7) != "http://" && v->substr(0, 8) != "https://")
      return refuse("--geocoder needs an http:// or https:// address");
    options.geocoderBaseUrl = std::string(*v);
  } else if (auto v = valueOf(arg, "--api-level")) {
    out.matched = true;
    auto level = parseNumber(*v);
    if (!level || *level < 0 || *level > 1000 || *level != std::trunc(*level))
      return refuse("--api-level needs a whole number");
    options.apiLevel = static_cast<int>(*level);
  } else if (auto v = valueOf(arg, "--app-data-text")) {
    out.matched = true;
    if (v->empty()) return refuse("--app-data-text needs a value");
    options.appDataText = std::string(*v);
  } else if (auto v = valueOf(arg, "--toast-seconds")) {
    out.matched = true;
    auto seconds = parseNumber(*v);
    if (!seconds || *seconds <= 0 || *seconds > 60)
      return refuse("--toast-seconds needs seconds above 0 (at most 60)");
    options.toastSeconds = *seconds;
  }
  return out;
}

void applyDesktopExtensionEnvironment(DesktopExtensionOptions& options) {
  if (const char* text = std::getenv(kAppDataTextVariable); text != nullptr && *text != '\0')
    options.appDataText = text;
}

}  // namespace platform::ext
