// The release's own rail network through the app, where it differs from the 2015 one: a
// station that opened later is on Nearby where a rider stands beside it, and a postal code
// beside a Thomson-East Coast Line station lists that station.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/src/screens/nearby_app.h"
#include "tests/src/screens/search_app.h"
#include "tests/support/paths.h"

namespace {

bool listsStation(const std::vector<nearby_test::Row>& rows, const std::string& code) {
  for (const nearby_test::Row& row : rows) {
    const records::Station* station = nearby_test::stationOf(row);
    if (station && station->STN_CODE == code) return true;
  }
  return false;
}

bool listsStation(const std::vector<SearchScreen::Row>& rows, const std::string& code) {
  for (const SearchScreen::Row& row : rows) {
    const records::Station* station = search_test::stationOf(row);
    if (station && station->STN_CODE == code) return true;
  }
  return false;
}

TEST(TodaysNetwork, GreatWorldIsOnNearbyBesideIt) {
  struct Case {
    std::filesystem::path installDir;
    bool listed;
  };
  // Great World (TE15, opened 2022): at its entrance, on the release's network and not on
  // the 2015 one.
  for (const Case& c : {Case{testing_support::currentInstallDir(), true},
                        Case{testing_support::installDir(), false}}) {
    SCOPED_TRACE(c.installDir.string());
    nearby_test::NearbySetup setup;
    setup.position = {1.29395, 103.83372};
    setup.installDir = c.installDir;
    nearby_test::NearbyApp app(setup);
    ASSERT_TRUE(app.waitForList());
    EXPECT_EQ(listsStation(app.nearby()->rows(), "TE15"), c.listed);
    if (c.listed) {
      EXPECT_TRUE(app.textBounds("Great World"));
    }
  }
}

TEST(TodaysNetwork, APostalCodeBesideATelStationListsIt) {
  // 737668: Woodlands North station's own postal code in the landmark list.
  search_test::SearchSetup setup;
  setup.installDir = testing_support::currentInstallDir();
  setup.database = testing_support::currentDataDir() / "20150627b.db";
  search_test::SearchApp app(setup);
  app.searchFor("737668");
  EXPECT_TRUE(listsStation(app.rows(), "TE1"));
}

}  // namespace
