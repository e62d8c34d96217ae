// The Nearby screen looking for the device: nothing near, no position, the throttle of
// repeated checks, and the street address in the header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/clock.h"
#include "screens/BookmarksScreen.h"
#include "screens/SearchScreen.h"
#include "tests/src/screens/nearby_app.h"

namespace nearby_test {
namespace {

// One set of bookmarks and the screen the app should move to by itself. NothingNear and NoPosition
// run on the same two cases.
struct AutoSwipeCase {
  // Becomes the last part of the test's name, so it must be unique in its suite and made of
  // letters, digits or underscores.
  const char* name;
  std::vector<std::string> bookmarkedStops;
  bool bookmarksScreen;  // else the search screen
};

class NothingNear : public testing::TestWithParam<AutoSwipeCase> {};

TEST_P(NothingNear, SaysSoThenMovesOnFromTheLeftThreeSecondsLater) {
  // Asked without the 500 m limit, because rows in the box but out of reach would leave the list
  // empty with no message and the test would wait in vain.
  ASSERT_TRUE(rowsNear(kNatureReserve, false).empty()) << "the premise: an empty search box";
  NearbyApp app(NearbySetup().at(kNatureReserve).bookmarking(GetParam().bookmarkedStops));
  ASSERT_TRUE(app.runUntil([&] { return app.status() == NearByListScreen::NOTHING_FOUND; }));
  EXPECT_TRUE(app.errorMarkShown());
  EXPECT_FALSE(app.spinnerShown());
  EXPECT_TRUE(app.nearby()->rows().empty());
  // The last report's search found nothing either: the 3 s count from its end.
  ASSERT_TRUE(app.runUntil([&] { return !app.desktopExtension()->reportingLocation(); }));
  app.settle();

  // The two steps stand on either side of the limit: 2.9 s is too early and 3.1 s is past it. The
  // slide has then only just begun, which is why x can still be checked as negative.
  app.step(2.9);
  EXPECT_TRUE(app.nearbyActive()) << "not before 3 s";
  app.step(0.2);
  const ScreenClass& target =
      GetParam().bookmarksScreen ? BookmarksScreen::screenClass() : SearchScreen::screenClass();
  Screen* screen = app.app().getScreen(target);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(app.activeScreen(), screen);
  EXPECT_LT(screen->x(), 0) << "slides in from the left";
}

INSTANTIATE_TEST_SUITE_P(Nearby, NothingNear,
                         testing::Values(AutoSwipeCase{"NoBookmarks", {}, false},
                                         AutoSwipeCase{"StopBookmarked", {"01012"}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NearbyLeft, AResultAfterTheRiderLeftFillsTheListForTheirReturn) {
  NearbyApp app;
  // Gone before the first position report.
  app.app().setScreen(SearchScreen::screenClass(), Screen::TRANSIT_SLIDE_FROM_RIGHT);
  // Waits for the reports to end as well as for rows, so that no later search can change the list
  // while the test reads it.
  ASSERT_TRUE(app.runUntil([&] {
    return !app.nearby()->rows().empty() && !app.desktopExtension()->reportingLocation();
  }));
  app.settle();
  // The result must fill the list without bringing the rider back from the search screen.
  EXPECT_EQ(app.activeScreen(), app.app().getScreen(SearchScreen::screenClass()));
  app.app().setScreen(NearByListScreen::screenClass(), Screen::TRANSIT_SLIDE_FROM_LEFT);
  app.step(0.4);
  const Row& first = app.nearby()->rows().front();
  // A station is looked for by its name, since its code is drawn in separate boxes and not as one
  // text.
  const std::string key =
      stopOf(first) ? stopOf(first)->BS_CODE : stationOf(first)->STN_NAME.value();
  EXPECT_TRUE(NearbyApp::has(app.rowTexts(0), key)) << "drawn once shown again";
}

TEST(NearbyLeft, FindingNothingAfterTheRiderLeftDoesNotCarryThemOff) {
  // The bookmark matters: without it the automatic move would lead to the search screen, where the
  // rider already is, and the test could not tell whether it had happened.
  NearbyApp app(NearbySetup().at(kNatureReserve).bookmarking({"01012"}));
  app.app().setScreen(SearchScreen::screenClass(), Screen::TRANSIT_SLIDE_FROM_RIGHT);
  ASSERT_TRUE(app.runUntil([&] { return !app.desktopExtension()->reportingLocation(); }));
  app.settle();
  // Longer than the 3 s after which a visible Nearby screen would have moved on.
  app.step(5);
  EXPECT_EQ(app.activeScreen(), app.app().getScreen(SearchScreen::screenClass()))
      << "the rider stays where they went";
}

TEST(NearbyLeft, LeavingStopsTheSpinnerAndASearchEndingAfterwardsArmsNothing) {
  // Nothing near: the search's end clamps the scroll and starts the auto-swipe's count.
  NearbyApp app(NearbySetup().at(kNatureReserve).bookmarking({"01012"}));
  // Fetched while the screen is still shown; the same pointer is used after leaving to see whether
  // its animation has stopped.
  platform::display::DisplayObject* spinner = app.findAny("busy");
  ASSERT_NE(spinner, nullptr) << "the premise: still checking when the rider leaves";
  // Shows that the animation is running now, without which its absence later would prove nothing.
  ASSERT_TRUE(app.juggler().containsTweens(spinner));
  app.app().setScreen(SearchScreen::screenClass(), Screen::TRANSIT_SLIDE_FROM_RIGHT);
  // Lets the slide to the search screen finish, so that the visit to Nearby is really over before
  // the spinner is checked.
  app.step(0.4);
  ASSERT_TRUE(app.desktopExtension()->reportingLocation())
      << "the premise: the check is still on its way after the slide";
  EXPECT_FALSE(app.juggler().containsTweens(spinner)) << "the spinner stops with the visit";

  ASSERT_TRUE(app.runUntil([&] { return !app.desktopExtension()->reportingLocation(); }));
  app.settle();
  EXPECT_FALSE(app.juggler().containsTweens(app.nearby())) << "no scroll clamp while away";
  EXPECT_FALSE(app.juggler().containsTweens(spinner));
  EXPECT_TRUE(app.nearby()->rows().empty());

  // Shown again, the screen says what the search found and moves on 3 s after the return.
  app.step(2);
  // Two seconds have passed since the search ended, which would use up most of the 3 s if they had
  // been counted from there.
  app.app().setScreen(NearByListScreen::screenClass(), Screen::TRANSIT_SLIDE_FROM_LEFT);
  app.step(0.4);
  EXPECT_EQ(app.status(), NearByListScreen::NOTHING_FOUND);
  // 0.4 s of the slide and these 2.5 s make 2.9 s since the return, but 4.9 s since the search
  // ended. Still being here shows which of the two starts the count; the next 0.2 s takes it to
  // 3.1 s.
  app.step(2.5);
  EXPECT_TRUE(app.nearbyActive()) << "the count starts with the return, not the search's end";
  app.step(0.2);
  EXPECT_EQ(app.activeScreen(), app.app().getScreen(BookmarksScreen::screenClass()));
}

// Uses the cases of NothingNear for a device that gives no position, where the way the next screen
// slides in depends on which screen it is.
class NoPosition : public testing::TestWithParam<AutoSwipeCase> {};

TEST_P(NoPosition, SaysUnableToDetermineLocationThenMovesOnThreeSecondsAfterShowing) {
  NearbyApp app(NearbySetup().withoutLocation().bookmarking(GetParam().bookmarkedStops));
  // The limit of 1 s is part of the test: the error must come at once and not after a long wait
  // for reports.
  ASSERT_TRUE(app.runUntil([&] { return app.status() == NearByListScreen::LOCATION_ERROR; }, 1));
  EXPECT_TRUE(app.errorMarkShown());
  EXPECT_FALSE(app.spinnerShown());

  // The count runs from the showing of the screen, a little before runUntil() saw the error, so
  // this step stays further below 3 s. Together with the 0.4 s that follow it makes at least 3.1
  // s.
  app.step(2.7);
  EXPECT_TRUE(app.nearbyActive());
  app.step(0.4);
  const ScreenClass& target =
      GetParam().bookmarksScreen ? BookmarksScreen::screenClass() : SearchScreen::screenClass();
  Screen* screen = app.app().getScreen(target);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(app.activeScreen(), screen);
  // When nothing is near both targets come from the left; here the search screen comes from the
  // right instead.
  if (GetParam().bookmarksScreen) {
    EXPECT_LT(screen->x(), 0) << "the bookmarks slide in from the left";
  } else {
    EXPECT_GT(screen->x(), 0) << "the search screen slides in from the right";
  }
}

INSTANTIATE_TEST_SUITE_P(Nearby, NoPosition,
                         testing::Values(AutoSwipeCase{"NoBookmarks", {}, false},
                                         AutoSwipeCase{"StopBookmarked", {"01012"}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Comes back to the Nearby screen the way the ring does, and lets the slide finish.
void returnToNearby(NearbyApp& app) {
  // The screen decides on a new check as it is shown, so the clock has to be set before this call.
  app.app().setScreen(NearByListScreen::screenClass(), Screen::TRANSIT_SLIDE_FROM_LEFT);
  app.step(0.4);
}

// Goes out to the search screen, so that a later returnToNearby() is a real return and not a call
// for the screen already shown.
void leaveNearby(NearbyApp& app) {
  app.app().setScreen(SearchScreen::screenClass(), Screen::TRANSIT_SLIDE_FROM_RIGHT);
  app.step(0.4);
}

// Moves the device clock to `ms` after the last check began.
void clockAt(NearbyApp& app, double checkMs, double afterMs) {
  // The time counts from the check and not from now. With a check at 5000, a clock at 9000 and
  // afterMs 120000 it advances by 116000, to 125000. The target must lie ahead of the present
  // time.
  app.clock().advanceMs(checkMs + afterMs - app.clock().nowMs());
}

TEST(NearbyThrottle, AfterNoPositionLooksAgainOnlyTwoMinutesLater) {
  NearbyApp app(NearbySetup().withoutLocation());
  ASSERT_TRUE(app.runUntil([&] { return app.status() == NearByListScreen::LOCATION_ERROR; }, 1));
  // Kept as the mark for the whole test: an unchanged lastCheck() means that no new check was
  // started.
  const double checked = app.nearby()->lastCheck();
  app.step(3.5);  // moved on to the search screen by itself
  ASSERT_FALSE(app.nearbyActive());
  // A position can be had from here on, so only the throttle can keep the old error on the screen.
  app.desktopExtension()->setLocationUnavailable(false);

  clockAt(app, checked, 120000);
  returnToNearby(app);
  // Time enough for a check started by mistake to change the status or bring rows.
  app.step(1);
  EXPECT_EQ(app.nearby()->lastCheck(), checked) << "exactly 2 minutes is not more than 2";
  EXPECT_EQ(app.status(), NearByListScreen::LOCATION_ERROR);
  EXPECT_TRUE(app.nearby()->rows().empty());

  leaveNearby(app);
  // One millisecond more than before is enough, which pins the comparison as strictly greater than
  // 2 minutes.
  clockAt(app, checked, 120001);
  returnToNearby(app);
  EXPECT_GT(app.nearby()->lastCheck(), checked);
  ASSERT_TRUE(app.waitForList());
  EXPECT_EQ(app.status(), "");
  EXPECT_FALSE(app.errorMarkShown());
}

TEST(NearbyThrottle, AfterNoPositionTheReturnToTheForegroundAlsoCounts) {
  NearbyApp app(NearbySetup().withoutLocation());
  ASSERT_TRUE(app.runUntil([&] { return app.status() == NearByListScreen::LOCATION_ERROR; }, 1));
  const double checked = app.nearby()->lastCheck();
  app.desktopExtension()->setLocationUnavailable(false);
  // The screen stays the same here; only the app goes to the background and comes back, so the
  // second way to a new check is tested by itself.
  app.deactivate();
  clockAt(app, checked, 60000);
  app.activate();
  EXPECT_EQ(app.nearby()->lastCheck(), checked) << "within 2 minutes";
  app.deactivate();
  // Still counted from the first check, because the return after 60 s was refused and left
  // lastCheck() as it was.
  clockAt(app, checked, 121000);
  app.activate();
  EXPECT_GT(app.nearby()->lastCheck(), checked);
  EXPECT_TRUE(app.waitForList());
}

// Names the two ways back to the list, so that the same 20-minute rule is tested for both.
struct ReturnCase {
  const char* name;
  bool viaForeground;  // else by coming back to the screen
};

class AfterAList : public testing::TestWithParam<ReturnCase> {
protected:
  // In both branches the clock moves while the rider or the app is away, so the return meets the
  // new time. afterMs counts from `checked`, so two calls in a row do not add up.
  void comeBack(NearbyApp& app, double checked, double afterMs) {
    if (GetParam().viaForeground) {
      app.deactivate();
      clockAt(app, checked, afterMs);
      app.activate();
    } else {
      leaveNearby(app);
      clockAt(app, checked, afterMs);
      returnToNearby(app);
    }
  }
};

TEST_P(AfterAList, LooksAgainOnlyTwentyMinutesLaterKeepingTheRowsMeanwhile) {
  NearbyApp app;
  ASSERT_TRUE(app.waitForList());
  const double checked = app.nearby()->lastCheck();
  // A copy, since the app's own rows are replaced by the later check and could not serve as the
  // old state.
  const std::vector<Row> before = app.nearby()->rows();
  // Moved before the first return, so a check made too early would show up as a list for another
  // place.
  app.desktopExtension()->setPosition(kRafflesPlace);

  // 20 * 60 * 1000 ms, exactly the limit, which is not yet enough; the second return comes 1 ms
  // later.
  comeBack(app, checked, 1200000);
  app.step(1);
  EXPECT_EQ(app.nearby()->lastCheck(), checked);
  EXPECT_EQ(app.nearby()->rows(), before) << "within 20 minutes the list stays";

  comeBack(app, checked, 1200001);
  EXPECT_GT(app.nearby()->lastCheck(), checked);
  // The old rows stay until the new search has ended, and with rows on show there is no spinner.
  EXPECT_EQ(app.nearby()->rows().size(), before.size()) << "a check without reset keeps the rows";
  EXPECT_FALSE(app.spinnerShown());
  const std::vector<ExpectedRow> expected = rowsNear(kRafflesPlace);
  ASSERT_FALSE(expected.empty());
  // The old rows are still there, so waiting for a list that is not empty would end at once; the
  // rows must also differ from the earlier ones.
  ASSERT_TRUE(app.runUntil([&] {
    const auto& rows = app.nearby()->rows();
    return !rows.empty() && rows != before;
  }));
  // Compared by key alone, without order or distance, but a row that is missing or listed twice
  // still fails.
  std::multiset<std::string> shown, wanted;
  for (const Row& row : app.nearby()->rows()) shown.insert(keyOf(row));
  for (const ExpectedRow& row : expected) wanted.insert(row.key);
  EXPECT_EQ(shown, wanted);
}

INSTANTIATE_TEST_SUITE_P(Nearby, AfterAList,
                         testing::Values(ReturnCase{"ComingBack", false},
                                         ReturnCase{"ForegroundAgain", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pull-down held long enough and far enough, then released.
void pullDown(NearbyApp& app) {
  // Starts below the header and moves 250 points down in 0.8 s.
  app.drag({160, 150}, {160, 400}, 0.8);
}

TEST(NearbyAddress, LookedUpForTheFirstPositionAndAgainOnlyAfterMoving5m) {
  NearbyApp app;
  ASSERT_TRUE(app.waitForList());
  // All reports must be in before lookups are counted, or a late one could add to the number.
  ASSERT_TRUE(app.runUntil([&] { return !app.desktopExtension()->reportingLocation(); }));
  // This request goes to the same geocoder as the app's, so it adds one to reverseLookups() and
  // the counts below include it.
  const json reply = app.control("GET", "/geocode/reverse?lat=1.299&lng=103.8456");
  // The kind of the reply is checked first, because turning a JSON value that is not a string into
  // one would throw.
  ASSERT_TRUE(reply.is_object() && reply["address"].is_string()) << reply;
  const std::string address = reply["address"];
  ASSERT_TRUE(app.runUntil([&] { return app.subtitle() == address; }));
  ASSERT_TRUE(app.runUntil([&] { return app.reverseLookups() == 2; }))
      << "the app's lookup and the test's own";

  // From now on the geocoder answers another street, so a new lookup would show.
  app.control(
      "POST", "/__sim/geocode",
      json{{"mode", "fixed"}, {"body", R"({"address": "Moved Street, Singapore"})"}}.dump());

  // Reports 3 m, then 2 m, from the last position.
  app.desktopExtension()->setPosition(north(kDhobyGhaut, 1));
  pullDown(app);
  // Unlike the re-check after 20 minutes, a pull-down empties the list at once and shows the
  // spinner, whatever the time since the last check.
  EXPECT_TRUE(app.nearby()->rows().empty()) << "a pull-down looks afresh";
  EXPECT_TRUE(app.spinnerShown());
  EXPECT_EQ(app.status(), NearByListScreen::CHECKING_LOCATION);
  ASSERT_TRUE(app.waitForList());
  ASSERT_TRUE(app.runUntil([&] { return !app.desktopExtension()->reportingLocation(); }));
  // Leaves time for the answer to an unwanted lookup, which would otherwise come after the checks
  // and go unseen.
  app.step(1);
  EXPECT_EQ(app.subtitle(), address) << "3 m is not far enough to look again";
  // Still the app's first lookup and the test's own; the unchanged street alone would not show a
  // lookup that was made but not yet answered.
  EXPECT_EQ(app.reverseLookups(), 2u);

  // Reports 11 m, then 2 m, from the last position.
  app.desktopExtension()->setPosition(north(kDhobyGhaut, 10));
  pullDown(app);
  ASSERT_TRUE(app.waitForList());
  ASSERT_TRUE(app.runUntil([&] { return app.subtitle() == "Moved Street, Singapore"; }))
      << app.subtitle();
  // Two reports but one lookup: 11 m is more than 5 m, the 2 m after it are not, so the count goes
  // from 2 to 3.
  EXPECT_EQ(app.reverseLookups(), 3u);
}

TEST(NearbyAddress, NothingNearLooksNothingUp) {
  NearbyApp app(NearbySetup().at(kNatureReserve));
  ASSERT_TRUE(app.runUntil([&] { return app.status() == NearByListScreen::NOTHING_FOUND; }));
  // Waits a little after the message, so that a lookup started together with it would be counted.
  app.step(0.5);
  // The test sends no request of its own here, so the count must be 0.
  EXPECT_EQ(app.reverseLookups(), 0u);
  EXPECT_EQ(app.subtitle(), "");
}

}  // namespace
}  // namespace nearby_test
