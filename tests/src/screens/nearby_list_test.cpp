// The Nearby list against the real database: what is listed, in which order, and how the
// rows are drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "STYLES.h"
#include "net/API.h"
#include "tests/src/screens/nearby_app.h"
#include "tests/support/paths.h"
#include "tests/support/record_rows.h"

namespace nearby_test {
namespace {

// The app's rows as (key, distance), with the expected ones in the same form.
std::multiset<std::pair<std::string, int>> asPairs(const std::vector<Row>& rows) {
  // A multiset leaves the order aside, which the test checks on its own, but keeps repeats: a row
  // listed twice would not match one expected once.
  std::multiset<std::pair<std::string, int>> out;
  for (const Row& row : rows) out.insert({keyOf(row), distanceOf(row)});
  return out;
}
std::multiset<std::pair<std::string, int>> asPairs(const std::vector<ExpectedRow>& rows) {
  std::multiset<std::pair<std::string, int>> out;
  for (const ExpectedRow& row : rows) out.insert({row.key, row.distance});
  return out;
}

TEST(NearbyList, StationsAndStopsWithin500mBookmarkedStopFirstThenNearest) {
  const std::vector<ExpectedRow> expected = rowsNear(kDhobyGhaut);
  // Three rows are the least with which the order check further down, which starts by comparing
  // rows 1 and 2, has anything to compare.
  ASSERT_GE(expected.size(), 3u) << "Dhoby Ghaut has a station and several stops in reach";
  ASSERT_TRUE(std::any_of(expected.begin(), expected.end(), [](auto& r) { return r.station; }));
  // The farthest stop in reach is bookmarked: it must still come first.
  const ExpectedRow farthest = *std::max_element(
      expected.begin(), expected.end(), [](const ExpectedRow& a, const ExpectedRow& b) {
        // A station ranks below every stop, whatever its distance, so the maximum is the farthest
        // stop. With a station at 450 m and stops at 120 m and 380 m the result is the stop at 380
        // m.
        return a.station != b.station ? a.station : a.distance < b.distance;
      });
  // A station could only come out as the maximum if there were no stop at all.
  ASSERT_FALSE(farthest.station);

  NearbyApp app(NearbySetup().bookmarking({farthest.key}));
  ASSERT_TRUE(app.waitForList());
  const std::vector<Row>& rows = app.nearby()->rows();

  EXPECT_EQ(asPairs(rows), asPairs(expected));
  EXPECT_EQ(keyOf(rows.front()), farthest.key) << "the bookmarked stop leads";
  // Starts at 2 because row 0 is the bookmarked stop: it is the farthest stop, so comparing it
  // with row 1 would break the nearest-first rule by design.
  for (std::size_t i = 2; i < rows.size(); ++i) {
    EXPECT_LE(distanceOf(rows[i - 1]), distanceOf(rows[i]))
        << "nearest first after the bookmarked stop, at row " << i;
  }
  for (const Row& row : rows) {
    EXPECT_LE(distanceOf(row), 500);
    if (const records::Station* station = stationOf(row)) {
      // Only the presence of the name is asked for here, not its content.
      EXPECT_TRUE(station->STN_NAME);
    } else {
      // stationOf() gave null, so the row holds a stop and stopOf() can be dereferenced.
      const records::Stop& stop = *stopOf(row);
      EXPECT_FALSE(stop.BS_CODE.empty());
      EXPECT_TRUE(stop.BS_ROAD);
      EXPECT_TRUE(stop.BS_NAME);
      EXPECT_TRUE(stop.LATITUDE);
      EXPECT_TRUE(stop.LONGITUDE);
    }
  }
  EXPECT_EQ(app.status(), "");
  EXPECT_FALSE(app.errorMarkShown());
  EXPECT_FALSE(app.spinnerShown());
}

TEST(NearbyList, RowsShowCodeNameRoadDistanceAndTheBookmarkMark) {
  const std::vector<ExpectedRow> expected = rowsNear(kDhobyGhaut);
  std::vector<ExpectedRow> stops;
  for (const ExpectedRow& row : expected)
    if (!row.station) stops.push_back(row);
  ASSERT_FALSE(stops.empty());
  // The bookmark brings this stop to row 0 wherever its distance would have put it, so the test
  // knows which row to read.
  NearbyApp app(NearbySetup().bookmarking({stops.front().key}));
  ASSERT_TRUE(app.waitForList());
  app.frame();

  // Row 0 is the bookmarked stop.
  const auto first = app.rowTexts(0);
  EXPECT_TRUE(NearbyApp::has(first, stops.front().key));
  EXPECT_TRUE(NearbyApp::has(first, stops.front().name));
  // Rows reach 500 m at most, so the short form in metres is the one to expect, such as "137m" for
  // 137.
  EXPECT_TRUE(NearbyApp::has(first, std::to_string(stops.front().distance) + "m"));
  const records::Stop* row = stopOf(app.nearby()->rows().front());
  ASSERT_TRUE(row);
  // The road comes from the app's own record, so this line checks that it is drawn, not that it is
  // right.
  EXPECT_TRUE(NearbyApp::has(first, row->BS_ROAD.value()));

  // A station row: its name and one code box per line code.
  const auto& rows = app.nearby()->rows();
  const auto station =
      std::find_if(rows.begin(), rows.end(), [](const Row& r) { return stationOf(r) != nullptr; });
  ASSERT_NE(station, rows.end());
  const int index = static_cast<int>(station - rows.begin());
  // Row 3 ends at 400 points and row 4 would run past the edge, so only the first four rows are
  // wholly drawn and can be read.
  ASSERT_LT(index, 4) << "within view on a 480-point stage";
  const auto texts = app.rowTexts(index);
  EXPECT_TRUE(NearbyApp::has(texts, stationOf(*station)->STN_NAME.value()));
  for (const char* code : {"NS24", "NE6", "CC1"}) EXPECT_TRUE(NearbyApp::has(texts, code)) << code;
}

TEST(NearbyList, StopRowsShowOneBoxPerServiceAtTheStop) {
  NearbyApp app;
  ASSERT_TRUE(app.waitForList());
  // Copied, so that the iterator and the index found below stay valid while runUntil() lets the
  // app go on working.
  const std::vector<Row> rows = app.nearby()->rows();
  const auto stop =
      std::find_if(rows.begin(), rows.end(), [](const Row& r) { return stopOf(r) != nullptr; });
  ASSERT_NE(stop, rows.end());
  const std::string code = stopOf(*stop)->BS_CODE;
  const int index = static_cast<int>(stop - rows.begin());
  // The services arrive after the list itself; only the frame() after this wait can draw their
  // boxes.
  ASSERT_TRUE(app.runUntil([&] { return API::GetBusRoutesAtBusStop(code).has_value(); }));
  app.frame();

  // The services boarding at the stop, from the database.
  auto opened = platform::SqlDatabase::open(testing_support::builtDatabase());
  // If the open failed, std::get throws and the test ends here instead of going on without a
  // database.
  auto& db = std::get<platform::SqlDatabase>(opened);
  // DISTINCT folds the two directions of a service into one. A service that merely ends at the
  // stop is left out, but one for which the stop is also the first of its route is kept by
  // SR_ROUT_SEQ = 1.
  auto outcome = db.execute(
      "SELECT DISTINCT SR_SVC_NUM AS N FROM BUS_ROUTES JOIN BUS_SERVICES "
      "ON SR_SVC_NUM = SI_SVC_NUM AND SR_SVC_DIR = SI_SVC_DIR "
      "WHERE SR_BS_CODE = ?1 AND (SR_ROUT_SEQ = 1 OR SR_BS_CODE <> SI_BS_CODE_END)",
      json::array({code}));
  std::set<std::string> services;
  for (const json& r : std::get<platform::SqlResult>(outcome).rows) services.insert(r["N"]);
  // Without services both sides of the later comparison could be 0, and the test would pass
  // without showing a box.
  ASSERT_FALSE(services.empty());

  // The boxes are the texts in the band 64 to 82 points into the row.
  const double top = app.nearby()->scrollY() + 88.0 * index;
  // With the list at rest scrollY is 48, so row 1 starts at 136 and its band of boxes runs from
  // 200 to 218.
  std::multiset<std::string> boxes;
  for (const auto& shown : app.rowTexts(index)) {
    // Judged by the middle of the text, so a text that only touches the band with its edge is not
    // taken for a box.
    const double middle = shown.bounds.y + shown.bounds.height / 2;
    if (middle >= top + 64 && middle <= top + 82) boxes.insert(shown.text);
  }
  const std::size_t fit = 10;  // 320 points hold ten boxes 32 apart
  // A stop with 14 services shows ten boxes, one with 3 services shows three.
  EXPECT_EQ(boxes.size(), std::min(services.size(), fit));
  for (const std::string& box : boxes) {
    // This works because boxes is a multiset; a set would swallow the second box of a service.
    EXPECT_EQ(boxes.count(box), 1u) << "one box per service, not per direction: " << box;
    EXPECT_TRUE(services.count(box)) << box << " does not call at " << code;
  }
}

TEST(NearbyList, BoxesAreColouredByOperatorAndLine) {
  NearbyApp app;
  ASSERT_TRUE(app.waitForList());
  const std::vector<Row> rows = app.nearby()->rows();
  const auto station =
      std::find_if(rows.begin(), rows.end(), [](const Row& r) { return stationOf(r) != nullptr; });
  ASSERT_NE(station, rows.end());
  const auto stop =
      std::find_if(rows.begin(), rows.end(), [](const Row& r) { return stopOf(r) != nullptr; });
  ASSERT_NE(stop, rows.end());
  const std::string code = stopOf(*stop)->BS_CODE;
  ASSERT_TRUE(app.runUntil([&] { return API::GetBusRoutesAtBusStop(code).has_value(); }));
  app.frame();
  auto picture = app.screenshot();
  ASSERT_TRUE(picture.has_value());
  const auto pixel = [&](double x, double y) {
    // The shift drops the lowest byte and leaves 24 bits, which near() takes apart as three
    // channels of 8 bits.
    return picture->pixel(static_cast<int>(x), static_cast<int>(y)) >> 8;
  };
  // The root is drawn at opacity 0.999: a colour may come out a step darker.
  const auto near = [](std::uint32_t a, std::uint32_t b) {
    // Each channel is compared by itself, with 3 steps allowed either way: 0x80 against 0x7D
    // passes, 0x80 against 0x7C does not.
    for (int shift : {16, 8, 0}) {
      const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
      if (d < -3 || d > 3) return false;
    }
    return true;
  };

  // The first code box of a station row, at a corner clear of its text.
  const double stationTop = 48 + 88.0 * static_cast<double>(station - rows.begin());
  // The first two letters stand for the line: "NS24/NE6/CC1" gives "NS", the line of the first
  // box.
  const std::string firstCode = stationOf(*station)->STN_CODE.substr(0, 2);
  EXPECT_TRUE(near(pixel(31, stationTop + 60), STYLES::lineColor(firstCode)))
      << std::hex << pixel(31, stationTop + 60);

  const double stopTop = 48 + 88.0 * static_cast<double>(stop - rows.begin());
  const json services = testing_support::rowsOf(*API::GetBusRoutesAtBusStop(code));
  // x 2 lies in the leftmost box, which belongs to the first service of the answer, so its
  // operator gives the expected colour.
  EXPECT_TRUE(
      near(pixel(2, stopTop + 65), STYLES::operatorColor(services[0]["SVC_OP"].get<std::string>())))
      << std::hex << pixel(2, stopTop + 65);
}

TEST(NearbyList, DistancesAsShown) {
  EXPECT_EQ(NearByListScreen::distanceText(0), "0m");
  EXPECT_EQ(NearByListScreen::distanceText(499), "499m");
  EXPECT_EQ(NearByListScreen::distanceText(999), "999m");
  // From 1000 m on the text changes to kilometres with two decimals, so 1234 m becomes 1.23km.
  EXPECT_EQ(NearByListScreen::distanceText(1000), "1.00km");
  EXPECT_EQ(NearByListScreen::distanceText(1234), "1.23km");
  EXPECT_EQ(NearByListScreen::distanceText(99000), "99.00km");
  // 99000 m is the last distance with a text; anything beyond it, like a negative one, gives an
  // empty string.
  EXPECT_EQ(NearByListScreen::distanceText(99001), "");
  EXPECT_EQ(NearByListScreen::distanceText(-1), "");
}

TEST(NearbyList, RowsInTheBoxButAllBeyond500mLeaveAnEmptyListWithoutMessage) {
  // With false the 500 m limit is left out and everything in the search box counts.
  const std::vector<ExpectedRow> inBox = rowsNear(kOnlyBeyondReach, false);
  ASSERT_FALSE(inBox.empty()) << "the premise: something in the box";
  ASSERT_TRUE(rowsNear(kOnlyBeyondReach).empty()) << "the premise: nothing within 500 m";
  NearbyApp app(NearbySetup().at(kOnlyBeyondReach));
  ASSERT_TRUE(app.runUntil([&] { return !app.spinnerShown(); }));
  // Gives a message that came late the time to appear before the checks that there is none.
  app.step(0.5);
  EXPECT_TRUE(app.nearby()->rows().empty());
  // This differs from an empty search box, which does give NOTHING_FOUND.
  EXPECT_EQ(app.status(), "");
  EXPECT_FALSE(app.errorMarkShown());
}

}  // namespace
}  // namespace nearby_test
