// A scenario's waits move the app's clocks exactly: the arrival query the rate limit refused
// is replayed a minute later on the frame clock, and a scenario that waits 59 s has not let
// it through while one more second has, as the simulator's request log shows. Real app
// (headless driver), real HTTP to an in-process velombar-sim.
#include <gtest/gtest.h>

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "Application.h"
#include "net/API.h"
#include "platform/automation/gestures.h"
#include "platform/automation/scenario.h"
#include "platform/automation/scenario_runner.h"
#include "platform/automation/stepped_clock.h"
#include "platform/net/http_client.h"
#include "tests/support/app_driver.h"
#include "tests/support/paths.h"
#include "tests/support/sim_server.h"

namespace {

namespace automation = platform::automation;

// 2015-06-27 09:00:10 in Singapore: buses run, and the minute has 50 s left.
constexpr double kStartMs = 1435366810000.0;

class WaitReplayTest : public ::testing::Test {
protected:
  WaitReplayTest()
      : sim_(simOptions()),
        app_(driverOptions()),
        stepped_(app_.clock(), app_.frameLoop(), app_.queue()),
        gestures_(app_.frameLoop(), [this](double seconds) { stepped_.frame(seconds); }) {
    EXPECT_TRUE(app_.startUp());
    stepped_.setWorkPending([this] { return app_.http().inFlight() > 0; });
    API::instance().setServiceConfig(
        {{"DATA_MALL",
          {{"method", "GET"},
           {"baseUrl", sim_.baseUrl()},
           {"headers", nlohmann::json::array({nlohmann::json::array({"AccountKey", "k"})})}}}});
  }
  static sim::ServerOptions simOptions() {
    sim::ServerOptions options;
    options.database = testing_support::builtDatabase();
    options.accountKey = "k";
    options.clock.startMs = kStartMs;
    options.clock.frozen = true;
    return options;
  }
  static testing_support::AppDriverOptions driverOptions() {
    testing_support::AppDriverOptions options;
    options.startMs = kStartMs;
    return options;
  }

  void run(const std::string& text) {
    const auto parsed = automation::parseScenario(text, "wait.txt");
    ASSERT_TRUE(parsed.scenario) << parsed.error;
    automation::ScenarioRunner runner(stepped_, gestures_, app_.frameLoop(), app_.stage(),
                                      out_.path(), {});
    const auto outcome = runner.run(*parsed.scenario);
    ASSERT_TRUE(outcome.ok) << outcome.message;
  }

  int arrivalRequests() {
    httplib::Client client("127.0.0.1", sim_.port());
    auto reply = client.Get("/__sim/requests?path=/ltaodataservice/BusArrival");
    if (!reply) return -1;
    const auto log = nlohmann::json::parse(reply->body, nullptr, false);
    return log.is_object() ? log.value("count", -1) : -1;
  }

  testing_support::SimServer sim_;
  testing_support::AppDriver app_;
  testing_support::TempDir out_;
  automation::SteppedClock stepped_;
  automation::Gestures gestures_;
};

TEST_F(WaitReplayTest, SixtySecondsOfWaitingLetTheRefusedQueryThrough) {
  int replies = 0;
  std::vector<std::string> errors;
  const auto ask = [&] {
    API::instance().queryBusArrivalInfo(
        "08057", std::string(),
        [&](const std::string&, const platform::HttpHeaders&) { ++replies; },
        [&](const std::string& error) { errors.push_back(error); });
  };
  ask();
  ask();  // refused, to be replayed a minute later
  ASSERT_EQ(errors, (std::vector<std::string>{"Rate limited"}));

  run("wait 0.1\n");
  EXPECT_EQ(replies, 1);
  EXPECT_EQ(arrivalRequests(), 1);

  run("wait 59.8\n");
  EXPECT_EQ(replies, 1);
  EXPECT_EQ(arrivalRequests(), 1);

  run("wait 0.2\n");
  EXPECT_EQ(replies, 2);
  EXPECT_EQ(arrivalRequests(), 2);
}

}  // namespace
