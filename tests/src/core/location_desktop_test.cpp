// Location against the desktop extension: the refinement loop as it runs in the app.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "com/quorvane/googleplay/AppExtension.h"
#include "core/Location.h"
#include "platform/device/main_queue.h"
#include "platform/display/juggler.h"
#include "platform/ext/desktop_extension.h"
#include "platform/runtime/runtime.h"

namespace {

using nlohmann::json;

// Runs the real desktop extension with its queue and clock, so replies arrive over simulated time
// and not by hand.
class LocationOnTheDesktop : public testing::Test {
protected:
  // The resets run in the body, after scope_ has put the services in place; the destructor body
  // resets again while the scope is still there.
  LocationOnTheDesktop() : scope_(services()) {
    AppExtension::resetForTesting();
    Location::resetForTesting();
  }
  ~LocationOnTheDesktop() override {
    Location::resetForTesting();
    AppExtension::resetForTesting();
  }
  platform::Services services() {
    platform::Services s;
    s.queue = &queue_;
    s.juggler = &juggler_;
    s.extension = &extension_;
    return s;
  }
  // Each step drains the queue before it moves the clock by 1/30 s, about 60 steps for 2 seconds.
  // The drain after the loop runs whatever the last step queued.
  void runFor(double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 30) {
      queue_.drain();
      juggler_.advanceTime(1.0 / 30);
    }
    queue_.drain();
  }

  platform::MainQueue queue_;
  platform::display::Juggler juggler_;
  platform::ext::DesktopExtension extension_;
  // Declared last, because it is built from pointers to the three members above: they exist before
  // it and are destroyed after it.
  platform::RuntimeScope scope_;
};

TEST_F(LocationOnTheDesktop, TheDefaultSeriesRefinesThenEndsTheLoop) {
  std::vector<json> results;
  std::vector<double> deltas;
  Location::GetLocation(
      [&](const json& result) {
        results.push_back(result);
        deltas.push_back(Location::delta());
      },
      true);
  EXPECT_TRUE(extension_.reportingLocation());
  runFor(2);
  // Each accuracy is lower than the one before, so each fix is taken. 65 and 40 are not below 33
  // and three reports are fewer than five, so only the 18 ends the loop.
  ASSERT_EQ(results.size(), 3u) << "65 m, 40 m and 18 m each improve";
  for (const auto& r : results) EXPECT_TRUE(r.contains("result"));
  EXPECT_DOUBLE_EQ(Location::Latitude(), extension_.options().position.latitude);
  EXPECT_DOUBLE_EQ(Location::Longitude(), extension_.options().position.longitude);
  EXPECT_NEAR(Location::delta(), 11, 0.01) << "the 40 m fix lay 11 m north of the 18 m one";
  EXPECT_FALSE(extension_.reportingLocation()) << "18 < 33 ended the loop with muteLocation";
}

TEST(LocationOnTheDesktopUnavailable, MutedReachesTheCallback) {
  platform::MainQueue queue;
  platform::display::Juggler juggler;
  platform::ext::DesktopExtensionOptions options;
  options.locationUnavailable = true;
  platform::ext::DesktopExtension extension(options);
  platform::Services s;
  s.queue = &queue;
  s.juggler = &juggler;
  s.extension = &extension;
  platform::RuntimeScope scope(s);
  AppExtension::resetForTesting();
  Location::resetForTesting();
  std::vector<json> results;
  Location::GetLocation([&](const json& r) { results.push_back(r); }, true);
  // The queue is drained before the clock moves, and the two further seconds show that the failure
  // is reported once and not repeated.
  queue.drain();
  juggler.advanceTime(2);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], json({{"error", "muted"}}));
  EXPECT_TRUE(std::isnan(Location::Latitude()));
  Location::resetForTesting();
  AppExtension::resetForTesting();
}

}  // namespace
