// The search screen's frame: the keypad and what typed digits choose, the window's keyboard,
// the Back key, showing the panel and the return to results, the ring and the gear.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Maps.h"
#include "platform/display/text_field.h"
#include "screens/MRTScreen.h"
#include "screens/SettingsScreen.h"
#include "tests/src/screens/search_app.h"
#include "tests/support/window_sizes.h"

namespace search_test {
namespace {

namespace keys = platform::display::key_code;

// Each test gets a fresh fixture and with it a SearchApp of its own, so typed digits and results
// do not carry over from one test to the next.
class SearchScreenTest : public testing::Test {
protected:
  SearchScreen& screen() { return *app_.search(); }
  // The panel counts as shown when it can be found by name at all; its position is not looked at.
  bool panelShown() const { return app_.find(SearchScreen::kPanelName) != nullptr; }
  SearchApp app_;
};

TEST_F(SearchScreenTest, OpensWithTheEmptyPanelAndTheDefaultHint) {
  ASSERT_TRUE(app_.searchActive());
  EXPECT_TRUE(panelShown());
  EXPECT_EQ(screen().title(), "Search");
  EXPECT_EQ(screen().hint(), SearchScreen::SEARCH_HINT_TEXT);
  EXPECT_EQ(screen().headerIcon(), "ICON_TARGET");
  EXPECT_TRUE(app_.rows().empty());
  for (const char* label : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "OK"}) {
    EXPECT_NE(app_.findText(label), nullptr) << label;
  }
  EXPECT_EQ(app_.findText(SearchScreen::PULL_DOWN_TEXT), nullptr) << "only while results show";
}

TEST_F(SearchScreenTest, TheTitleFollowsTheNumberOfTypedDigits) {
  // The steps build on each other, so their order matters. One to three digits choose routes, four
  // or five choose stops and six a postal code. The deletes walk back from six digits to three,
  // crossing both borders again.
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"1", "Search Bus Routes"},      {"2", "Search Bus Routes"},
      {"3", "Search Bus Routes"},      {"4", "Search Bus Stops"},
      {"5", "Search Bus Stops"},       {"6", "Search By Postal Code"},
      {"delete", "Search Bus Stops"},  {"delete", "Search Bus Stops"},
      {"delete", "Search Bus Routes"},
  };
  for (const auto& [key, title] : steps) {
    app_.tapKey(key);
    EXPECT_EQ(screen().title(), title) << "after " << key << ", typed " << screen().typedDigits();
  }
  // Three digits are left after the steps, and only with the last of them gone does the title
  // become plain "Search".
  for (int i = 0; i < 3; ++i) app_.tapKey("delete");
  EXPECT_EQ(screen().typedDigits(), "");
  EXPECT_EQ(screen().title(), "Search");
  auto* digits = dynamic_cast<platform::display::TextField*>(app_.find(SearchScreen::kDigitsName));
  // The cast gives null both when nothing has this name and when it is not a text field, so one
  // check covers both.
  ASSERT_NE(digits, nullptr);
  EXPECT_EQ(digits->text(), "");
}

TEST_F(SearchScreenTest, ASeventhDigitIsRefusedUntilTheNextBackspace) {
  app_.tapKeys("1234567");
  EXPECT_EQ(screen().typedDigits(), "123456");
  EXPECT_EQ(screen().hint(), SearchScreen::MAXIMUM_DIGITS_TEXT);
  // The digits are also looked for as drawn text, so the screen's state and what it shows must
  // agree.
  EXPECT_NE(app_.findText("123456"), nullptr);
  app_.tapKey("delete");
  // The backspace removes the 6, the last digit that was accepted. The refused 7 was never stored,
  // so it needs no backspace of its own.
  EXPECT_EQ(screen().typedDigits(), "12345");
  EXPECT_EQ(screen().hint(), SearchScreen::SEARCH_HINT_TEXT);
}

TEST_F(SearchScreenTest, OkWithoutDigitsDoesNothing) {
  app_.tapKey("ok");
  app_.settleAll(0.5);
  EXPECT_TRUE(panelShown());
  EXPECT_EQ(screen().title(), "Search");
  EXPECT_TRUE(app_.rows().empty());
}

TEST_F(SearchScreenTest, TheWindowsKeyboardWorksTheKeypadAndNothingElse) {
  app_.type("12");
  EXPECT_EQ(screen().typedDigits(), "12");
  // Characters that could mean something to a statement are not keys of the keypad.
  app_.type("'%_\";-aN ");
  EXPECT_EQ(screen().typedDigits(), "12");
  app_.typeKey(keys::kBackspace);
  EXPECT_EQ(screen().typedDigits(), "1");
  // One digit is already there, so five of the 200 nines fit and the rest are refused, giving
  // 199999.
  app_.type(std::string(200, '9'));
  EXPECT_EQ(screen().typedDigits(), "199999");
  EXPECT_EQ(screen().hint(), SearchScreen::MAXIMUM_DIGITS_TEXT);
  // Enter is "OK": a postal code search starts, and the panel makes way for it.
  app_.typeKey(keys::kEnter);
  EXPECT_FALSE(panelShown());
  // Six digits make this a postal code search, and the address searched for is exactly what was
  // typed.
  EXPECT_EQ(screen().searchAddress(), std::optional<std::string>("199999"));
}

