#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

#include "tests/tools/gen_assets/generated_assets.h"

namespace {

using namespace gen_assets_test;
namespace fs = std::filesystem;

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The asset loader reads every file of a scale's two folders and registers pictures and
// descriptors by base name; a stray or clashing file there would break start-up.
TEST(AssetFolders, HoldOnlyLoadableFilesWithDistinctPictureNames) {
  for (int scale : kScales) {
    std::map<std::string, std::string> pictures;  // base name -> file
    int descriptors = 0;
    for (const fs::path& folder : {fontFolder(scale), textureFolder(scale)}) {
      ASSERT_TRUE(fs::is_directory(folder)) << folder;
      for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string file = entry.path().filename().string();
        ASSERT_TRUE(entry.is_regular_file()) << file;
        EXPECT_NE(file.front(), '.') << "hidden file " << file;
        const std::string ext = lower(entry.path().extension().string());
        if (ext == ".xml" || ext == ".fnt") {
          ++descriptors;
        } else {
          ASSERT_EQ(ext, ".png") << file;
          const std::string name = baseName(file);
          EXPECT_TRUE(pictures.emplace(name, file).second)
              << file << " and " << pictures[name] << " share a name at " << scale << "x";
        }
      }
    }
    EXPECT_EQ(pictures.size(), 2u) << "a font page and an atlas image at " << scale << "x";
    EXPECT_EQ(descriptors, 2) << scale << "x";
  }
}

TEST(StartupPicture, IsAPortraitPictureOnTheStageColourOutsideTheAssetFolders) {
  const fs::path file = testing_support::installDir() / "assets" / "startup.png";
  auto picture = platform::loadImageFile(file.string());
  ASSERT_TRUE(picture) << file;
  EXPECT_EQ(picture->width, 640);
  EXPECT_EQ(picture->height, 960);
  // Corners show the stage colour, fully opaque, so the picture blends into the stage.
  for (auto [x, y] : {std::pair{0, 0},
                      {picture->width - 1, 0},
                      {0, picture->height - 1},
                      {picture->width - 1, picture->height - 1}}) {
    EXPECT_EQ(picture->pixel(x, y), 0x1A1A1AFFu) << x << "," << y;
  }
  // Something is drawn on it: light text and artwork in the middle band.
  int light = 0;
  for (int y = picture->height / 4; y < picture->height * 3 / 4; ++y) {
    for (int x = 0; x < picture->width; ++x) {
      const std::uint32_t p = picture->pixel(x, y);
      if (((p >> 24) & 0xFF) > 0xC0 && ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0) {
        ++light;
      }
    }
  }
  EXPECT_GT(light, 2000);
}

}  // namespace
