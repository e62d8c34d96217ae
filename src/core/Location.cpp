/*
 * Runs one position request at a time over static state: GetLocation stores the callback, arms a
 * quiet timer and asks the extension for reports, and onLocationChanged keeps the most accurate
 * one of the loop. Results go out through reply, which marks the request answered unless the
 * report was unreadable. The counters are reset before the callback hears that a loop has ended,
 * because it may start another request from inside.
 */
#include "core/Location.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>

#include "com/quorvane/googleplay/AppExtension.h"
#include "platform/display/juggler.h"
#include "platform/runtime/runtime.h"

// NaN stands for no position, since 0 is a valid degree. Only the latitude is tested for it, so
// the two must be set together.
double Location::sLatitude = std::numeric_limits<double>::quiet_NaN();
double Location::sLongitude = std::numeric_limits<double>::quiet_NaN();
double Location::sDelta = -1;
double Location::sBestAccuracy = std::numeric_limits<double>::max();
int Location::sAttempts = 0;
Location::Callback Location::sCallback;
bool Location::sAnswered = true;
platform::display::AnimationId Location::sQuietTimer = platform::display::kNoAnimation;

namespace {

// Which listener is ours on the extension: one owner for both event types.
const char kListenerOwner = 0;

constexpr double kEarthRadiusKm = 6378.137;
constexpr double kGoodEnoughMetres = 33;
constexpr int kMostAttempts = 4;
// A request whose reports stop coming ends this long after the last one (or the request).
constexpr double kQuietSeconds = 10;

// Null without an installed runtime; no quiet timer is armed then, and only reports or a mute can
// end a request.
platform::display::Juggler* frameClock() {
  if (!platform::Runtime::installed()) return nullptr;
  return platform::Runtime::current().juggler;
}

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

// The classic locale keeps the decimal point a dot, because a comma separates the two numbers of a
// result. Fifteen significant digits turn 103.84529021429745 into 103.845290214297.
std::string decimal(double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.precision(15);
  out << value;
  return out.str();
}

}  // namespace

// Without reset, the best accuracy and the count of an unfinished loop carry on: after a 50 m fix,
// a 60 m report is not passed to the new callback, which waits for a better one or for the loop's
// end. A reset clears these counters but keeps the position.
void Location::GetLocation(Callback callback, bool reset) {
  sCallback = std::move(callback);
  sAnswered = false;
  if (reset) resetLoop();
  armQuietTimer();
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
  // Once the request is answered, further reports must not start the timer again: it would later
  // mute the extension with nobody waiting.
  if (!sAnswered) armQuietTimer();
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
  // A good first fix still waits for one more report: accuracies of 20 and then 40 stop the loop
  // at the second and keep the 20 m fix. Accuracies of 50, 45, 40, 36 and 35 stop it at the fifth.
  // Unreadable and zero-accuracy reports are counted but return before this test.
  if ((sBestAccuracy < kGoodEnoughMetres && sAttempts > 1) || sAttempts > kMostAttempts) {
    resetLoop();
    // Muting comes before the answer; the other way round it would silence the reports that a new
    // request made in the callback has just asked for.
    AppExtension::getInstance().muteLocation();
    answerWithWhatIsKnown();
  }
}

void Location::answerWithWhatIsKnown() {
  // A request always ends: one whose reports never improved the fix still gets the position
  // there is, or a failure when there is none.
  cancelQuietTimer();
  if (sAnswered) return;
  if (!std::isnan(sLatitude)) {
    reply({{"result", decimal(sLatitude) + "," + decimal(sLongitude)}});
  } else {
    reply({{"error", "timeout"}});
  }
}

void Location::armQuietTimer() {
  platform::display::Juggler* juggler = frameClock();
  if (!juggler) return;
  // A timer still in the juggler is pushed back to the full ten seconds; when the juggler no
  // longer has it, a new one is made below.
  if (sQuietTimer != platform::display::kNoAnimation &&
      juggler->reschedule(sQuietTimer, kQuietSeconds))
    return;
  sQuietTimer = juggler->delayCall(
      [] {
        // The id of the fired call is forgotten first, so that answering does not try to remove it
        // and a request made in the callback arms a timer of its own.
        sQuietTimer = platform::display::kNoAnimation;
        resetLoop();
        AppExtension::getInstance().muteLocation();
        answerWithWhatIsKnown();
      },
      kQuietSeconds);
}

void Location::cancelQuietTimer() {
  if (sQuietTimer == platform::display::kNoAnimation) return;
  if (platform::display::Juggler* juggler = frameClock()) juggler->remove(sQuietTimer);
  sQuietTimer = platform::display::kNoAnimation;
}

void Location::onLocationStatusChanged(const std::string& payload) {
  auto json = nlohmann::json::parse(payload, nullptr, false);
  if (!json.is_object()) return;
  auto muted = json.find("muted");
  if (muted == json.end() || !muted->is_boolean()) return;
  // Either value of the flag starts the count afresh, but only true ends the request.
  resetLoop();
  if (muted->get<bool>()) {
    cancelQuietTimer();
    reply({{"error", "muted"}});
  }
}

void Location::reply(const nlohmann::json& result) {
  // An unreadable report does not answer the request: the next one may do.
  if (!(result.contains("error") && result["error"] == "")) {
    // Set before the callback runs: a new request made there sets it back to false and has to stay
    // waiting.
    sAnswered = true;
    cancelQuietTimer();
  }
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
  sAnswered = true;
  sQuietTimer = platform::display::kNoAnimation;
  resetLoop();
}

double Location::distanceBetweenCoordinates(double lat1, double lon1, double lat2, double lon2) {
  constexpr double toRadians = std::numbers::pi / 180;
  double phi1 = lat1 * toRadians;
  double phi2 = lat2 * toRadians;
  double dPhi = (lat2 - lat1) * toRadians;
  double dLambda = (lon2 - lon1) * toRadians;
  // For one degree of latitude a is about 0.0000762 and c about 0.01745, which gives roughly
  // 111,319 m.
  double a = std::sin(dPhi / 2) * std::sin(dPhi / 2) +
             std::cos(phi1) * std::cos(phi2) * std::sin(dLambda / 2) * std::sin(dLambda / 2);
  double c = 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
  return kEarthRadiusKm * c * 1000;
}