TEST_F(SearchScreenTest, BackShowsThePanelThenClearsTheDigitsThenIsTheSystems) {
  app_.searchFor("0101");
  ASSERT_GT(app_.rows().size(), 1u);
  ASSERT_FALSE(panelShown());

  EXPECT_TRUE(app_.back());
  EXPECT_TRUE(panelShown());
  EXPECT_TRUE(app_.rows().empty());

  app_.type("42");
  // The two digits chose a title. Deleting them one by one would bring back "Search", but clearing
  // them with Back leaves the title alone, so it is kept here for comparison.
  const std::string title = screen().title();
  EXPECT_TRUE(app_.back());
  EXPECT_EQ(screen().typedDigits(), "");
  EXPECT_EQ(screen().title(), title) << "the title stays as it was";

  // back() returns false when the app did not use the key. The active screen is checked as well,
  // since a false result alone would not show that the screen stayed.
  EXPECT_FALSE(app_.back()) << "with nothing typed, Back is the system's";
  EXPECT_EQ(app_.activeScreen(), app_.search()) << "no HISTORY is followed";
}

TEST_F(SearchScreenTest, WithAMapOverTheResultsBackClosesOnlyTheMap) {
  app_.searchFor("0101");
  // A copy of the rows, to show later that closing the map left the results as they were.
  const std::vector<SearchScreen::Row> rows = app_.rows();
  ASSERT_GT(rows.size(), 1u);
  // The middle of the first row: 48 for the header and half of the 88 row height.
  app_.hold({160, 48 + 44});
  ASSERT_TRUE(Maps::isOpen());
  // The keyboard does not type under the map.
  app_.type("5");
  // No digits remain typed while these results show, so a key that got through would appear here
  // as "5".
  EXPECT_EQ(screen().typedDigits(), "");

  EXPECT_TRUE(app_.back());
  EXPECT_FALSE(Maps::isOpen());
  EXPECT_EQ(app_.rows(), rows);
  EXPECT_FALSE(panelShown());
}

TEST_F(SearchScreenTest, ReturningToResultsShowsThemLowerUnderThePullDownHint) {
  app_.searchFor("0101");
  const std::vector<SearchScreen::Row> rows = app_.rows();
  ASSERT_GT(rows.size(), 1u);
  // Leaves for another screen and returns without a new search, so the rows compared below must
  // have been kept by the search screen.
  app_.app().setScreen(NearByListScreen::screenClass(), 0);
  app_.step(0.2);
  app_.app().setScreen(SearchScreen::screenClass(), 0);
  app_.frame();
  EXPECT_EQ(app_.rows(), rows);
  EXPECT_FALSE(panelShown());
  // The list normally rests at 48, right under the header. Standing at 94 leaves a gap of 46, and
  // the two checks below require the hint's box to fit inside it.
  EXPECT_EQ(screen().scrollY(), 94);
  const auto hint = app_.textBounds(SearchScreen::PULL_DOWN_TEXT);
  ASSERT_TRUE(hint.has_value());
  EXPECT_LT(hint->y + hint->height, 94) << "above the first row";
  EXPECT_GT(hint->y, 48) << "below the header";
}

TEST_F(SearchScreenTest, ADragOnAKeyDoesNotScrollAndAReleaseOutsideDoesNotPress) {
  const auto centre = app_.centreOf(*app_.find(std::string(SearchScreen::kKeyNamePrefix) + "5"));
  // The finger goes down on the 5 and comes up 120 lower. The list must still be at its resting
  // 48, and the key must not count as pressed.
  app_.drag(centre, {centre.x, centre.y + 120}, 0.4);
  app_.step(0.6);
  EXPECT_EQ(screen().scrollY(), 48);
  EXPECT_EQ(screen().typedDigits(), "");
}

TEST_F(SearchScreenTest, PullingTheResultsDownBringsBackTheEmptyPanel) {
  app_.searchFor("0101");
  ASSERT_GT(app_.rows().size(), 1u);
  // The pull starts at 150, inside the second row, which spans 136 to 224, and moves 250 down. It
  // must bring the panel back and not open that row.
  app_.drag({160, 150}, {160, 400}, 0.8);
  app_.step(0.8);
  EXPECT_TRUE(panelShown());
  EXPECT_TRUE(app_.rows().empty());
  EXPECT_EQ(screen().typedDigits(), "");
  EXPECT_EQ(screen().hint(), SearchScreen::SEARCH_HINT_TEXT);
}

