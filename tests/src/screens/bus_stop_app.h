#pragma once
// The real app booted headless with velombar-sim in-process playing the arrival service, its
// clock frozen at the device clock's start, and the bus stop screen opened directly. Replies
// that must carry exact minutes are fixed bodies set on the simulator (its "Date" header still
// follows its own clock); estimates are written as the service writes them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "Application.h"
#include "net/API.h"
#include "platform/device/clock.h"
#include "platform/display/image.h"
#include "platform/display/juggler.h"
#include "platform/display/shown_text.h"
#include "platform/display/stage.h"
#include "screens/BusStopScreen.h"
#include "tests/support/app_driver.h"
#include "tests/support/sim_server.h"

namespace bus_stop_test {

using nlohmann::json;
using platform::display::Rectangle;

// Mid-route for every service calling there (none starts or ends at it): 2, 12, 33, 133.
inline const std::string kStop = "01129";
inline const std::vector<std::string> kStopServices = {"2", "12", "33", "133"};

// The service's own text of a moment: Singapore wall clock with its zone designator.
inline std::string serviceTime(double epochMs) {
  const std::time_t seconds = static_cast<std::time_t>(std::floor(epochMs / 1000)) + 8 * 3600;
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S+08:00", &parts);
  return text;
}

inline json bus(const std::string& estimate, const std::string& load = "Seats Available",
                const std::string& feature = "") {
  return {{"EstimatedArrival", estimate}, {"Load", load}, {"Feature", feature}};
}

inline json service(const std::string& number, json next, json subsequent,
                    const std::string& status = "In Operation") {
  return {{"ServiceNo", number},
          {"Status", status},
          {"Operator", "SBST"},
          {"NextBus", std::move(next)},
          {"SubsequentBus", std::move(subsequent)}};
}

class BusStopApp : public testing_support::AppDriver {
public:
  explicit BusStopApp(double startMs = testing_support::AppDriverOptions{}.startMs,
                      int width = testing_support::AppDriverOptions{}.width,
                      int height = testing_support::AppDriverOptions{}.height)
      : AppDriver(options(startMs, width, height)), sim_(simOptions(startMs)) {
    EXPECT_TRUE(startUp()) << "the app did not start";
    API::instance().setServiceConfig(
        {{"DATA_MALL",
          {{"method", "GET"}, {"baseUrl", sim_.baseUrl()}, {"headers", json::array()}}}});
    controls_.emplace("127.0.0.1", sim_.port());
  }

  // The simulator's clock (frozen): the server time of every reply.
  double simNow() { return sim_.clock().nowMs(); }
  // A service estimate `seconds` after the simulator's clock.
  std::string in(double seconds) { return serviceTime(simNow() + seconds * 1000); }

  void reply(const std::string& stop, const json& services) {
    replyBody(stop, json{{"BusStopID", stop}, {"Services", services}}.dump());
  }
  void replyBody(const std::string& stop, const std::string& body, bool noDate = false) {
    control(stop, {{"mode", "fixed"}, {"body", body}, {"noDate", noDate}});
  }
  void control(const std::string& stop, const json& fault) {
    auto res = controls_->Post("/__sim/stop/" + stop, fault.dump(), "application/json");
    ASSERT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
  }
  // Moves the device and the simulator on together, a second at a time, so that replies
  // fetched meanwhile agree with the fixed estimates.
  void passTime(double seconds) {
    for (double done = 0; done < seconds; done += 1) {
      const double part = std::min(1.0, seconds - done);
      step(part);
      auto res = controls_->Post("/__sim/advance", json(part * 1000).dump(), "application/json");
      ASSERT_TRUE(res && res->status == 200);
    }
  }
  // Arrival requests the simulator has received.
  int arrivalRequests() {
    auto res = controls_->Get("/__sim/requests?path=/ltaodataservice/BusArrival");
    if (!res) return -1;
    json summary = json::parse(res->body, nullptr, false);
    return summary.is_object() ? summary.value("count", -1) : -1;
  }

  BusStopScreen& open(const std::string& stop = kStop) {
    auto* screen = dynamic_cast<BusStopScreen*>(
        app().setScreen(BusStopScreen::screenClass(), Screen::TRANSIT_NONE,
                        ScreenParams{.DATA = records::Stop{.BS_CODE = stop}}));
    EXPECT_NE(screen, nullptr);
    return *screen;
  }
  // Opens the stop and waits until its rows are drawn and the first reply is in.
  BusStopScreen& openAndLoad(const std::string& stop = kStop) {
    BusStopScreen& screen = open(stop);
    // The stop's services come from the database, the reply from the network: either may
    // come first.
    EXPECT_TRUE(runUntil(
        [&] {
          return status(stop) == "SUCCESS" && !busy(screen) &&
                 API::GetBusRoutesAtBusStop(stop).has_value();
        },
        20))
        << "no reply taken; status " << status(stop);
    step(0.2);
    return screen;
  }

