// The nowcast of API over real HTTP on 127.0.0.1: one fetch per clock hour of the device's
// zone, the in-flight and failure markers, and when getRain answers.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <string>

#include "net/API.h"
#include "platform/device/calendar.h"
#include "platform/device/clock.h"
#include "tests/src/net/api_runtime.h"
#include "tests/src/net/zone_guard.h"
#include "tests/support/http_server.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// A moment of June 2015 in Singapore, on the given day.
platform::CalendarTime june2015(int day, int hour, int minute, int second) {
  // The fields name no zone. They become an instant in localCalendarToMs, which reads the
  // process's zone when it is called, so the UTC test below can reuse this helper.
  return {2015, 6, day, hour, minute, second, 0};
}

// Rain at the point itself.
constexpr double kLat = 1.3, kLon = 103.85;
const std::string kRainyFeed =
    "<channel><area name=\"Here\" icon=\"RA\" lat=\"1.3\" lon=\"103.85\"/></channel>";

class NowCastClientTest : public ::testing::Test {
protected:
  // zone_ must be built before runtime_, because localMs converts in the process's zone. The clock
  // starts 30 seconds before the hour changes.
  NowCastClientTest() : zone_("Asia/Singapore"), runtime_(localMs(june2015(27, 10, 59, 30))) {
    server_.routes().Get("/nowcast", [this](const httplib::Request&, httplib::Response& res) {
      ++requests_;
      // The handler runs on a server thread while answer() may write from the test's thread, so
      // status and body are read together under the lock. The count is atomic and needs none.
      std::lock_guard lock(mutex_);
      res.status = status_;
      res.set_content(body_, "application/xml");
      // No keep-alive: the server stops at once at the end of the test.
      res.set_header("Connection", "close");
    });
    server_.start();
    API::instance().setServiceConfig(
        {{"NOWCAST",
          {{"method", "GET"}, {"url", server_.url("/nowcast")}, {"headers", json::array()}}}});
  }

  static double localMs(const platform::CalendarTime& t) { return platform::localCalendarToMs(t); }

  void answer(int status, std::string body) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
  }
  // Checks and waits until the fetch is over (the marker leaves -1).
  void checkAndWait() {
    // checkNowCast sets the marker to -1 before it returns, so the wait cannot end on the marker
    // of an earlier fetch. If no fetch is started, the wait ends at once. A failed ASSERT leaves
    // only this helper, and the calling test runs on.
    API::instance().checkNowCast();
    ASSERT_TRUE(runtime_.pumpUntil([] { return API::instance().nowCastTimestamp != -1; }));
  }

  net_test::ZoneGuard zone_;
  net_test::ApiRuntime runtime_;
  testing_support::LocalHttpServer server_;
  std::mutex mutex_;
  int status_ = 200;
  std::string body_ = kRainyFeed;
  std::atomic<int> requests_{0};
};

TEST_F(NowCastClientTest, NothingIsHeldAtStart) {
  // NaN equals nothing, itself included, so the initial marker needs isnan.
  EXPECT_TRUE(std::isnan(API::instance().nowCastTimestamp));
  EXPECT_FALSE(API::instance().getRain(kLat, kLon));
  EXPECT_EQ(requests_, 0);
}

TEST_F(NowCastClientTest, AFeedAnswersUntilTheHourChanges) {
  checkAndWait();
  EXPECT_EQ(API::instance().nowCastTimestamp, localMs(june2015(27, 10, 59, 30)));
  EXPECT_TRUE(API::instance().getRain(kLat, kLon));

  runtime_.clock.setMs(localMs(june2015(27, 10, 59, 59)));
  EXPECT_TRUE(API::instance().getRain(kLat, kLon));
  API::instance().checkNowCast();
  // Gives a request sent by mistake time to reach the server before the count is read.
  runtime_.pumpFor(50ms);
  EXPECT_EQ(requests_, 1) << "a fresh feed is not fetched again";

  // Only 35 seconds after the fetch, yet stale: the clock hour counts, not the age of the feed.
  runtime_.clock.setMs(localMs(june2015(27, 11, 0, 5)));
  EXPECT_FALSE(API::instance().getRain(kLat, kLon));
  checkAndWait();
  EXPECT_EQ(requests_, 2);
  EXPECT_TRUE(API::instance().getRain(kLat, kLon));
}