TEST_F(SearchScreenTest, SwipesLeadToNearbyAndToTheRailScreen) {
  // A finger moving right leads to the nearby screen and one moving left to the rail screen. The
  // search screen is set again in between, because the first swipe has already left it.
  app_.drag({40, 300}, {300, 300}, 0.3);
  app_.step(0.5);
  EXPECT_EQ(app_.activeScreen(), app_.app().getScreen(NearByListScreen::screenClass()));
  app_.app().setScreen(SearchScreen::screenClass(), 0);
  app_.frame();
  app_.drag({300, 300}, {40, 300}, 0.3);
  app_.step(0.5);
  EXPECT_EQ(app_.activeScreen(), app_.app().getScreen(MRTScreen::screenClass()));
}

TEST_F(SearchScreenTest, TheGearOpensTheSettingsComingBackHere) {
  app_.tap(*app_.find("settings"));
  Screen* settings = app_.app().getScreen(SettingsScreen::screenClass());
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(app_.activeScreen(), settings);
  // The settings screen learns where to return from its history parameter, so that is checked for
  // null before it is read.
  ASSERT_NE(settings->params.history(), nullptr);
  EXPECT_EQ(*settings->params.history(), SearchScreen::screenClass());
}

using testing_support::kWindows;
using testing_support::WindowCase;

// The fixture holds no app, because the window size comes from the parameter and the test body
// builds a SearchApp to fit it.
class SearchPanelAtSize : public testing::TestWithParam<WindowCase> {};

TEST_P(SearchPanelAtSize, TheKeypadComesBackAtItsPlaceAfterTheStopAndTwoBacks) {
  SearchApp app(SearchSetup().sized(GetParam().width, GetParam().height));
  auto* one = app.find(std::string(SearchScreen::kKeyNamePrefix) + "1");
  ASSERT_NE(one, nullptr);
  // The key's height on the untouched screen is the reference. It is measured here, before
  // anything can move the panel.
  const double keyY = one->boundsIn(nullptr).y;
  // A stop code opens the stop; Back returns to its row, and Back again to the keypad.
  app.searchFor("08057");
  // A full five-digit stop code leads on to the stop by itself, with no tap on a row, so the test
  // waits for search to stop being the active screen.
  ASSERT_TRUE(app.runUntil([&] { return !app.searchActive(); }));
  app.step(0.5);
  ASSERT_TRUE(app.back());
  ASSERT_TRUE(app.runUntil([&] { return app.searchActive(); }));
  app.step(0.5);
  ASSERT_FALSE(app.rows().empty());
  ASSERT_TRUE(app.back());
  app.step(0.6);
  // The panel was taken away while the results showed, so the key is looked up afresh and the
  // earlier pointer is not used again.
  one = app.find(std::string(SearchScreen::kKeyNamePrefix) + "1");
  ASSERT_NE(one, nullptr);
  EXPECT_DOUBLE_EQ(one->boundsIn(nullptr).y, keyY) << "the keypad stands where it first stood";
  EXPECT_EQ(app.search()->scrollY(), 48);
}

INSTANTIATE_TEST_SUITE_P(Windows, SearchPanelAtSize, testing::ValuesIn(kWindows),
                         testing_support::WindowCaseName());

TEST(SearchScreenResize, TheKeypadFollowsANewWidthKeepingWhatWasTyped) {
  SearchApp app(SearchSetup().sized(480, 800));
  app.tapKeys("1234567");
  // Confirms the starting width, so that the 360 below is a real change. 480 pixels across a 320
  // stage is a scale of 1.5.
  ASSERT_EQ(Application::STAGE_WIDTH, 320);
  // 720 x 960 pixels: a 360 x 480 stage at scale 2.
  app.frameLoop().drawableResized(720, 960);
  app.step(0.1);
  ASSERT_EQ(Application::STAGE_WIDTH, 360);
  // Three keys share what is left of the width after 32 for gaps: 328 / 3 is 109.33, cut to 109.
  // The third key then starts at 2 * 109 + 24 = 242 and ends at 351.
  const double w = std::trunc((360.0 - 32) / 3);
  auto* three = app.find(std::string(SearchScreen::kKeyNamePrefix) + "3");
  ASSERT_NE(three, nullptr);
  EXPECT_DOUBLE_EQ(three->boundsIn(nullptr).x, 2 * w + 24);
  EXPECT_DOUBLE_EQ(three->boundsIn(nullptr).width, w);
  // The refused seventh digit leaves both a full field and the maximum hint, so the new layout has
  // two pieces of state to carry over.
  EXPECT_NE(app.findText("123456"), nullptr) << "the digits stay";
  EXPECT_EQ(app.search()->hint(), SearchScreen::MAXIMUM_DIGITS_TEXT) << "and the hint";
  // The keys still work.
  app.tapKey("delete");
  EXPECT_EQ(app.search()->typedDigits(), "12345");
  // The gear keeps to the right edge, which now lies at 360 and no longer at 320.
  EXPECT_DOUBLE_EQ(app.find("settings")->boundsIn(nullptr).right(), 360);
}

}  // namespace
}  // namespace search_test