  // As openAndLoad, with the stop's services read before the screen opens: its rows are then
  // drawn (with nothing to show yet) before any reply can come, on a machine of any speed.
  BusStopScreen& openAndLoadRowsFirst(const std::string& stop = kStop) {
    API::queryBusRoutesAtBusStop(stop);
    EXPECT_TRUE(runUntil([&] { return API::GetBusRoutesAtBusStop(stop).has_value(); }, 20));
    return openAndLoad(stop);
  }

  // The first reply meets an update already pulled to a minute by the rows drawn before it
  // (they had nothing to show), so it is the next reply, a minute on, whose pacing stands:
  // waits for that one.
  void awaitNextTimedReply(const BusStopScreen& screen) {
    const int before = arrivalRequests();
    EXPECT_TRUE(runUntil(
        [&] { return arrivalRequests() > before && status() == "SUCCESS" && !busy(screen); }, 70));
    step(0.1);
  }

  std::string status(const std::string& stop = kStop) {
    const records::ArrivalInfo& info = API::instance().BUS_ARRIVAL_INFO;
    auto entry = info.find(stop);
    if (entry == info.end()) return "";
    return entry->second.status.value_or("");
  }
  static bool busy(const BusStopScreen& screen) {
    return screen.mBusyIndicator && screen.mBusyIndicator->visible();
  }
  // Seconds until the pending timed update; none when there is none.
  std::optional<double> pendingSeconds(const BusStopScreen& screen) {
    if (screen.mUpdatePending == platform::display::kNoAnimation) return std::nullopt;
    return juggler().remainingTime(screen.mUpdatePending);
  }

  // Every row text with where it stands on the stage.
  std::vector<platform::display::ShownText> texts() {
    return platform::display::shownTexts(stage());
  }
  // The band of the row whose number box shows `service`.
  std::optional<Rectangle> rowOf(const std::string& service) {
    for (const auto& shown : texts()) {
      if (shown.text == service && shown.bounds.x + shown.bounds.width / 2 < 60 &&
          shown.bounds.y > rowOrigin()) {
        const double top = std::floor((shown.bounds.y - rowOrigin()) / 88) * 88 + rowOrigin();
        return Rectangle{0, top, stageWidth(), 88};
      }
    }
    return std::nullopt;
  }
  // The texts drawn within `band` and right of `left`.
  std::vector<std::string> textsIn(const Rectangle& band, double left, double right) {
    std::vector<std::string> found;
    for (const auto& shown : texts()) {
      const double cx = shown.bounds.x + shown.bounds.width / 2;
      const double cy = shown.bounds.y + shown.bounds.height / 2;
      if (cy >= band.y && cy < band.bottom() && cx >= left && cx < right)
        found.push_back(shown.text);
    }
    return found;
  }
  std::vector<std::string> slotA(const Rectangle& row) {
    return textsIn(row, stageWidth() - 30, stageWidth());
  }
  std::vector<std::string> slotB(const Rectangle& row) {
    return textsIn(row, stageWidth() - 60, stageWidth() - 30);
  }
  double stageWidth() const { return Application::STAGE_WIDTH; }
  // Rows start under the 48-point header when the list is at its top.
  static double rowOrigin() { return 48; }

  // The picture's colour at a stage point, 0xRRGGBB.
  std::uint32_t colourAt(const platform::Bitmap& picture, double x, double y) const {
    const double scale = static_cast<double>(picture.width) / Application::STAGE_WIDTH;
    return picture.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale)) >> 8;
  }

  testing_support::SimServer& sim() { return sim_; }

private:
  static testing_support::AppDriverOptions options(double startMs, int width, int height) {
    testing_support::AppDriverOptions o;
    o.startMs = startMs;
    o.width = width;
    o.height = height;
    return o;
  }
  static sim::ServerOptions simOptions(double startMs) {
    sim::ServerOptions o;
    o.database = testing_support::builtDatabase();
    o.clock.startMs = startMs;
    o.clock.frozen = true;
    return o;
  }

  testing_support::SimServer sim_;
  std::optional<httplib::Client> controls_;
};

}  // namespace bus_stop_test
