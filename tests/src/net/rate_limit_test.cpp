// The per-minute rate limit of the arrival queries, against a counting server on 127.0.0.1:
// the device clock is a fake one and the frame clock is stepped by hand.

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "net/API.h"
#include "tests/src/net/api_runtime.h"
#include "tests/support/http_server.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using net_test::kTenOClock;

struct Calls {
  int replies = 0;
  std::vector<std::string> errors;
};

class RateLimitTest : public ::testing::Test {
protected:
  void SetUp() override {
    server_.routes().Get(
        "/ltaodataservice/BusArrival", [this](const httplib::Request& req, httplib::Response& res) {
          std::string key = req.get_param_value("BusStopID");
          if (req.has_param("ServiceNo")) key += "/" + req.get_param_value("ServiceNo");
          {
            std::lock_guard lock(mutex_);
            ++received_[key];
          }
          res.set_header("Date", "Sat, 27 Jun 2015 02:00:05 GMT");
          res.set_content(R"({"BusStopID":"83139","Services":[]})", "application/json");
        });
    server_.start();
    api().setServiceConfig(
        {{"DATA_MALL",
          {{"method", "GET"},
           {"baseUrl", server_.url("")},
           {"headers", json::array({json::array({"AccountKey", "test-key"})})}}}});
  }

  API& api() { return API::instance(); }

  int received(const std::string& key) {
    std::lock_guard lock(mutex_);
    return received_[key];
  }
  int receivedTotal() {
    std::lock_guard lock(mutex_);
    int total = 0;
    for (const auto& [key, count] : received_) total += count;
    return total;
  }

  void ask(const std::string& code, const std::optional<std::string>& bus, Calls& calls) {
    api().queryBusArrivalInfo(
        code, bus, [&calls](const std::string&, const platform::HttpHeaders&) { ++calls.replies; },
        [&calls](const std::string& error) { calls.errors.push_back(error); });
  }

  // Moves both clocks on together, as a running app would.
  void pass(double seconds) {
    runtime_.clock.advanceMs(seconds * 1000);
    runtime_.frame(seconds);
  }

  const std::string& status(const std::string& code) {
    return api().BUS_ARRIVAL_INFO[code].status.value();
  }

  // Destroyed in reverse: the client closes its connections before the server stops, and the
  // server stops before the tally it writes goes.
  std::mutex mutex_;
  std::map<std::string, int> received_;
  testing_support::LocalHttpServer server_;
  net_test::ApiRuntime runtime_;
};

const std::vector<std::string> kRefused = {"Rate limited"};

TEST_F(RateLimitTest, ASecondCallInTheMinuteIsRefusedAtOnceAndReplayedAMinuteLater) {
  Calls first, second, third;
  ask("83139", "", first);
  ask("83139", "", second);
  EXPECT_EQ(second.errors, kRefused);  // before the call returned
  EXPECT_EQ(status("83139"), "PENDING");
  EXPECT_EQ(api().pendingRetryCount(), 1u);

  // A third call while the replay waits is refused and schedules nothing.
  const std::size_t scheduled = runtime_.juggler.size();
  ask("83139", "", third);
  EXPECT_EQ(third.errors, kRefused);
  EXPECT_EQ(runtime_.juggler.size(), scheduled);
  EXPECT_EQ(api().pendingRetryCount(), 1u);

  ASSERT_TRUE(runtime_.pumpUntil([&] { return first.replies == 1; }));
  EXPECT_EQ(received("83139"), 1);

  pass(59.9);
  runtime_.pumpFor(300ms);
  EXPECT_EQ(received("83139"), 1);
  EXPECT_EQ(second.replies, 0);

  pass(0.2);  // the replay fires, with the second call's own callbacks
  ASSERT_TRUE(runtime_.pumpUntil([&] { return second.replies == 1; }));
  EXPECT_EQ(received("83139"), 2);
  EXPECT_EQ(first.replies, 1);
  EXPECT_EQ(second.errors, kRefused);
  EXPECT_EQ(third.replies, 0);
  EXPECT_EQ(third.errors, kRefused);
  EXPECT_EQ(api().pendingRetryCount(), 0u);

  // The replay was a query of the new minute: the next call in it is limited again.
  Calls fourth;
  ask("83139", "", fourth);
  EXPECT_EQ(fourth.errors, kRefused);
  EXPECT_EQ(api().pendingRetryCount(), 1u);
}

