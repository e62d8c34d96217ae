#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Application.h"
#include "Root.h"
#include "Startup_Mobile.h"
#include "com/quorvane/googleplay/AppExtension.h"
#include "core/SQL.h"
#include "display/ImageButton.h"
#include "platform/codec/bitmap.h"
#include "platform/host/frame_loop.h"
#include "screens/Screen.h"
#include "tests/support/app_driver.h"
#include "tests/support/fake_extension_host.h"
#include "tests/support/paths.h"

namespace {

using testing_support::AppDriver;

// 0xRRGGBB of a pixel.
std::uint32_t rgb(const platform::Bitmap& picture, int x, int y) {
  return picture.pixel(x, y) >> 8;
}

bool near(std::uint32_t a, std::uint32_t b, int tolerance = 3) {
  for (int shift : {16, 8, 0}) {
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

// A screen holding one button that counts its clicks.
class ButtonScreen : public Screen {
public:
  void createScreen() override {
    button = std::make_shared<ImageButton>("ICON_GEAR", [this] { ++clicks; });
    button->setName("gear");
    button->setPosition(200, 300);
    addChild(button);
  }
  std::shared_ptr<ImageButton> button;
  int clicks = 0;
};

TEST(AppDriverTest, AScriptedTapOnAButtonCallsItsHandler) {
  AppDriver driver;
  ASSERT_TRUE(driver.startUp());
  const ScreenClass buttons = ScreenClass::of<ButtonScreen>("test::ButtonScreen");
  auto* screen = static_cast<ButtonScreen*>(driver.app().setScreen(buttons));
  ASSERT_NE(driver.find("gear"), nullptr);

  driver.tap(*driver.find("gear"));
  EXPECT_EQ(screen->clicks, 1);
  // A tap beside it does nothing.
  driver.tap({20, 20});
  EXPECT_EQ(screen->clicks, 1);
  // Nor does a drag off it.
  driver.drag(driver.centreOf(*screen->button), {20, 20});
  EXPECT_EQ(screen->clicks, 1);
}

TEST(AppDriverTest, TheStartUpPictureShowsWhileAssetsLoadThenTheFirstScreen) {
  AppDriver driver;
  EXPECT_EQ(driver.app().getScreen(), nullptr);
  ASSERT_NE(driver.startup().root().background(), nullptr);

  // 480 x 800 is a 320 x 533 stage at 1.5; the 640 x 960 picture (426.7 points wide at
  // that scale) is fitted to the width, 480 points high, 26 points from the top.
  auto first = driver.screenshot();
  ASSERT_TRUE(first.has_value());
  ASSERT_EQ(first->width, 480);
  ASSERT_EQ(first->height, 800);
  const auto picture =
      platform::loadImageFile((testing_support::installDir() / "assets/startup.png").string());
  ASSERT_TRUE(picture.has_value());
  // The middle of the icon: (320, 360) in the picture is (240, 39 + 270) on the screen.
  EXPECT_TRUE(near(rgb(*first, 240, 309), rgb(*picture, 320, 360), 6))
      << std::hex << rgb(*first, 240, 309) << " vs " << rgb(*picture, 320, 360);
  // Above the picture: the stage colour.
  EXPECT_TRUE(near(rgb(*first, 240, 10), 0x1A1A1A)) << std::hex << rgb(*first, 240, 10);

  ASSERT_TRUE(driver.startUp());
  EXPECT_EQ(driver.startup().root().background(), nullptr);
  ASSERT_NE(driver.findText("Near By"), nullptr);
  auto after = driver.screenshot();
  ASSERT_TRUE(after.has_value());
  // Where the picture was, below the first screen's status text and spinner: the stage colour.
  EXPECT_TRUE(near(rgb(*after, 240, 560), 0x1A1A1A)) << std::hex << rgb(*after, 240, 560);
  EXPECT_TRUE(near(rgb(*after, 470, 20), 0x050505)) << std::hex << rgb(*after, 470, 20);
}

TEST(AppDriverTest, EachDriverStartsFromAFreshApp) {
  std::filesystem::path firstStorage;
  {
    AppDriver driver;
    ASSERT_TRUE(driver.startUp());
    firstStorage = driver.storageDir();
    // The copy is put in place on the database's thread before it opens.
    ASSERT_TRUE(driver.runUntil([] { return SQL::instance().isReady(); }));
    EXPECT_TRUE(std::filesystem::exists(firstStorage / "20150627b.db"));
    Application::appData["HIDE_RAIN"] = true;
  }
  EXPECT_FALSE(std::filesystem::exists(firstStorage));
  testing_support::AppDriverOptions options;
  options.width = 720;
  options.height = 960;
  AppDriver driver(options);
  EXPECT_EQ(Application::appData, nlohmann::json::object());
  ASSERT_TRUE(driver.startUp());
  EXPECT_NE(driver.storageDir(), firstStorage);
  EXPECT_EQ(Application::STAGE_WIDTH, 360);
  EXPECT_EQ(Application::STAGE_HEIGHT, 480);
}

TEST(AppDriverTest, WritesScreenshotsAsPng) {
  AppDriver driver;
  ASSERT_TRUE(driver.startUp());
  testing_support::TempDir dir;
  const auto file = dir.path() / "shot.png";
  ASSERT_TRUE(driver.writeScreenshot(file));
  const auto back = platform::loadImageFile(file.string());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->width, 480);
  EXPECT_EQ(back->height, 800);
}

TEST(AppDriverTest, BackWithNothingToGoBackToLeavesTheAppWhereItIs) {
  AppDriver driver;
  ASSERT_TRUE(driver.startUp());
  EXPECT_FALSE(driver.back());
  EXPECT_TRUE(driver.frameLoop().isActive()) << "a desktop window is not minimised by Escape";
  EXPECT_FALSE(driver.frameLoop().quitRequested());
}

}  // namespace

namespace {

TEST(AppDriverTest, TheDesktopExtensionCanStandInForTheFakeHost) {
  testing_support::AppDriverOptions options;
  platform::ext::DesktopExtensionOptions desktop;
  desktop.apiLevel = 23;
  options.desktopExtension = desktop;
  AppDriver driver(options);
  ASSERT_TRUE(driver.startUp());
  ASSERT_NE(driver.desktopExtension(), nullptr);
  EXPECT_EQ(AppExtension::getInstance().getAPILevel(), 23);
  EXPECT_TRUE(driver.extension().calls.empty());
}

TEST(AppDriverTest, TheFakeHostAnswersFromItsTable) {
  testing_support::AppDriverOptions options;
  options.extensionAnswers["getAPILevel"] = 21;
  AppDriver driver(options);
  ASSERT_TRUE(driver.startUp());
  EXPECT_EQ(AppExtension::getInstance().getAPILevel(), 21);
  // Start-up asked for the configuration's key text.
  EXPECT_EQ(driver.extension().count("getAppData"), 1);
}

}  // namespace
