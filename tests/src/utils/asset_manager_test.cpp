/*
 * Runs AssetManager on small pictures, atlases and descriptors written to a temporary folder, and
 * once on the installed asset folders. A test enqueues paths, calls loadQueue with a callback that
 * collects the progress values, and then advances the fixture's juggler, because queued files load
 * on its frames and not inside the call. The collected progress, the captured log lines and the
 * lookups by name are then compared with what is expected.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/codec/bitmap.h"
#include "platform/display/font_registry.h"
#include "platform/display/juggler.h"
#include "platform/display/texture.h"
#include "platform/runtime/runtime.h"
#include "tests/support/paths.h"
#include "utils/AssetManager.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// A frame clock of its own, so loads advance only when the test says.
class AssetManagerTest : public ::testing::Test {
protected:
  AssetManagerTest() : scope_(services()) {}

  // Sets just the frame clock and the font registry; the other services stay as platform::Services
  // initialises them. The constructor calls this while the fixture is still being built, so it may
  // use nothing but members declared before scope_.
  platform::Services services() {
    platform::Services s;
    s.juggler = &juggler_;
    s.fonts = &fonts_;
    return s;
  }

  // Advances the frame clock in 1/30 s frames until progress 1 arrived (or 10 s passed).
  void runUntilLoaded(const std::vector<double>& progress) {
    // The callback given to loadQueue appends to this same vector while advanceTime runs, which is
    // how the loop sees the end. An empty vector counts as not finished. At the cap of 300 frames
    // it returns without a failure, so the caller has to check the last value itself.
    for (int frame = 0; frame < 300 && (progress.empty() || progress.back() != 1.0); ++frame) {
      juggler_.advanceTime(1.0 / 30);
    }
  }

  // The sink keeps a reference to lines, so the vector must be declared before the manager and
  // outlive it. The text is copied into a string because a string_view does not own what it points
  // to.
  static void makeVerbose(AssetManager& manager, std::vector<std::string>& lines) {
    manager.setVerbose(true);
    manager.setLogSink([&lines](std::string_view line) { lines.emplace_back(line); });
  }

  platform::display::Juggler juggler_;
  platform::display::FontRegistry fonts_;
  // Has to stay below juggler_ and fonts_: members are built in the order of declaration, and the
  // scope is given the addresses of both. Destruction runs the other way round, so the scope ends
  // while the two still exist.
  platform::RuntimeScope scope_;
  TempDir dir_;
};

// Makes the missing parent folders first, as an ofstream does not create them. The stream is a
// temporary that closes at the end of its statement, so the text is on file when the function
// returns.
void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// Writes an opaque white picture with four bytes per pixel, so 4 by 2 pixels take 32 bytes. A
// failed ASSERT_TRUE leaves this helper but not the calling test, which goes on with the failure
// recorded.
void writePicture(const fs::path& path, int width, int height) {
  fs::create_directories(path.parent_path());
  platform::Bitmap bitmap;
  bitmap.width = width;
  bitmap.height = height;
  bitmap.rgba.assign(static_cast<std::size_t>(width * height * 4), 0xFF);
  ASSERT_TRUE(platform::writePngFile(bitmap, path.string()));
}

TEST(AssetManagerNameTest, NamesComeFromTheFileNameWithoutFolderOrExtension) {
  // Slashes and backslashes both separate folders, %20 becomes a space, and an upper-case
  // extension is cut like any other. With several dots the name ends at the first, so c.tar.gz
  // gives c and not c.tar.
  const struct {
    const char* address;
    const char* name;
  } cases[] = {
      {"/app/assets/textures/2x/ICON_GEAR.png", "ICON_GEAR"},
      {"ICON_GEAR.png", "ICON_GEAR"},
      {"C:\\app\\assets\\ICON_BUS.PNG", "ICON_BUS"},
      {"assets/My%20Icon.png", "My Icon"},
      {"file:///app/a%20b%20c.jpeg", "a b c"},
      {"fonts/1x/font.fnt", "font"},
      {"some-name_1.jpeg", "some-name_1"},
      {"archive/c.tar.gz", "c"},
      {"noextension", "noextension"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AssetManager::getName(c.address), c.name) << c.address;
  }
}

TEST(AssetManagerNameTest, AnAddressWithoutANameRaisesTheArgumentError) {
  // Three ways to have no name: nothing at all, a path that ends in a slash, and dots alone.
  // ADD_FAILURE does not leave the loop, so the remaining addresses are still tried.
  for (const char* address : {"", "/@@/", "..."}) {
    try {
      AssetManager::getName(address);
      ADD_FAILURE() << "no error for '" << address << "'";
    } catch (const std::invalid_argument& error) {
      // The address is quoted in the message unchanged, even when it is empty.
      EXPECT_EQ(std::string(error.what()),
                "Could not extract name from String '" + std::string(address) + "'");
    }
  }
}

TEST_F(AssetManagerTest, AnEmptyQueueReportsOneAtOnce) {
  std::vector<std::string> lines;
  AssetManager manager(1);
  makeVerbose(manager, lines);
  std::vector<double> progress;
  manager.loadQueue([&](double ratio) { progress.push_back(ratio); });
  // The juggler was never advanced, so this single value must have been reported from within
  // loadQueue.
  EXPECT_EQ(progress, std::vector<double>{1.0});
  EXPECT_EQ(lines, std::vector<std::string>{"[AssetManager] nothing to load"});
}

TEST_F(AssetManagerTest, EnqueueSkipsMissingHiddenAndUnsupportedEntriesAndLogsEach) {
  // The folder is walked in name order with capitals before small letters: README.txt, b.png,
  // d.FNT, then the subfolder sub with a.png. That is why 'a' is queued last. The upper-case
  // extension of d.FNT is accepted too.
  writePicture(dir_.path() / "pics" / "b.png", 2, 2);
  writePicture(dir_.path() / "pics" / "sub" / "a.png", 2, 2);
  writePicture(dir_.path() / "pics" / ".hidden.png", 2, 2);
  writePicture(dir_.path() / "pics" / ".cache" / "c.png", 2, 2);
  writeText(dir_.path() / "pics" / "README.txt", "not an asset");
  writeText(dir_.path() / "pics" / "d.FNT", "<font/>");

  std::vector<std::string> lines;
  AssetManager manager(1);
  makeVerbose(manager, lines);
  manager.enqueue({dir_.path() / "pics", dir_.path() / "missing"});

  const auto queued = manager.queuedAssets();
  ASSERT_EQ(queued.size(), 3u);
  EXPECT_EQ(queued[0].first, "b");
  EXPECT_EQ(queued[1].first, "d");
  EXPECT_EQ(queued[2].first, "a");
  // The two entries that begin with a dot are passed over without a line, unlike README.txt. A
  // missing path is logged and does not throw.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "[AssetManager] Ignoring unsupported file 'README.txt'",
                       "[AssetManager] Enqueuing 'b'",
                       "[AssetManager] Enqueuing 'd'",
                       "[AssetManager] Enqueuing 'a'",
                       "[AssetManager] File or directory not found: '" +
                           (dir_.path() / "missing").string() + "'",
                   }));
}

TEST_F(AssetManagerTest, QuietUnlessVerbose) {
  std::vector<std::string> lines;
  AssetManager manager(1);
  manager.setLogSink([&lines](std::string_view line) { lines.emplace_back(line); });
  // With verbose on, both calls would log: this one the missing path, the next one that there is
  // nothing to load.
  manager.enqueue(dir_.path() / "missing");
  manager.loadQueue([](double) {});
  EXPECT_TRUE(lines.empty());
}

TEST_F(AssetManagerTest, LoadsOneAtATimeMostRecentFirstWithStepProgress) {
  writePicture(dir_.path() / "first.png", 4, 2);
  writePicture(dir_.path() / "second.png", 2, 4);
  std::vector<std::string> lines;
  AssetManager manager(1);
  makeVerbose(manager, lines);
  manager.enqueue(dir_.path() / "first.png");
  manager.enqueueAddress((dir_.path() / "second.png").string());
  // Drops the lines written while enqueuing, so that the comparison below sees those of loading
  // alone.
  lines.clear();

  std::vector<double> progress;
  manager.loadQueue([&](double ratio) { progress.push_back(ratio); });
  // Nothing loads inside the call: the first file waits for the frame clock.
  EXPECT_EQ(progress, std::vector<double>{0.0});
  // The texture cannot exist yet, as no frame has passed since loadQueue.
  EXPECT_EQ(manager.getTexture("second"), nullptr);
  runUntilLoaded(progress);

  // Two files are worth 0.5 each, and the progress within a file goes up to 0.99 before its share
  // counts in full. The values are therefore 0, 0.495, 0.5, 0.995 and 1.
  ASSERT_EQ(progress.size(), 5u);
  EXPECT_DOUBLE_EQ(progress[1], 0.5 * 0.99);
  EXPECT_DOUBLE_EQ(progress[2], 0.5);
  EXPECT_DOUBLE_EQ(progress[3], 0.5 + 0.5 * 0.99);
  EXPECT_EQ(progress[4], 1.0);
  // The queue is taken from its end: second was enqueued last and is added first.
  EXPECT_EQ(lines, (std::vector<std::string>{"[AssetManager] Adding texture 'second'",
                                             "[AssetManager] Adding texture 'first'"}));
  ASSERT_NE(manager.getTexture("first"), nullptr);
  EXPECT_DOUBLE_EQ(manager.getTexture("first")->width(), 4);
  EXPECT_DOUBLE_EQ(manager.getTexture("second")->height(), 4);
  // Names come back sorted, not in the order of adding, which was second and then first.
  EXPECT_EQ(manager.getTextureNames(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(AssetManagerTest, TexturesAreMadeAtTheScaleFactor) {
  writePicture(dir_.path() / "wide.png", 60, 30);
  // Sizes are pixels divided by the scale factor: 60 by 30 pixels at factor 3 make a texture of 20
  // by 10.
  AssetManager manager(3);
  manager.enqueue(dir_.path() / "wide.png");
  std::vector<double> progress;
  manager.loadQueue([&](double ratio) { progress.push_back(ratio); });
  runUntilLoaded(progress);
  ASSERT_NE(manager.getTexture("wide"), nullptr);
  EXPECT_DOUBLE_EQ(manager.getTexture("wide")->width(), 20);
  EXPECT_DOUBLE_EQ(manager.getTexture("wide")->height(), 10);
}

TEST_F(AssetManagerTest, AtlasRegionsAreFoundWithOrWithoutTheirExtension) {
  writePicture(dir_.path() / "atlas" / "sheet.png", 8, 8);
  // One region carries the extension in its name and the other does not, so both spellings can be
  // looked up against both kinds. The two regions lie side by side in the 8 by 8 picture.
  writeText(dir_.path() / "atlas" / "sheet.xml",
            R"(<TextureAtlas imagePath="sheet.png">
                 <SubTexture name="ICON_GEAR.png" x="0" y="0" width="4" height="4"/>
                 <SubTexture name="ICON_BUS" x="4" y="0" width="4" height="4"/>
               </TextureAtlas>)");
  AssetManager manager(1);
  manager.enqueue(dir_.path() / "atlas");
  std::vector<double> progress;
  manager.loadQueue([&](double ratio) { progress.push_back(ratio); });
  runUntilLoaded(progress);
  ASSERT_EQ(progress.back(), 1.0);

  EXPECT_NE(manager.getTextureAtlas("sheet"), nullptr);
  // No region has this exact name; it is found by a second lookup with the extension added, as
  // ICON_GEAR.png.
  EXPECT_NE(manager.getTexture("ICON_GEAR"), nullptr);
  EXPECT_NE(manager.getTexture("ICON_GEAR.png"), nullptr);
  EXPECT_NE(manager.getTexture("ICON_BUS"), nullptr);
  // With the extension given, no second lookup is made.
  EXPECT_EQ(manager.getTexture("ICON_BUS.png"), nullptr);
  EXPECT_EQ(manager.getTexture("ICON_NOTHING"), nullptr);
  // The atlas picture itself is no texture of its own any more.
  EXPECT_EQ(manager.getTexture("sheet"), nullptr);
  // The argument is a prefix. The names are listed as the atlas stores them, so ICON_GEAR.png
  // keeps its extension although it also answers to ICON_GEAR.
  EXPECT_EQ(manager.getTextureNames("ICON_"),
            (std::vector<std::string>{"ICON_BUS", "ICON_GEAR.png"}));
}

TEST_F(AssetManagerTest, TheBuildsAssetFoldersGiveTheFontAndEveryIcon) {
  // Factor 2 goes with the 2x folders enqueued below. This test needs the assets to be present in
  // the install directory.
  AssetManager manager(2);
  const fs::path assets = testing_support::installDir() / "assets";
  manager.enqueue({assets / "fonts" / "2x", assets / "textures" / "2x"});
  std::vector<double> progress;
  manager.loadQueue([&](double ratio) { progress.push_back(ratio); });
  runUntilLoaded(progress);
  ASSERT_EQ(progress.back(), 1.0);
  // The value 1 marks the end of loading, so it may arrive just once, and progress may stand still
  // but not fall. The exact comparison works because the last report is 1.0 itself and not a sum
  // close to it.
  EXPECT_EQ(std::count(progress.begin(), progress.end(), 1.0), 1);
  for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_LE(progress[i - 1], progress[i]);

  for (const char* name :
       {"QUAD",          "ICON_ACCESSIBLE", "ICON_ALERT",  "ICON_BACKSPACE", "ICON_BEARING",
        "ICON_BOOKMARK", "ICON_BUS",        "ICON_CIRCLE", "ICON_DOWN",      "ICON_GEAR",
        "ICON_LOCATION", "ICON_LOOP",       "ICON_MAP",    "ICON_MRT",       "ICON_NO",
        "ICON_RAIN",     "ICON_RESTORE",    "ICON_SPIN",   "ICON_STAR",      "ICON_STOP",
        "ICON_SWIPE",    "ICON_TARGET",     "ICON_TIMER",  "ICON_TRIP",      "ICON_WALK",
        "ICON_YES"}) {
    EXPECT_NE(manager.getTexture(name), nullptr) << name;
  }
  // The font ends up in the fixture's registry, which the manager reaches through the installed
  // services. Its picture is not left behind as a texture of the same name.
  EXPECT_NE(fonts_.find("font"), nullptr);
  EXPECT_EQ(manager.getTexture("font"), nullptr);
}

TEST_F(AssetManagerTest, DuplicateNamesRaiseTheirError) {
  AssetManager manager(1);
  // One white pixel, four bytes, is enough here, as the test turns on the names.
  platform::Bitmap pixel;
  pixel.width = pixel.height = 1;
  pixel.rgba.assign(4, 0xFF);
  manager.addTexture("ICON_GEAR", platform::display::Texture::fromBitmap(pixel));
  try {
    manager.addTexture("ICON_GEAR", platform::display::Texture::fromBitmap(pixel));
    ADD_FAILURE() << "no error";
  } catch (const std::invalid_argument& error) {
    // A clash during loading logs this same text behind the [AssetManager] prefix instead of
    // throwing, as the next test shows.
    EXPECT_EQ(std::string(error.what()), "Duplicate texture name: ICON_GEAR");
  }
  // An empty Sound will do, since nothing is played.
  manager.addSound("beep", std::make_shared<AssetManager::Sound>());
  try {
    manager.addSound("beep", std::make_shared<AssetManager::Sound>());
    ADD_FAILURE() << "no error";
  } catch (const std::invalid_argument& error) {
    EXPECT_EQ(std::string(error.what()), "Duplicate sound name: beep");
  }
  // Removal frees the name.
  manager.removeTexture("ICON_GEAR");
  EXPECT_NO_THROW(manager.addTexture("ICON_GEAR", platform::display::Texture::fromBitmap(pixel)));
}

TEST_F(AssetManagerTest, TwoFilesOfOneNameAreReportedAndLoadingStillEnds) {
  writePicture(dir_.path() / "a" / "ICON_GEAR.png", 2, 2);
  writePicture(dir_.path() / "b" / "ICON_GEAR.png", 2, 2);
  std::vector<std::string> lines;
  AssetManager manager(1);
  manager.setLogSink([&lines](std::string_view line) { lines.emplace_back(line); });
  // Both folders below dir_ are read, so two files called ICON_GEAR enter the queue. Enqueuing
  // does not reject the second; the clash comes up when its texture is added.
  manager.enqueue(dir_.path());
  std::vector<double> progress;
  manager.loadQueue([&](double ratio) { progress.push_back(ratio); });
  runUntilLoaded(progress);
  // back() on an empty vector is undefined, so the test has to stop here if no progress came.
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 1.0);
  // Verbose was never switched on, yet this line arrives: problems met while loading are logged
  // regardless, whereas the notes on added textures are not.
  EXPECT_EQ(lines, std::vector<std::string>{"[AssetManager] Duplicate texture name: ICON_GEAR"});
  EXPECT_NE(manager.getTexture("ICON_GEAR"), nullptr);
}

TEST_F(AssetManagerTest, UnreadableAndUndecodableFilesAreSkipped) {
  writeText(dir_.path() / "broken.png", "not a picture");
  writePicture(dir_.path() / "good.png", 2, 2);
  std::vector<std::string> lines;
  AssetManager manager(1);
  makeVerbose(manager, lines);
  manager.enqueue(dir_.path());
  // This file does not exist, and it still enters the queue by its address. The failure is met at
  // loading.
  manager.enqueueAddress((dir_.path() / "gone.png").string());
  lines.clear();
  std::vector<double> progress;
  manager.loadQueue([&](double ratio) { progress.push_back(ratio); });
  runUntilLoaded(progress);
  ASSERT_EQ(progress.back(), 1.0);
  ASSERT_EQ(lines.size(), 3u);
  // Searching from position 0 can match at the start alone, so this compares the prefix and leaves
  // the rest of the message open. It belongs to gone.png, which was enqueued last and is therefore
  // tried first; good and broken follow.
  EXPECT_EQ(lines[0].rfind("[AssetManager] IO error: ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "[AssetManager] Adding texture 'good'");
  EXPECT_EQ(lines[2], "[AssetManager] Unsupported asset type: png ('broken')");
  EXPECT_EQ(manager.getTexture("broken"), nullptr);
  EXPECT_NE(manager.getTexture("good"), nullptr);
}

TEST_F(AssetManagerTest, UnknownDescriptorsAreReported) {
  writeText(dir_.path() / "odd.xml", "<plist/>");
  std::vector<std::string> lines;
  AssetManager manager(1);
  manager.setLogSink([&lines](std::string_view line) { lines.emplace_back(line); });
  // An xml file is accepted by its extension. What it holds is judged at loading by its root
  // element, and that name, plist, appears in the message.
  manager.enqueue(dir_.path() / "odd.xml");
  std::vector<double> progress;
  manager.loadQueue([&](double ratio) { progress.push_back(ratio); });
  runUntilLoaded(progress);
  EXPECT_EQ(progress.back(), 1.0);
  EXPECT_EQ(lines, std::vector<std::string>{"[AssetManager] XML contents not recognized: plist"});
}

TEST_F(AssetManagerTest, WaitsASecondWhileThereIsNoGraphicsContext) {
  writePicture(dir_.path() / "one.png", 2, 2);
  AssetManager manager(1);
  bool ready = false;
  // The flag is captured by reference, so changing it later in the test changes what the manager
  // is told.
  manager.setGraphicsReady([&ready] { return ready; });
  manager.enqueue(dir_.path() / "one.png");
  std::vector<double> progress;
  manager.loadQueue([&](double ratio) { progress.push_back(ratio); });
  // 0.9 s is short of the one second wait, and not even the starting 0 is reported. The 0.2 s
  // below bring the total to 1.1 s, past the next check, which then finds the flag set.
  juggler_.advanceTime(0.9);
  EXPECT_TRUE(progress.empty());
  ready = true;
  juggler_.advanceTime(0.2);
  EXPECT_EQ(progress, std::vector<double>{0.0});
  runUntilLoaded(progress);
  EXPECT_EQ(progress.back(), 1.0);
}

TEST_F(AssetManagerTest, MutedOrNotSoundsAreNeverHeardOnTheDesktop) {
  AssetManager manager(1);
  manager.addSound("beep", std::make_shared<AssetManager::Sound>());
  EXPECT_NE(manager.getSound("beep"), nullptr);
  EXPECT_EQ(manager.getSoundNames("b"), std::vector<std::string>{"beep"});
  manager.setMute(true);
  // The sound is registered, as the lookup above proves, so false does not mean an unknown name
  // here.
  EXPECT_FALSE(manager.playSound("beep"));
  // purge drops the registered sounds, so the lookup by name gives null afterwards.
  manager.purge();
  EXPECT_EQ(manager.getSound("beep"), nullptr);
}

}  // namespace