TEST_F(NowCastClientTest, TheSameHourOfAnotherDayIsStale) {
  // Both moments lie in hour 10 but on different days, so comparing the hour number alone would
  // take the old feed for a fresh one.
  runtime_.clock.setMs(localMs(june2015(26, 10, 15, 0)));
  checkAndWait();
  EXPECT_TRUE(API::instance().getRain(kLat, kLon));
  runtime_.clock.setMs(localMs(june2015(27, 10, 20, 0)));
  EXPECT_FALSE(API::instance().getRain(kLat, kLon));
  checkAndWait();
  EXPECT_EQ(requests_, 2);
}

TEST_F(NowCastClientTest, TheHourIsThatOfTheDevicesZone) {
  // 10:59:30 in Singapore is 02:59:30 UTC: a device in UTC sees the hour change at 03:00.
  net_test::ZoneGuard utc("UTC");
  // The inner guard replaces the fixture's zone until the end of the test, so these calendar times
  // are read as UTC.
  runtime_.clock.setMs(platform::localCalendarToMs(june2015(27, 2, 59, 30)));
  checkAndWait();
  runtime_.clock.setMs(platform::localCalendarToMs(june2015(27, 2, 59, 59)));
  EXPECT_TRUE(API::instance().getRain(kLat, kLon));
  runtime_.clock.setMs(platform::localCalendarToMs(june2015(27, 3, 0, 1)));
  EXPECT_FALSE(API::instance().getRain(kLat, kLon));
}

TEST_F(NowCastClientTest, ASecondCheckWhileTheFirstIsInFlightFetchesNothing) {
  API::instance().checkNowCast();
  // No frame has run yet: the marker is set within the call itself, and that is what holds back
  // the next two checks.
  EXPECT_EQ(API::instance().nowCastTimestamp, API::NOWCAST_IN_FLIGHT);
  API::instance().checkNowCast();
  API::instance().checkNowCast();
  ASSERT_TRUE(runtime_.pumpUntil([] { return API::instance().nowCastTimestamp != -1; }));
  runtime_.pumpFor(50ms);
  EXPECT_EQ(requests_, 1);
}

TEST_F(NowCastClientTest, AFailedFetchMarksZeroHidesTheHeldFeedAndIsTriedAgain) {
  checkAndWait();
  ASSERT_TRUE(API::instance().getRain(kLat, kLon));
  // Moves into the next hour. Within hour 10 the held feed would be fresh and no failing fetch
  // would start.
  runtime_.clock.setMs(localMs(june2015(27, 11, 10, 0)));

  struct Failure {
    const char* what;
    int status;
    std::string body;
  };
  // The server error carries a valid feed, so its status alone must make it fail. The other three
  // arrive with status 200 and must fail on their body.
  const Failure failures[] = {
      {"server error", 500, kRainyFeed},
      {"not XML", 200, "{\"error\": \"busy\"}"},
      {"cut off", 200, kRainyFeed.substr(0, kRainyFeed.size() / 2)},
      {"empty", 200, ""},
  };
  // Starts at 1 for the successful fetch above; the four failures bring it to 5, and the final
  // good fetch makes 6.
  int expected = 1;
  for (const Failure& failure : failures) {
    answer(failure.status, failure.body);
    // The clock stands still through the loop, so each pass also shows that a failure marker does
    // not block another try in the same hour.
    checkAndWait();
    ++expected;
    EXPECT_EQ(requests_, expected) << failure.what;
    EXPECT_EQ(API::instance().nowCastTimestamp, API::NOWCAST_FAILED) << failure.what;
    // The feed of 10:59 is still held, but stale.
    EXPECT_TRUE(API::instance().nowCastXML.has_value()) << failure.what;
    EXPECT_FALSE(API::instance().getRain(kLat, kLon)) << failure.what;
  }
  answer(200, kRainyFeed);
  checkAndWait();
  EXPECT_EQ(requests_, expected + 1);
  EXPECT_TRUE(API::instance().getRain(kLat, kLon));
}

TEST_F(NowCastClientTest, WithoutANowcastRequestNothingIsFetched) {
  // Replaces the configuration set by the fixture, leaving no NOWCAST entry to build a request
  // from.
  API::instance().setServiceConfig(json::object());
  API::instance().checkNowCast();
  runtime_.pumpFor(50ms);
  EXPECT_EQ(requests_, 0);
  EXPECT_FALSE(API::instance().getRain(kLat, kLon));
}

}  // namespace
