/*
 * Drives Location's refinement loop by hand through a fake extension host: a test requests the
 * location, sends JSON reports and checks the stored position, the distance moved, the callback's
 * results and the muteLocation calls that end the loop. A report is taken when its accuracy is a
 * lower number than the best so far. The loop ends when the best is below 33 after more than one
 * report, or on the fifth report. Checks follow each notification directly, with no queue or clock
 * between. Location's state outlives a test, so the fixture resets it before and after.
 */
#include "core/Location.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "com/quorvane/googleplay/AppExtension.h"
#include "platform/runtime/runtime.h"
#include "tests/support/fake_extension_host.h"

namespace {

using nlohmann::json;

constexpr double kLat = 1.2990, kLng = 103.8456;
// Metres per degree of latitude on the 6378.137 km sphere.
constexpr double kMetresPerDegree = 6378137.0 * 3.14159265358979323846 / 180;

// dump() writes a double so that it reads back to the same value, which lets the tests compare
// positions with EXPECT_EQ.
std::string report(double latitude, double longitude, double accuracy) {
  return json{{"latitude", latitude}, {"longitude", longitude}, {"accuracy", accuracy}}.dump();
}

class LocationTest : public testing::Test {
protected:
  LocationTest() : scope_(services()) {
    AppExtension::resetForTesting();
    Location::resetForTesting();
  }
  ~LocationTest() override {
    Location::resetForTesting();
    AppExtension::resetForTesting();
  }

  platform::Services services() {
    platform::Services s;
    s.extension = &host_;
    return s;
  }

  // Each call replaces the callback with one that appends to results_. Without reset, the best
  // accuracy and the report count carry on from the earlier request.
  void request(bool reset = false) {
    Location::GetLocation([this](const json& result) { results_.push_back(result); }, reset);
  }
  // For well-formed reports only; the tests of unreadable ones call notify themselves. A failed
  // ASSERT leaves this helper but not the test that called it.
  void send(double latitude, double longitude, double accuracy) {
    ASSERT_TRUE(host_.notify("LOCATION_CHANGED", report(latitude, longitude, accuracy)));
  }
  // Counts the times the loop has ended, as each end sends one muteLocation.
  int mutes() const { return host_.count("muteLocation"); }

