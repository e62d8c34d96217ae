#include "core/Location.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>

#include "com/quorvane/googleplay/AppExtension.h"

double Location::sLatitude = std::numeric_limits<double>::quiet_NaN();
double Location::sLongitude = std::numeric_limits<double>::quiet_NaN();
double Location::sDelta = -1;
double Location::sBestAccuracy = std::numeric_limits<double>::max();
int Location::sAttempts = 0;
Location::Callback Location::sCallback;

namespace {

// Which listener is ours on the extension: one owner for both event types.
const char kListenerOwner = 0;

constexpr double kEarthRadiusKm = 6378.137;
constexpr double kGoodEnoughMetres = 33;
constexpr int kMostAttempts = 4;

struct Report {
  double latitude, longitude, accuracy;
};

// A report is usable when it is a JSON object whose three fields are finite numbers.
std::optional<Report> readReport(const std::string& payload) {
  auto json = nlohmann::json::parse(payload, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  auto number = [&](const char* key) -> std::optional<double> {
    auto it = json.find(key);
    if (it == json.end() || !it->is_number()) return std::nullopt;
    double value = it->get<double>();
    if (!std::isfinite(value)) return std::nullopt;
    return value;
  };
  auto latitude = number("latitude");
  auto longitude = number("longitude");
  auto accuracy = number("accuracy");
  if (!latitude || !longitude || !accuracy) return std::nullopt;
  return Report{*latitude, *longitude, *accuracy};
}

std::string decimal(double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.precision(15);
  out << value;
  return out.str();
}

}  // namespace

void Location::GetLocation(Callback callback, bool reset) {
  sCallback = std::move(callback);
  if (reset) resetLoop();
  auto& extension = AppExtension::getInstance();
  extension.addEventListener("LOCATION_CHANGED", &kListenerOwner,
                             [](platform::display::Event& event) {
                               const auto* text = event.dataAs<std::string>();
                               onLocationChanged(text ? *text : std::string());
                             });
  extension.addEventListener("LOCATION_STATUS_CHANGED", &kListenerOwner,
                             [](platform::display::Event& event) {
                               const auto* text = event.dataAs<std::string>();
                               onLocationStatusChanged(text ? *text : std::string());
                             });
  extension.checkLocation();
}

void Location::onLocationChanged(const std::string& payload) {
  ++sAttempts;
  auto report = readReport(payload);
  if (!report) {
    reply({{"error", ""}});
    return;
  }
  bool known = !std::isnan(sLatitude);
  if (report->accuracy == 0) {
    // A fix without accuracy only serves as a first position; it never ends the loop.
    if (!known) {
      sLatitude = report->latitude;
      sLongitude = report->longitude;
      reply({{"result", decimal(sLatitude) + "," + decimal(sLongitude)}});
    }
    return;
  }
  if (report->accuracy < sBestAccuracy) {
    double movement = known ? distanceBetweenCoordinates(sLatitude, sLongitude, report->latitude,
                                                         report->longitude)
                            : -1;
    sBestAccuracy = report->accuracy;
    sLatitude = report->latitude;
    sLongitude = report->longitude;
    reply({{"result", decimal(sLatitude) + "," + decimal(sLongitude)}});
    sDelta = movement;
  }
  if ((sBestAccuracy < kGoodEnoughMetres && sAttempts > 1) || sAttempts > kMostAttempts) {
    resetLoop();
    AppExtension::getInstance().muteLocation();
  }
}

void Location::onLocationStatusChanged(const std::string& payload) {
  auto json = nlohmann::json::parse(payload, nullptr, false);
  if (!json.is_object()) return;
  auto muted = json.find("muted");
  if (muted == json.end() || !muted->is_boolean()) return;
  resetLoop();
  if (muted->get<bool>()) reply({{"error", "muted"}});
}

void Location::reply(const nlohmann::json& result) {
  if (!sCallback) return;
  // The callback may make a new request, replacing itself while it runs.
  Callback callback = sCallback;
  callback(result);
}

void Location::resetLoop() {
  sBestAccuracy = std::numeric_limits<double>::max();
  sAttempts = 0;
}

void Location::resetForTesting() {
  sLatitude = std::numeric_limits<double>::quiet_NaN();
  sLongitude = std::numeric_limits<double>::quiet_NaN();
  sDelta = -1;
  sCallback = nullptr;
  resetLoop();
}

double Location::distanceBetweenCoordinates(double lat1, double lon1, double lat2, double lon2) {
  constexpr double toRadians = std::numbers::pi / 180;
  double phi1 = lat1 * toRadians;
  double phi2 = lat2 * toRadians;
  double dPhi = (lat2 - lat1) * toRadians;
  double dLambda = (lon2 - lon1) * toRadians;
  double a = std::sin(dPhi / 2) * std::sin(dPhi / 2) +
             std::cos(phi1) * std::cos(phi2) * std::sin(dLambda / 2) * std::sin(dLambda / 2);
  double c = 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
  return kEarthRadiusKm * c * 1000;
}
