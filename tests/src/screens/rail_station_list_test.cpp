// The rail station screen's list: every station of the database by name, the switch to the
// by-line list and back, the rows as drawn, the ring's swipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Application.h"
#include "core/Bookmarks.h"
#include "screens/BookmarksScreen.h"
#include "screens/NearByListScreen.h"
#include "screens/SearchScreen.h"
#include "tests/src/screens/rail_app.h"
#include "tests/support/window_sizes.h"
#include "utils/Contrast.h"

namespace rail_screen_test {
namespace {

// Drives the real app to the rail screen and checks its rows against the database file read
// separately, so the screen is never compared only with itself. Tests wait for the Nearby list
// before opening the rail screen, then compare row data, the positions of drawn text, or pixels of
// a screenshot. A pull-down toggles between the by-name and by-line orders, and the line prefixes
// here give the order of the groups in the second. Tests that depend on window size build their
// own app from the test parameter instead of sharing the fixture's.
const std::vector<std::string> kLineOrder{"CC", "CE", "DT", "EW", "CG", "NE",
                                          "NS", "BP", "SE", "SW", "PE", "PW"};

// Skips the two-letter line prefix, so CC10 gives 10. std::stoi throws when no digit follows, as
// with STC, so only codes of the listed lines belong here.
int numberOf(const std::string& code) {
  return std::stoi(code.substr(2));
}

class RailList : public testing::Test {
protected:
  // The checks are EXPECT because gtest's ASSERT macros return from the function and cannot be
  // used in a constructor. A failure here is recorded, but the test body still runs.
  RailList() {
    EXPECT_TRUE(app_.waitForList());
    EXPECT_TRUE(app_.openByRing());
  }
  // Returns a copy, so a list taken before a pull-down stays as it was when the screen regroups
  // its rows.
  std::vector<MRTScreen::Row> rows() const { return app_.rail()->rows(); }
  RailApp app_;
};

TEST_F(RailList, ListsEveryStationOfTheDatabaseByName) {
  const std::vector<StationRow> expected = stationsInDatabase();
  // The helper returns an empty list when the database cannot be read, so this also stops the test
  // before it compares nothing with nothing.
  ASSERT_EQ(expected.size(), 128u) << "the network as at 2015-06-27";
  const std::vector<MRTScreen::Row> listed = rows();
  ASSERT_EQ(listed.size(), expected.size());

  // Multisets ignore order but keep duplicates, so a station listed twice fails even if another
  // one is missing and the counts agree.
  std::multiset<std::string> want, got;
  for (const StationRow& row : expected) want.insert(row.code + "|" + row.name);
  for (const MRTScreen::Row& row : listed) got.insert(row.STN_CODE + "|" + row.STN_NAME.value());
  EXPECT_EQ(got, want);
  // Starts at 1 because each row is compared with the one before it. Equal names may stand next to
  // each other.
  for (std::size_t i = 1; i < listed.size(); ++i) {
    EXPECT_LE(listed[i - 1].STN_NAME.value(), listed[i].STN_NAME.value()) << "row " << i;
  }
  EXPECT_EQ(listed.front(), (MRTScreen::Row{.STN_CODE = "NS10", .STN_NAME = "Admiralty"}));
  EXPECT_EQ(app_.rail()->stationList, listed);
  EXPECT_FALSE(app_.mapVisible());
  EXPECT_TRUE(app_.settingsShows("ICON_GEAR"));
  EXPECT_NE(app_.findText("MRT/LRT"), nullptr);
}

TEST_F(RailList, APullDownGroupsTheStationsByLineAndAnotherOneSortsThemByNameAgain) {
  EXPECT_NE(app_.findText("Pull down to sort by MRT lines..."), nullptr);
  app_.pullDown();
  ASSERT_TRUE(app_.rail()->mSortByLines);
  EXPECT_NE(app_.findText("Pull down to sort by station names..."), nullptr);

  // Expected from the database: one row for each code on a listed line.
  std::map<std::string, std::vector<std::string>> expected;
  // An interchange counts once under each of its lines: NS24/NE6/CC1 adds one code to NS, one to
  // NE and one to CC. This is why the by-line list is longer than the 128 stations.
  for (const StationRow& station : stationsInDatabase()) {
    for (const std::string& code : codesOf(station.code))
      expected[code.substr(0, 2)].push_back(code);
  }
  std::size_t total = 0;
  for (const std::string& line : kLineOrder) total += expected[line].size();
  // STC falls under the prefix ST, which is not in kLineOrder, so it is left out of this total.
  ASSERT_EQ(total, 145u);

  const std::vector<MRTScreen::Row> listed = rows();
  ASSERT_EQ(listed.size(), total);
  // Runs on across the lines without being reset, so each group must begin exactly where the
  // previous one ended. The size check above keeps it within the list.
  std::size_t at = 0;
  for (const std::string& line : kLineOrder) {
    SCOPED_TRACE(line);
    std::vector<int> numbers;
    for (std::size_t i = 0; i < expected[line].size(); ++i, ++at) {
      const MRTScreen::Row& row = listed[at];
      const std::vector<std::string> codes = codesOf(row.STN_CODE);
      ASSERT_FALSE(codes.empty());
      EXPECT_EQ(codes.front().substr(0, 2), line) << row.STN_CODE;
      EXPECT_EQ(row.STN_SEQ, numberOf(codes.front())) << row.STN_CODE;
      numbers.push_back(numberOf(codes.front()));
    }
    // The order is checked within one line only, as the numbers start again with the next prefix.
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  }

  // An interchange on three lines, once under each with that line's code first; the
  // Sengkang hub code leads no row.
  const auto rowsNamed = [&](const std::string& name) {
    std::vector<std::string> codes;
    for (const MRTScreen::Row& row : listed)
      if (row.STN_NAME == name) codes.push_back(row.STN_CODE);
    return codes;
  };
  // The rows come in kLineOrder's order, CC before NE before NS. The leading code moves to the
  // front and the others keep their order, so NS24/NE6/CC1 becomes NE6/NS24/CC1 under NE.
  EXPECT_EQ(rowsNamed("Dhoby Ghaut"),
            (std::vector<std::string>{"CC1/NS24/NE6", "NE6/NS24/CC1", "NS24/NE6/CC1"}));
  EXPECT_EQ(rowsNamed("Sengkang"), (std::vector<std::string>{"NE16/STC"}));
  EXPECT_EQ(rowsNamed("Choa Chu Kang"), (std::vector<std::string>{"NS4/BP1", "BP1/NS4"}));
  // Numbers, not texts: CC9 comes before CC10.
  EXPECT_EQ(listed[8].STN_CODE, "CC9/EW8");
  EXPECT_EQ(listed[9].STN_SEQ, 10);

  app_.pullDown();
  EXPECT_FALSE(app_.rail()->mSortByLines);
  EXPECT_EQ(rows(), app_.rail()->stationList);
  EXPECT_NE(app_.findText("Pull down to sort by MRT lines..."), nullptr);
  // The grouping is built once and kept.
  ASSERT_TRUE(app_.rail()->stations_by_lines.has_value());
  EXPECT_EQ(app_.rail()->stations_by_lines->at("NE").size(), 16u);
}

TEST_F(RailList, ARowShowsTheNameAndOneBoxPerCode) {
  const std::vector<MRTScreen::Row> listed = rows();
  // Scrolled so that Dhoby Ghaut is the first row below the header.
  int index = -1;
  for (std::size_t i = 0; i < listed.size(); ++i)
    if (listed[i].STN_NAME == "Dhoby Ghaut") index = static_cast<int>(i);
  ASSERT_GE(index, 0);
  // Puts the row directly under the 48-point header, so the positions below can be worked out from
  // 48 and the row height of 88.
  app_.rail()->scrollToIndex(index);
  app_.step(0.1);
  const auto name = app_.textBounds("Dhoby Ghaut");
  ASSERT_TRUE(name.has_value());
  EXPECT_NEAR(name->x, 2, 2);
  EXPECT_GE(name->y, 48 + 13 - 1);
  // The left edge of the current box's slot: 0, 32, then 64. The second code must therefore start
  // after 32 and end by 65.
  double lastX = 0;
  for (const char* code : {"NS24", "NE6", "CC1"}) {
    SCOPED_TRACE(code);
    const auto box = app_.textBounds(code);
    ASSERT_TRUE(box.has_value());
    // Centred in its 30-point box, the boxes 32 points apart.
    EXPECT_GT(box->x, lastX);
    EXPECT_LE(box->x + box->width, lastX + 33);
    // The box spans 92 to 110 on the stage, and the text may pass either edge by one point.
    EXPECT_GE(box->y, 48 + 88 - 44 - 1);
    EXPECT_LE(box->y + box->height, 48 + 88 - 26 + 1);
    lastX += 32;
  }
}

using testing_support::kWindows;
using testing_support::WindowCase;

class RailCodeBoxes : public testing::TestWithParam<WindowCase> {};

TEST_P(RailCodeBoxes, CentreTheirCodesAsTheNearbyBoxesDo) {
  nearby_test::NearbySetup setup;
  setup.width = GetParam().width;
  setup.height = GetParam().height;
  RailApp app(setup);
  ASSERT_TRUE(app.waitForList());
  ASSERT_TRUE(app.openByRing());
  const std::vector<MRTScreen::Row> listed = app.rail()->rows();
  int index = -1;
  for (std::size_t i = 0; i < listed.size(); ++i)
    if (listed[i].STN_NAME == "Dhoby Ghaut") index = static_cast<int>(i);
  ASSERT_GE(index, 0);
  app.rail()->scrollToIndex(index);
  app.step(0.1);
  // The row's boxes: 18 high, their bottom 26 above the row's.
  const double boxTop = 48 + 88 - 44;
  const double boxBottom = boxTop + 18;
  for (const char* code : {"NS24", "NE6", "CC1"}) {
    SCOPED_TRACE(code);
    const auto ink = app.textBounds(code);
    ASSERT_TRUE(ink.has_value());
    const double above = ink->y - boxTop;
    const double below = boxBottom - (ink->y + ink->height);
    // Both gaps must be positive, because a code that overflows its box equally at top and bottom
    // would still pass the comparison of the two.
    EXPECT_GT(above, 0);
    EXPECT_GT(below, 0);
    EXPECT_NEAR(above, below, 1) << "as much room above the code as below it";
  }
}

TEST_P(RailCodeBoxes, DrawTheirCodesReadablyOnTheLinesColours) {
  nearby_test::NearbySetup setup;
  setup.width = GetParam().width;
  setup.height = GetParam().height;
  RailApp app(setup);
  ASSERT_TRUE(app.waitForList());
  ASSERT_TRUE(app.openByRing());
  const std::vector<MRTScreen::Row> listed = app.rail()->rows();
  int index = -1;
  for (std::size_t i = 0; i < listed.size(); ++i)
    if (listed[i].STN_NAME == "Dhoby Ghaut") index = static_cast<int>(i);
  ASSERT_GE(index, 0);
  app.rail()->scrollToIndex(index);
  app.step(0.1);
  auto picture = app.screenshot();
  ASSERT_TRUE(picture.has_value());
  const double scale = app.stage().contentScaleFactor();
  // Takes stage points, scales them to picture pixels and drops the lowest byte, leaving the three
  // colour bytes.
  const auto at = [&](double x, double y) {
    return picture->pixel(static_cast<int>(x * scale), static_cast<int>(y * scale)) >> 8;
  };
  const double boxTop = 48 + 88 - 44;
  // Orange, red and purple boxes: the glyphs' colour against the box's, as drawn.
  for (const char* code : {"CC1", "NS24", "NE6"}) {
    SCOPED_TRACE(code);
    const auto ink = app.textBounds(code);
    ASSERT_TRUE(ink.has_value());
    // The box's colour just inside its top edge, above the code.
    const std::uint32_t box = at(ink->x + ink->width / 2, boxTop + 1);
    // 1 is the ratio of a colour with itself, the lowest there is. The highest ratio found is kept
    // because the text's bounds also take in background and blended edge pixels, which say nothing
    // about the glyphs' own colour.
    double best = 1;
    // A quarter-point step skips no pixel up to scale 4.
    for (double y = ink->y; y < ink->bottom(); y += 0.25)
      for (double x = ink->x; x < ink->right(); x += 0.25)
        best = std::max(best, contrast::ratio(at(x, y), box));
    EXPECT_GE(best, contrast::kTextRatio) << std::hex << "on 0x" << box;
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, RailCodeBoxes, testing::ValuesIn(kWindows),
                         testing_support::WindowCaseName());

class RailLineHeadings : public testing::TestWithParam<WindowCase> {};

TEST_P(RailLineHeadings, NameTheLineOfTheTopRowInTheHeaderByLineOnly) {
  nearby_test::NearbySetup setup;
  setup.width = GetParam().width;
  setup.height = GetParam().height;
  RailApp app(setup);
  ASSERT_TRUE(app.waitForList());
  ASSERT_TRUE(app.openByRing());
  EXPECT_EQ(app.textBounds("Circle Line"), std::nullopt) << "no heading by name";
  // On the rail screen's own pane where a wide window has two.
  const double x = app.rail()->x() + 160;
  app.drag({x, 20}, {x, 170}, 0.8);
  app.step(1.0);
  ASSERT_TRUE(app.rail()->mSortByLines);
  const std::vector<MRTScreen::Row> listed = app.rail()->rows();
  // At the top, then with the first North South row at the top.
  for (const auto& [prefix, name] :
       {std::pair<std::string, std::string>{"CC", "Circle Line"}, {"NS", "North South Line"}}) {
    SCOPED_TRACE(name);
    int first = -1;
    // Stops at the first row of the line: row 0 for CC, and for NS the row after all of the CC,
    // CE, DT, EW, CG and NE rows.
    for (std::size_t i = 0; i < listed.size() && first < 0; ++i)
      if (app.rail()->lineOfRow(static_cast<int>(i)) == prefix) first = static_cast<int>(i);
    ASSERT_GE(first, 0);
    app.rail()->scrollToIndex(first);
    app.step(0.1);
    const auto title = app.textBounds("MRT/LRT");
    const auto heading = app.textBounds(name);
    ASSERT_TRUE(title.has_value());
    ASSERT_TRUE(heading.has_value()) << "the header names the line";
    EXPECT_LE(title->y + title->height, heading->y) << "below the title, not over it";
    EXPECT_LE(heading->y + heading->height, 48) << "inside the header";
    // x - 160 is the pane's left edge, so this measures the heading's right edge from there. With
    // the pane at 320, x is 480 and an edge at 520 counts as 200.
    EXPECT_LE(heading->x + heading->width - x + 160, Application::STAGE_WIDTH - 30)
        << "clear of the gear";
  }
  // The list must be back at its top, or the drag would scroll through the rows above instead of
  // pulling past the first one.
  app.rail()->scrollToIndex(0);
  app.step(0.1);
  app.drag({x, 20}, {x, 170}, 0.8);
  app.step(1.0);
  ASSERT_FALSE(app.rail()->mSortByLines);
  EXPECT_EQ(app.textBounds("North South Line"), std::nullopt) << "by name again: no heading";
}

INSTANTIATE_TEST_SUITE_P(Windows, RailLineHeadings, testing::ValuesIn(kWindows),
                         testing_support::WindowCaseName());

struct SwipeCase {
  const char* name;
  bool bookmark;
  bool hideNearby;
  bool left;
  // Holds the function and not its result, so screenClass is called only when the test runs, not
  // while the static table is being set up.
  const ScreenClass& (*expected)();  // null: the rail screen stays
};

// A swipe to the left prefers Bookmarks when a stop is bookmarked, then Nearby unless it is
// hidden, and otherwise leads nowhere.
const SwipeCase kSwipes[] = {
    {"LeftWithoutBookmarksGoesToNearby", false, false, true, &NearByListScreen::screenClass},
    {"LeftWithABookmarkedStopGoesToBookmarks", true, false, true, &BookmarksScreen::screenClass},
    {"LeftWithNearbyHiddenStays", false, true, true, nullptr},
    {"LeftWithABookmarkAndNearbyHiddenGoesToBookmarks", true, true, true,
     &BookmarksScreen::screenClass},
    {"RightGoesToSearch", false, false, false, &SearchScreen::screenClass},
};

class RailSwipes : public testing::TestWithParam<SwipeCase> {};

TEST_P(RailSwipes, LeadRoundTheRing) {
  const SwipeCase& c = GetParam();
  RailApp app;
  ASSERT_TRUE(app.waitForList());
  // Both settings are made after the Nearby list has loaded and before the swipe that depends on
  // them.
  if (c.bookmark) Bookmarks::instance().addBusStop("08057");
  if (c.hideNearby) Application::appData["HIDE_NEARBY"] = true;
  ASSERT_TRUE(app.openByRing());
  if (c.left) {
    app.drag({300, 300}, {40, 300}, 0.4);
  } else {
    app.drag({20, 300}, {280, 300}, 0.4);
  }
  // Gives the transition, or the rows' spring back, time to end before the result is read.
  app.step(0.6);
  if (c.expected) {
    EXPECT_EQ(app.activeScreen(), app.app().getScreen(c.expected()));
  } else {
    EXPECT_TRUE(app.railActive());
    // Staying on the screen is not enough: the sideways offset left by the drag must also return
    // to zero.
    EXPECT_EQ(app.rail()->scrollX(), 0) << "the rows spring back";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RailSwipes, testing::ValuesIn(kSwipes),
                         testing_support::WindowCaseName());

}  // namespace
}  // namespace rail_screen_test