  testing_support::FakeExtensionHost host_;
  platform::RuntimeScope scope_;
  std::vector<json> results_;
};

TEST(LocationDistance, HaversineOnTheGivenSphere) {
  EXPECT_EQ(Location::distanceBetweenCoordinates(kLat, kLng, kLat, kLng), 0.0);
  // One degree along a meridian and one degree along the equator are both great-circle arcs of the
  // same length, about 111,319.5 m.
  EXPECT_NEAR(Location::distanceBetweenCoordinates(1, 103, 2, 103), kMetresPerDegree, 1e-6);
  EXPECT_NEAR(Location::distanceBetweenCoordinates(0, 0, 0, 1), kMetresPerDegree, 1e-6);
  // Dhoby Ghaut NS24 to Bugis EW12: about 1.08 km, the same both ways.
  double there = Location::distanceBetweenCoordinates(1.29870132536119, 103.846113677951,
                                                      1.30046508509717, 103.855706730933);
  double back = Location::distanceBetweenCoordinates(1.30046508509717, 103.855706730933,
                                                     1.29870132536119, 103.846113677951);
  EXPECT_NEAR(there, 1086.0, 5.0);
  EXPECT_DOUBLE_EQ(there, back);
  // Opposite points of the sphere are the formula's extreme: half the circumference, about
  // 20,037.5 km, hence the wider tolerance.
  EXPECT_NEAR(Location::distanceBetweenCoordinates(0, 0, 0, 180), kMetresPerDegree * 180, 1e-3);
}

TEST_F(LocationTest, NothingIsKnownBeforeTheFirstReport) {
  EXPECT_TRUE(std::isnan(Location::Latitude()));
  EXPECT_TRUE(std::isnan(Location::Longitude()));
  // -1 stands for no distance yet. It stays after the first position too, since a distance needs
  // two.
  EXPECT_EQ(Location::delta(), -1);
  request();
  EXPECT_EQ(host_.count("checkLocation"), 1);
  EXPECT_TRUE(results_.empty());
}

TEST_F(LocationTest, FirstReportThenAMoreAccurateOneThirtyMetresAwayEndsTheLoop) {
  request();
  send(kLat, kLng, 50);
  EXPECT_EQ(Location::Latitude(), kLat);
  EXPECT_EQ(Location::Longitude(), kLng);
  EXPECT_EQ(Location::delta(), -1);
  ASSERT_EQ(results_.size(), 1u);
  EXPECT_EQ(results_[0], json({{"result", "1.299,103.8456"}}));
  EXPECT_EQ(mutes(), 0) << "the loop continues";

  // 30 m is about 0.00027 degrees of latitude. Moving due north keeps longitude out of the sum, so
  // the expected distance is simply 30.
  double north = kLat + 30 / kMetresPerDegree;
  send(north, kLng, 20);
  EXPECT_EQ(Location::Latitude(), north);
  ASSERT_EQ(results_.size(), 2u);
  EXPECT_TRUE(results_[1].contains("result"));
  EXPECT_NEAR(Location::delta(), 30, 1e-6);
  EXPECT_EQ(mutes(), 1) << "20 < 33 after more than one report";
}

TEST_F(LocationTest, AGoodFirstReportDoesNotEndTheLoopAlone) {
  request();
  send(kLat, kLng, 10);
  // 10 is already below 33, but the accuracy test waits for a second report. That one may be
  // worse, because the test looks at the best accuracy and not the latest.
  EXPECT_EQ(mutes(), 0);
  send(kLat, kLng, 40);  // worse: not taken, but the second report ends the loop
  EXPECT_EQ(results_.size(), 1u);
  EXPECT_EQ(mutes(), 1);
}

TEST_F(LocationTest, FiveReportsNoneBelowThirtyThreeEndOnTheFifth) {
  request();
  const double accuracies[] = {80, 70, 90, 40, 35};
  // Checking before each report catches a loop that ends early. The position never changes, so
  // accuracy alone decides which reports are taken.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(mutes(), 0) << "before report " << i + 1;
    send(kLat, kLng, accuracies[i]);
  }
  EXPECT_EQ(mutes(), 1);
  EXPECT_EQ(results_.size(), 4u) << "80, 70, 40 and 35 improved; 90 did not";
  // The counters started afresh: the next report alone does not end anything.
  send(kLat, kLng, 34);
  EXPECT_EQ(mutes(), 1);
}

TEST_F(LocationTest, AccuracyZeroAfterAPositionOnlyCounts) {
  request();
  send(kLat, kLng, 50);  // attempt 1
  // Were 0 read as the best possible accuracy, these would replace the 50 and move the position by
  // over a kilometre each time.
  send(kLat + 0.01, kLng, 0);
  send(kLat + 0.02, kLng, 0);
  send(kLat + 0.03, kLng, 0);  // attempts 2..4: nothing else, no end test
  EXPECT_EQ(Location::Latitude(), kLat);
  EXPECT_EQ(Location::delta(), -1);
  EXPECT_EQ(results_.size(), 1u);
  EXPECT_EQ(mutes(), 0);
  send(kLat, kLng, 60);  // attempt 5: no improvement, but the count ends the loop
  EXPECT_EQ(mutes(), 1);
}

TEST_F(LocationTest, AccuracyZeroGivesTheFirstPosition) {
  request();
  // With no position yet, a report of accuracy 0 is taken, but it does not become a best that 25
  // could not beat.
  send(kLat, kLng, 0);
  EXPECT_EQ(Location::Latitude(), kLat);
  EXPECT_EQ(results_.size(), 1u);
  EXPECT_EQ(Location::delta(), -1);
  send(kLat + 10 / kMetresPerDegree, kLng, 25);
  EXPECT_NEAR(Location::delta(), 10, 1e-6) << "measured from the accuracy-0 position";
  EXPECT_EQ(mutes(), 1);
}

