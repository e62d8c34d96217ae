// Every position request of the Nearby screen ends, even when no report improves the fix, and
// a pull-down always starts afresh: the screen never stays on "Checking location ...".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Location.h"
#include "screens/SearchScreen.h"
#include "tests/src/screens/nearby_app.h"

namespace nearby_test {
namespace {

struct EndCase {
  const char* name;
  std::vector<double> accuracySeries;
  // A fix without accuracy cannot move a known position; one with accuracy can.
  bool followsTheMove;
};

class RequestEnds : public testing::TestWithParam<EndCase> {};

std::string firstKey(NearbyApp& app) {
  return keyOf(app.nearby()->rows().front());
}

bool listedNear(const std::string& key, GeoPosition at) {
  for (const ExpectedRow& row : rowsNear(at))
    if (row.key == key) return true;
  return false;
}

TEST_P(RequestEnds, ARecheckWithoutBetterReportsEndsAndAPullDownFollowsTheDevice) {
  NearbySetup setup;
  setup.accuracySeries = GetParam().accuracySeries;
  NearbyApp app(setup);
  ASSERT_TRUE(app.waitForList(20)) << "the first check";
  ASSERT_TRUE(listedNear(firstKey(app), kDhobyGhaut));

  // Twenty minutes on, a return to Nearby checks again; its reports are no better.
  app.app().setScreen(SearchScreen::screenClass(), Screen::TRANSIT_SLIDE_FROM_RIGHT);
  app.step(1);
  app.clock().advanceMs(21 * 60 * 1000);
  app.app().setScreen(NearByListScreen::screenClass(), Screen::TRANSIT_SLIDE_FROM_LEFT);
  ASSERT_TRUE(app.runUntil([&] { return !app.desktopExtension()->reportingLocation(); }, 5));
  EXPECT_TRUE(app.runUntil([&] { return !Location::waitingForReports(); }, 15))
      << "the re-check never ended";
  ASSERT_TRUE(app.waitForList()) << "the re-check's search";

  // The rider moves on and pulls down.
  app.desktopExtension()->setPosition(kRafflesPlace);
  app.nearby()->onGesturePullDownAndRelease();
  EXPECT_TRUE(app.runUntil(
      [&] {
        return app.status() != NearByListScreen::CHECKING_LOCATION && !app.spinnerShown() &&
               !app.nearby()->rows().empty();
      },
      20))
      << "still " << app.status();
  app.settle();
  app.frame();
  ASSERT_FALSE(app.nearby()->rows().empty());
  const GeoPosition expected = GetParam().followsTheMove ? kRafflesPlace : kDhobyGhaut;
  EXPECT_TRUE(listedNear(firstKey(app), expected))
      << firstKey(app) << " at " << Location::Latitude() << "," << Location::Longitude();
}

INSTANTIATE_TEST_SUITE_P(Nearby, RequestEnds,
                         testing::Values(EndCase{"WithoutAccuracy", {0}, false},
                                         EndCase{"NeverGoodEnough", {65, 40}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A request answered by nothing at all (no position ever) ends in "Unable to determine
// location" rather than a spinner for good.
TEST(NearbyRequestEnds, NoReportAtAllEndsInTheLocationError) {
  NearbySetup setup;
  setup.accuracySeries = {};
  NearbyApp app(setup);
  ASSERT_TRUE(app.runUntil([&] { return !Location::waitingForReports(); }, 20));
  // The screen moved on while it checked; back on it, it says what happened.
  app.app().setScreen(NearByListScreen::screenClass(), Screen::TRANSIT_NONE);
  app.step(0.2);
  EXPECT_EQ(app.status(), NearByListScreen::LOCATION_ERROR);
  EXPECT_FALSE(app.spinnerShown());
}

}  // namespace
}  // namespace nearby_test
