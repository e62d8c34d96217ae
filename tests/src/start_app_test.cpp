/*
 * Starts the whole app through AppDriver and checks what start-up leaves behind: the first screen,
 * the stage, the asset folder in use and the database files in storage. Tests that need files in
 * storage or their own window size begin with unbooted() options, prepare the case, and only then
 * call boot() or startUp(). Results that arrive in later frames are waited for with runUntil()
 * before they are checked. Application, Root::assets and SQL::instance() are reached globally, so
 * each test builds its own driver before reading them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Application.h"
#include "Root.h"
#include "Startup_Mobile.h"
#include "core/SQL.h"
#include "platform/display/stage.h"
#include "platform/display/texture.h"
#include "platform/sql/database_check.h"
#include "screens/NearByListScreen.h"
#include "tests/support/app_database.h"
#include "tests/support/app_driver.h"
#include "tests/support/paths.h"
#include "utils/AssetManager.h"

namespace {

namespace fs = std::filesystem;
using testing_support::AppDriver;
using testing_support::AppDriverOptions;

// With boot off, constructing the driver does not start the app, so a test can fill storageDir()
// first.
AppDriverOptions unbooted(int width = 480, int height = 800) {
  AppDriverOptions options;
  options.width = width;
  options.height = height;
  options.boot = false;
  return options;
}

// The parent folders come first because ofstream does not create them. The temporary stream closes
// at the end of its statement, so the file is complete on return. Its text is no database: only
// the name matters.
void touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "old release";
}

TEST(StartAppTest, StartUpShowsTheNearbyScreenOnTheStageColour) {
  AppDriver driver;
  // While the assets load the app has no screen and the settings are already read.
  EXPECT_EQ(Application::instance().getScreen(), nullptr);
  EXPECT_TRUE(Application::appData.is_object());
  ASSERT_TRUE(driver.startUp());

  EXPECT_EQ(driver.activeScreen(),
            Application::instance().getScreen(NearByListScreen::screenClass()));
  EXPECT_EQ(driver.activeScreen()->x(), 0);
  EXPECT_EQ(driver.stage().color(), 0x1A1A1Au);
  EXPECT_DOUBLE_EQ(driver.startup().root().alpha(), 0.999);
  EXPECT_EQ(Application::instance().root(), &driver.startup().root());
  ASSERT_NE(Application::font, nullptr);
  EXPECT_EQ(Root::assets, driver.startup().assets());
  EXPECT_EQ(Application::instance().state(), Application::STATE_PLAY);
}

TEST(StartAppTest, TheAssetFolderFollowsTheScale) {
  // The stage is in whole points and the texture scale is window width over stage width. For
  // 800x960, 960 / 320 gives 3, 800 / 3 is cut to 266, and the scale becomes 800 / 266, about
  // 3.008.
  const struct {
    int width, height;
    int stageWidth, stageHeight;
    double textureScale;
  } cases[] = {
      {480, 800, 320, 533, 1.5},
      {720, 960, 360, 480, 2},
      {800, 960, 266, 320, 800.0 / 266},
      {1440, 2560, 360, 640, 4},
  };
  for (const auto& c : cases) {
    AppDriver driver(unbooted(c.width, c.height));
    driver.boot();
    EXPECT_EQ(Application::STAGE_WIDTH, c.stageWidth);
    EXPECT_EQ(Application::STAGE_HEIGHT, c.stageHeight);
    EXPECT_EQ(driver.stage().stageWidth(), c.stageWidth);
    EXPECT_EQ(driver.stage().stageHeight(), c.stageHeight);
    const int folder = driver.startup().layout().assetScale;
    const auto queued = driver.startup().assets()->queuedAssets();
    // The queue is read between boot() and startUp(), while it still holds the assets. Were it
    // empty, the loop below would pass without checking anything.
    ASSERT_FALSE(queued.empty());
    for (const auto& [name, address] : queued) {
      EXPECT_NE(address.find("/" + std::to_string(folder) + "x/"), std::string::npos) << address;
    }
    ASSERT_TRUE(driver.startUp());
    const auto gear = Root::assets->getTexture("ICON_GEAR");
    ASSERT_NE(gear, nullptr);
    EXPECT_DOUBLE_EQ(gear->scale(), c.textureScale) << c.width;
    // Icons measure the same in points whatever the folder.
    EXPECT_NEAR(gear->width(), 32 * folder / c.textureScale, 0.01) << c.width;
  }
}

TEST(StartAppTest, DatabaseFilesOfEarlierReleasesAreDeletedAndTheCurrentOneOpened) {
  AppDriver driver(unbooted());
  const fs::path storage = driver.storageDir();
  for (const char* old : {"20150514.db", "20150627a.db"}) touch(storage / old);
  touch(storage / "20150101.db");  // not one of the known names: kept
  ASSERT_TRUE(driver.startUp());
  // Deletion may end some frames after startUp(), so frames are run until both files are gone.
  ASSERT_TRUE(driver.runUntil([&] {
    return !fs::exists(storage / "20150514.db") && !fs::exists(storage / "20150627a.db");
  }));
  EXPECT_TRUE(fs::exists(storage / "20150101.db"));
  ASSERT_TRUE(driver.runUntil([] { return SQL::instance().isReady(); }));
  EXPECT_TRUE(fs::exists(storage / "20150627b.db"));
  EXPECT_TRUE(SQL::instance().error().is_null());
}

// A rider's storage from an earlier release: files of the names used before are deleted, and
// the copy under today's name, of another release stamp, is replaced by the shipped one.
TEST(StartAppTest, AnEarlierReleaseIsDeletedOrReplacedAtStart) {
  const fs::path shipped = testing_support::installDir() / Application::DB_FILE;
  const auto shippedStamp = platform::databaseReleaseStamp(shipped);
  // The stamp is dereferenced below, so the test must stop here if the shipped database has none.
  ASSERT_TRUE(shippedStamp.has_value());
  AppDriver driver(unbooted());
  const fs::path storage = driver.storageDir();
  const fs::path copy = storage / Application::DB_FILE;
  touch(storage / "20150514.db");
  fs::create_directories(storage);
  // One above the shipped stamp: a copy that looks newer is replaced too, since any difference
  // counts.
  testing_support::writeAppDatabase(copy, *shippedStamp + 1, 3);
  ASSERT_TRUE(driver.startUp());
  ASSERT_TRUE(driver.runUntil([] { return SQL::instance().isReady(); }))
      << SQL::instance().error().dump();
  EXPECT_TRUE(driver.runUntil([&] { return !fs::exists(storage / "20150514.db"); }));
  EXPECT_EQ(platform::databaseReleaseStamp(copy), shippedStamp);
  // Stays empty until the callback runs, which tells "no answer yet" from an answer holding an
  // error.
  std::optional<nlohmann::json> answer;
  SQL::instance().run("SELECT count(*) AS N FROM BUS_STOPS",
                      [&](const nlohmann::json& result) { answer = result; });
  ASSERT_TRUE(driver.runUntil([&] { return answer.has_value(); }));
  // The count must exceed the 3 given to writeAppDatabase. A result without this path yields 0 and
  // fails.
  EXPECT_GT(answer->value("/result/data/0/N"_json_pointer, 0), 3) << answer->dump();
}

TEST(StartAppTest, WithoutAnyOldFileNothingIsDeleted) {
  AppDriver driver(unbooted());
  const fs::path storage = driver.storageDir();
  touch(storage / "keep.txt");
  ASSERT_TRUE(driver.startUp());
  // Nothing signals that no deletion happened, so the app simply runs on for a while before the
  // check.
  driver.step(0.5);
  EXPECT_TRUE(fs::exists(storage / "keep.txt"));
}

TEST(StartAppTest, AnEmptyInstallDirectoryStillStartsTheApp) {
  // Declared before the driver, so it is destroyed after it and the folder outlasts the running
  // app.
  testing_support::TempDir empty;
  AppDriverOptions options;
  options.installDir = empty.path();
  AppDriver driver(options);
  // Nothing to load: progress 1 at once, so the first screen is up without a frame.
  EXPECT_NE(driver.activeScreen(), nullptr);
  EXPECT_EQ(driver.startup().root().background(), nullptr);
}

}  // namespace