TEST_F(LocationTest, UnreadableReportsCallBackAnEmptyErrorAndCount) {
  request();
  // Not JSON, not an object, no accuracy, and a latitude that is text: all four fail alike and
  // leave the position unset.
  const char* bad[] = {"not json", "[]", R"({"latitude":1,"longitude":2})",
                       R"({"latitude":"1","longitude":2,"accuracy":3})"};
  for (const char* payload : bad) host_.notify("LOCATION_CHANGED", payload);
  ASSERT_EQ(results_.size(), 4u);
  for (const auto& r : results_) EXPECT_EQ(r, json({{"error", ""}}));
  EXPECT_TRUE(std::isnan(Location::Latitude()));
  // 200 is far from 33, so it is the count that ends the loop: four unreadable reports and this
  // one make five.
  send(kLat, kLng, 200);  // the fifth report
  EXPECT_EQ(mutes(), 1);
}

TEST_F(LocationTest, MutedStatusIsAFailureAndRestartsTheCounters) {
  request();
  send(kLat, kLng, 50);
  send(kLat, kLng, 45);
  host_.notify("LOCATION_STATUS_CHANGED", R"({"muted":true})");
  ASSERT_EQ(results_.size(), 3u);
  EXPECT_EQ(results_[2], json({{"error", "muted"}}));
  EXPECT_EQ(Location::Latitude(), kLat) << "the position is never cleared";
  // Against the old best of 45 this report would be refused. It is also the first of a new count,
  // so the loop goes on.
  send(kLat, kLng, 48);  // best accuracy was reset, so 48 improves
  EXPECT_EQ(results_.size(), 4u);
  EXPECT_EQ(mutes(), 0);

  host_.notify("LOCATION_STATUS_CHANGED", R"({"muted":false})");
  // An unreadable status is passed over in silence, unlike an unreadable report, which calls back
  // with an empty error.
  host_.notify("LOCATION_STATUS_CHANGED", "garbage");
  EXPECT_EQ(results_.size(), 4u) << "not muted: no callback";
}

TEST_F(LocationTest, RepeatedRequestsSubscribeOnceAndTheLatestCallbackWins) {
  std::vector<std::string> first;
  Location::GetLocation([&](const json&) { first.push_back("first"); });
  request();
  request();
  // Each request asks the host again, although the listener is added only once.
  EXPECT_EQ(host_.count("checkLocation"), 3);
  send(kLat, kLng, 50);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(results_.size(), 1u) << "one subscription, one callback";
  Location::GetLocation();  // no callback: reports still move the position
  send(kLat + 0.001, kLng, 40);
  EXPECT_EQ(results_.size(), 1u);
  EXPECT_EQ(Location::Latitude(), kLat + 0.001);
}

TEST_F(LocationTest, ResetFlagForgetsTheBestAccuracy) {
  request();
  send(kLat, kLng, 50);
  request();
  send(kLat + 0.001, kLng, 60);  // without reset: not better than 50
  EXPECT_EQ(Location::Latitude(), kLat);
  request(true);
  send(kLat + 0.002, kLng, 60);  // with reset: the best so far
  EXPECT_EQ(Location::Latitude(), kLat + 0.002);
  EXPECT_EQ(mutes(), 0) << "the reset also restarted the count";
  // Since the reset the 60 was report 1, so these are 2 to 4 and the last 70 is the fifth. Had the
  // count run on from the start, the second 70 would have ended the loop.
  send(kLat, kLng, 70);
  send(kLat, kLng, 70);
  send(kLat, kLng, 70);
  EXPECT_EQ(mutes(), 0);
  send(kLat, kLng, 70);
  EXPECT_EQ(mutes(), 1);
}

// The callback replaces itself while it is running. The new one is first called for the next
// report: 1 from the first and 100 from the second make 101, where a callback that stayed would
// give 2.
TEST_F(LocationTest, CallbackMayAskAgainFromInsideItself) {
  int calls = 0;
  Location::GetLocation([&](const json&) {
    ++calls;
    Location::GetLocation([&](const json&) { calls += 100; }, true);
  });
  send(kLat, kLng, 50);
  send(kLat, kLng, 40);
  EXPECT_EQ(calls, 101);
}

}  // namespace
