// The Nearby screen when the database fails it: a statement that fails, and a database that
// never opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/sql/sqlite_db.h"
#include "screens/SearchScreen.h"
#include "tests/src/screens/nearby_app.h"
#include "tests/support/paths.h"

namespace nearby_test {
namespace {

namespace fs = std::filesystem;

// An install directory with the build's artwork and, when `script` is given, a database
// file made from it.
fs::path installWith(const testing_support::TempDir& temp, const char* script) {
  const fs::path folder = temp.path() / "app";
  fs::create_directories(folder);
  fs::create_directory_symlink(testing_support::installDir() / "assets", folder / "assets");
  if (script) {
    EXPECT_NO_THROW(platform::sqlite::Database::open(folder / "20150627b.db",
                                                     platform::sqlite::OpenMode::Create)
                        .exec(script));
  }
  return folder;
}

TEST(NearbyDatabase, AFailedStopsStatementSaysDatabaseError) {
  testing_support::TempDir temp;
  // Stations, but no table of stops.
  const fs::path install = installWith(temp,
                                       "CREATE TABLE MRT_STATIONS (STN_CODE TEXT, STN_NAME TEXT, "
                                       "LATITUDE REAL, LONGITUDE REAL);");
  NearbyApp app(NearbySetup().installedIn(install));
  ASSERT_TRUE(app.runUntil([&] { return app.status() == NearByListScreen::DATABASE_ERROR; }));
  EXPECT_TRUE(app.errorMarkShown());
  EXPECT_FALSE(app.spinnerShown());
  EXPECT_TRUE(app.nearby()->rows().empty());
}

TEST(NearbyDatabase, ADatabaseThatNeverOpenedSaysSoOnEveryReturn) {
  testing_support::TempDir temp;
  NearbyApp app(NearbySetup().installedIn(installWith(temp, nullptr)));
  ASSERT_TRUE(app.runUntil([] { return !SQL::instance().error().is_null(); }));
  // The search's statements are answered with the open's error: no spinner for good.
  ASSERT_TRUE(app.runUntil([&] { return app.status() == NearByListScreen::DATABASE_ERROR; }, 5))
      << "still " << app.status();
  EXPECT_FALSE(app.spinnerShown());
  app.app().setScreen(SearchScreen::screenClass(), Screen::TRANSIT_SLIDE_FROM_RIGHT);
  app.step(0.4);
  app.app().setScreen(NearByListScreen::screenClass(), Screen::TRANSIT_SLIDE_FROM_LEFT);
  app.step(0.4);
  EXPECT_EQ(app.status(), NearByListScreen::DATABASE_ERROR);
}

}  // namespace
}  // namespace nearby_test