TEST_F(RateLimitTest, CallsInTwoClockMinutesAreBothSent) {
  Calls early, late;
  runtime_.clock.setMs(kTenOClock + 59'000);  // 10:00:59
  ask("83139", "15", early);
  runtime_.clock.setMs(kTenOClock + 60'000);  // 10:01:00
  ask("83139", "15", late);
  EXPECT_TRUE(early.errors.empty());
  EXPECT_TRUE(late.errors.empty());
  ASSERT_TRUE(runtime_.pumpUntil([&] { return early.replies == 1 && late.replies == 1; }));
  EXPECT_EQ(received("83139/15"), 2);
  EXPECT_EQ(api().pendingRetryCount(), 0u);
}

TEST_F(RateLimitTest, EmptyAbsentAndOneServiceAreLimitedSeparately) {
  Calls empty, absent, one, other;
  ask("83139", std::string(), empty);
  ask("83139", std::nullopt, absent);
  ask("83139", "15", one);
  ask("96049", std::string(), other);
  ASSERT_TRUE(runtime_.pumpUntil([&] {
    return empty.replies == 1 && absent.replies == 1 && one.replies == 1 && other.replies == 1;
  }));
  EXPECT_EQ(received("83139"), 2);  // both ask for every service
  EXPECT_EQ(received("83139/15"), 1);
  EXPECT_EQ(received("96049"), 1);

  Calls again;
  for (const std::optional<std::string>& bus :
       {std::optional<std::string>(""), std::optional<std::string>(),
        std::optional<std::string>("15")})
    ask("83139", bus, again);
  EXPECT_EQ(again.errors.size(), 3u);
  EXPECT_EQ(api().pendingRetryCount(), 3u);
}

TEST_F(RateLimitTest, CancellingDropsEveryReplayOfThatStopOnly) {
  Calls sent, stopAll, stopAbsent, stopOne, otherStop;
  ask("83139", "", sent);
  ask("83139", std::nullopt, sent);
  ask("83139", "15", sent);
  ask("96049", "", sent);
  ASSERT_TRUE(runtime_.pumpUntil([&] { return sent.replies == 4; }));

  ask("83139", "", stopAll);
  ask("83139", std::nullopt, stopAbsent);
  ask("83139", "15", stopOne);
  ask("96049", "", otherStop);
  EXPECT_EQ(api().pendingRetryCount(), 4u);

  api().cancelPendingQueryBusArrivalInfo("83139");
  EXPECT_EQ(api().pendingRetryCount(), 1u);

  pass(61);
  ASSERT_TRUE(runtime_.pumpUntil([&] { return otherStop.replies == 1; }));
  runtime_.pumpFor(300ms);
  EXPECT_EQ(received("96049"), 2);
  EXPECT_EQ(received("83139"), 2);
  EXPECT_EQ(received("83139/15"), 1);
  for (const Calls* calls : {&stopAll, &stopAbsent, &stopOne}) {
    EXPECT_EQ(calls->replies, 0);
    EXPECT_EQ(calls->errors, kRefused);  // only the refusal, never called back again
  }
  // Their keys are free again once their minute is over.
  Calls later;
  ask("83139", "15", later);
  EXPECT_TRUE(later.errors.empty());
}

TEST_F(RateLimitTest, EveryCallMarksTheStopPending) {
  Calls calls;
  api().BUS_ARRIVAL_INFO["83139"].status = "SUCCESS";
  ask("83139", "", calls);
  EXPECT_EQ(status("83139"), "PENDING");
  api().BUS_ARRIVAL_INFO["83139"].status = "ERROR";
  ask("83139", "", calls);  // refused, still marked
  EXPECT_EQ(status("83139"), "PENDING");
  EXPECT_EQ(calls.errors, kRefused);
}

}  // namespace
