// The settings screen: four switches shown in the negative sense of their flags, each tap
// flipping one flag and saving it at once (the store file read back), the settings surviving
// a restart, a save that fails told to the rider, the store link handed to the link opener,
// the declared version, and the way back to the screen that opened it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Root.h"
#include "core/AppSettings.h"
#include "platform/device/atomic_file.h"
#include "platform/device/link_opener.h"
#include "platform/device/local_store.h"
#include "platform/display/image.h"
#include "platform/display/sprite.h"
#include "platform/display/text_field.h"
#include "platform/runtime/runtime.h"
#include "screens/MRTScreen.h"
#include "screens/NearByListScreen.h"
#include "screens/SearchScreen.h"
#include "screens/SettingsScreen.h"
#include "tests/src/screens/bookmarks_app.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "utils/AssetManager.h"

namespace bookmarks_test {
namespace {

namespace fs = std::filesystem;

// The settings as stored in the app's storage folder; null when there are none.
json storedSettings(const fs::path& storageDir) {
  auto store = platform::LocalStore::open(storageDir, AppSettings::STORE_NAME);
  auto bytes = store.getBytes(AppSettings::ENTRY_NAME);
  if (!bytes) return nullptr;
  auto decoded = AppSettings::decode(*bytes);
  return decoded ? *decoded : json(nullptr);
}

std::vector<std::string> toasts(BookmarksApp& app) {
  std::vector<std::string> out;
  for (const auto& shown : app.desktopExtension()->toasts().shown()) out.push_back(shown.message);
  return out;
}

// Opens the settings by the Nearby screen's gear.
SettingsScreen& openFromNearby(BookmarksApp& app) {
  app.app().setScreen(NearByListScreen::screenClass(), Screen::TRANSIT_NONE);
  app.step(0.1);
  auto* gear = app.find("settings");
  EXPECT_NE(gear, nullptr);
  if (gear) app.tap(*gear);
  app.step(0.5);
  auto* screen = dynamic_cast<SettingsScreen*>(app.activeScreen());
  EXPECT_NE(screen, nullptr);
  return *screen;
}

// How switch `flag` shows: on (full opacity, the yes tick) or off (half, the no tick).
enum class Shown { kOn, kOff, kMixed };
Shown shownState(BookmarksApp& app, const std::string& flag) {
  auto* row = dynamic_cast<platform::display::Sprite*>(app.findAny("setting." + flag));
  if (!row) return Shown::kMixed;
  const platform::display::Image* tick = nullptr;
  for (const auto& child : row->children()) {
    if (auto* image = dynamic_cast<platform::display::Image*>(child.get());
        image && (image->texture() == Root::assets->getTexture("ICON_YES") ||
                  image->texture() == Root::assets->getTexture("ICON_NO")))
      tick = image;
  }
  if (!tick) return Shown::kMixed;
  const bool yes = tick->texture() == Root::assets->getTexture("ICON_YES");
  if (yes && row->alpha() == 1.0) return Shown::kOn;
  if (!yes && row->alpha() == SettingsScreen::OFF_ALPHA) return Shown::kOff;
  return Shown::kMixed;
}

class EachSwitch : public ::testing::TestWithParam<SettingsScreen::Switch> {};

TEST_P(EachSwitch, ATapFlipsItsFlagSavesItAndShowsIt) {
  const SettingsScreen::Switch& setting = GetParam();
  const std::string flag(setting.flag);
  BookmarksApp app;
  openFromNearby(app);
  // A first start: nothing stored, every switch on.
  for (const auto& each : SettingsScreen::SWITCHES)
    EXPECT_EQ(shownState(app, std::string(each.flag)), Shown::kOn) << each.flag;

  auto* text = app.findText(setting.text);
  ASSERT_NE(text, nullptr);
  app.tap(*text);
  app.step(0.1);
  EXPECT_EQ(Application::appData[flag], true);
  EXPECT_EQ(storedSettings(app.storageDir()), json({{flag, true}}));
  EXPECT_EQ(shownState(app, flag), Shown::kOff);
  for (const auto& other : SettingsScreen::SWITCHES) {
    if (other.flag != setting.flag) {
      EXPECT_EQ(shownState(app, std::string(other.flag)), Shown::kOn) << other.flag;
    }
  }

  // Twice: stored as false, not dropped.
  app.tap(*text);
  app.step(0.1);
  EXPECT_EQ(Application::appData[flag], false);
  EXPECT_EQ(storedSettings(app.storageDir()), json({{flag, false}}));
  EXPECT_EQ(shownState(app, flag), Shown::kOn);
  EXPECT_TRUE(toasts(app).empty());
}

INSTANTIATE_TEST_SUITE_P(SettingsScreen, EachSwitch, ::testing::ValuesIn(SettingsScreen::SWITCHES),
                         [](const auto& info) { return std::string(info.param.flag); });

// The settings of one run are those of the next: the store file carried into a fresh app.
TEST(SettingsScreen, FlagsSurviveARestart) {
  testing_support::TempDir keep;
  {
    BookmarksApp app;
    openFromNearby(app);
    app.tap(*app.findText("Auto Refresh"));
    app.tap(*app.findText("Show Subsequent Bus"));
    app.step(0.1);
    fs::copy_file(platform::LocalStore::fileFor(app.storageDir(), AppSettings::STORE_NAME),
                  keep.path() / "app.store");
  }
  testing_support::AppDriverOptions options;
  options.boot = false;
  testing_support::AppDriver next(options);
  fs::create_directories(next.storageDir());
  fs::copy_file(keep.path() / "app.store",
                platform::LocalStore::fileFor(next.storageDir(), AppSettings::STORE_NAME));
  ASSERT_TRUE(next.startUp());
  EXPECT_TRUE(AppSettings::flag(Application::appData, "NO_REFRESH"));
  EXPECT_TRUE(AppSettings::flag(Application::appData, "HIDE_SUBSEQUENT"));
  EXPECT_FALSE(AppSettings::flag(Application::appData, "HIDE_RAIN"));
  next.app().setScreen(SettingsScreen::screenClass(), Screen::TRANSIT_NONE);
  next.step(0.1);
  auto* autoRefresh = dynamic_cast<platform::display::Sprite*>(next.findAny("setting.NO_REFRESH"));
  auto* subsequent =
      dynamic_cast<platform::display::Sprite*>(next.findAny("setting.HIDE_SUBSEQUENT"));
  auto* rain = dynamic_cast<platform::display::Sprite*>(next.findAny("setting.HIDE_RAIN"));
  ASSERT_TRUE(autoRefresh && subsequent && rain);
  EXPECT_EQ(autoRefresh->alpha(), SettingsScreen::OFF_ALPHA);
  EXPECT_EQ(subsequent->alpha(), SettingsScreen::OFF_ALPHA);
  EXPECT_EQ(rain->alpha(), 1.0);
}

// A save that fails is told; the flag is in force for the run, the stored copy as it was.
TEST(SettingsScreen, ASaveThatFailsIsToldAndLeavesTheStoredSettings) {
  BookmarksApp app;
  openFromNearby(app);
  app.tap(*app.findText("Show Rain Forecast"));
  app.step(0.1);
  ASSERT_EQ(storedSettings(app.storageDir()), json({{"HIDE_RAIN", true}}));
  {
    platform::SaveFaultScope fault(platform::SaveFault::kFailBeforeRename);
    app.tap(*app.findText("Auto Refresh"));
    app.step(0.1);
  }
  EXPECT_EQ(toasts(app), std::vector<std::string>{std::string(SettingsScreen::SAVE_FAILED)});
  EXPECT_TRUE(AppSettings::flag(Application::appData, "NO_REFRESH"));
  EXPECT_EQ(shownState(app, "NO_REFRESH"), Shown::kOff);
  EXPECT_EQ(storedSettings(app.storageDir()), json({{"HIDE_RAIN", true}}));
}

// The version the build declares: the project version of the top CMakeLists.txt.
std::string declaredVersion() {
  const std::string source =
      testing_support::readText(testing_support::sourceDir() / "CMakeLists.txt");
  const std::string opening = "project(velombar VERSION ";
  const std::size_t at = source.find(opening);
  if (at == std::string::npos) return {};
  const std::size_t start = at + opening.size();
  const std::size_t end = source.find_first_not_of("0123456789.", start);
  return source.substr(start, end - start);
}

TEST(SettingsScreen, TheVersionLineCarriesTheDeclaredVersion) {
  const std::string version = declaredVersion();
  ASSERT_FALSE(version.empty());
  BookmarksApp app;
  openFromNearby(app);
  EXPECT_NE(app.findText("Velombar! v" + version), nullptr);
  const auto bounds = app.textBounds("Velombar! v" + version);
  ASSERT_TRUE(bounds);
  EXPECT_LE(bounds->right(), Application::STAGE_WIDTH - 8 + 0.5) << "an 8-point margin";
}

TEST(SettingsScreen, TheStoreLinkIsHandedToTheLinkOpener) {
  BookmarksApp app;
  openFromNearby(app);
  app.tap(*app.findText("Rate/Review App"));
  app.step(0.1);
  EXPECT_EQ(app.links().opened(),
            std::vector<std::string>{"market://details?id=com.velombar.singapore"});
  EXPECT_EQ(toasts(app), std::vector<std::string>{std::string(SettingsScreen::OPENING_STORE)});
}

// A device where nothing takes the link: the rider is told.
TEST(SettingsScreen, AStoreLinkNobodyTakesIsTold) {
  struct Refusing : platform::LinkOpener {
    bool open(std::string_view) override { return false; }
  } refusing;
  BookmarksApp app;
  openFromNearby(app);
  platform::LinkOpener* before = platform::Runtime::current().links;
  platform::Runtime::current().links = &refusing;
  app.tap(*app.findText("Rate/Review App"));
  app.step(0.1);
  platform::Runtime::current().links = before;
  EXPECT_EQ(toasts(app), std::vector<std::string>{std::string(SettingsScreen::STORE_UNAVAILABLE)});
}

struct OpenerCase {
  const char* name;
  ScreenClass opener;
};

class BackToTheOpener : public ::testing::TestWithParam<OpenerCase> {};

// Back, a swipe right and the header button each return to the screen that opened it.
TEST_P(BackToTheOpener, BackSwipeAndHeaderReturn) {
  BookmarksApp app;
  const ScreenClass opener = GetParam().opener;
  for (int way = 0; way < 3; ++way) {
    app.app().setScreen(opener, Screen::TRANSIT_NONE);
    app.app().setScreen(SettingsScreen::screenClass(), Screen::TRANSIT_SLIDE_FROM_RIGHT,
                        {.HISTORY = opener});
    app.step(0.5);
    if (way == 0) {
      EXPECT_TRUE(app.back());
    } else if (way == 1) {
      app.drag({40, 300}, {300, 300}, 0.3);
    } else {
      app.tap(*app.find("settings.back"));
    }
    app.step(0.5);
    EXPECT_EQ(app.activeScreen(), app.app().getScreen(opener)) << "way " << way;
  }
}

INSTANTIATE_TEST_SUITE_P(SettingsScreen, BackToTheOpener,
                         ::testing::Values(OpenerCase{"nearby", NearByListScreen::screenClass()},
                                           OpenerCase{"search", SearchScreen::screenClass()},
                                           OpenerCase{"bookmarks", BookmarksScreen::screenClass()},
                                           OpenerCase{"rail", MRTScreen::screenClass()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsScreen, WithoutHistoryASwipeRightGoesToBookmarksOrNearby) {
  BookmarksApp app;
  app.app().setScreen(SettingsScreen::screenClass(), Screen::TRANSIT_NONE);
  app.step(0.1);
  app.drag({40, 300}, {300, 300}, 0.3);
  app.step(0.5);
  EXPECT_EQ(app.activeScreen(), app.app().getScreen(NearByListScreen::screenClass()));

  Bookmarks::instance().addBusStop("08057");
  app.app().setScreen(SettingsScreen::screenClass(), Screen::TRANSIT_NONE);
  app.step(0.1);
  app.drag({40, 300}, {300, 300}, 0.3);
  app.step(0.5);
  EXPECT_EQ(app.activeScreen(), app.app().getScreen(BookmarksScreen::screenClass()));
}

TEST(SettingsScreen, ASwipeLeftGoesToSearchAndBackIsNoLongerHandledHere) {
  BookmarksApp app;
  openFromNearby(app);
  app.drag({300, 300}, {40, 300}, 0.3);
  app.step(0.5);
  EXPECT_EQ(app.activeScreen(), app.app().getScreen(SearchScreen::screenClass()));
  // Back on Nearby (no HISTORY) is the system's, not the settings screen's.
  app.app().setScreen(NearByListScreen::screenClass(), Screen::TRANSIT_NONE);
  app.step(0.1);
  EXPECT_FALSE(app.back());
  EXPECT_EQ(app.activeScreen(), app.app().getScreen(NearByListScreen::screenClass()));
}

}  // namespace
}  // namespace bookmarks_test
