// A resize that crosses a scale step loads that step's asset folders and swaps them in: the
// header's pictures and the font come from the new folder, and every frame on the way still
// draws the gear.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Application.h"
#include "Root.h"
#include "Startup_Mobile.h"
#include "display/ImageButton.h"
#include "platform/display/bitmap_font.h"
#include "platform/display/image.h"
#include "platform/display/stage.h"
#include "platform/display/texture.h"
#include "platform/host/frame_loop.h"
#include "tests/src/screens/nearby_app.h"
#include "utils/AssetManager.h"

namespace nearby_test {
namespace {

struct ResizeCase {
  const char* name;
  int fromWidth, fromHeight;
  int toWidth, toHeight;
  int assetScale;  // of the window resized to
};
const ResizeCase kResizes[] = {
    {"Portrait480x800To1440x2560", 480, 800, 1440, 2560, 4},
    {"Portrait1440x2560To480x800", 1440, 2560, 480, 800, 1},
    {"Portrait480x800ToLandscape1280x720", 480, 800, 1280, 720, 2},
};

class StartupAssets : public testing::TestWithParam<ResizeCase> {};

// Whether the gear's middle is drawn lighter than the header bar (0x050505).
bool gearDrawn(NearbyApp& app) {
  auto* gear = dynamic_cast<ImageButton*>(app.find("settings"));
  if (!gear || !gear->image() || !gear->image()->texture()) return false;
  const auto bounds = gear->image()->boundsIn(nullptr);
  auto picture = app.screenshot();
  if (!picture) return false;
  const double scale = app.stage().contentScaleFactor();
  int lit = 0;
  for (double y = bounds.y; y < bounds.bottom(); y += 1) {
    for (double x = bounds.x; x < bounds.right(); x += 1) {
      const std::uint32_t pixel =
          picture->pixel(static_cast<int>(x * scale), static_cast<int>(y * scale));
      if (((pixel >> 16) & 0xFF) > 0x30) ++lit;
    }
  }
  return lit > 4;
}

TEST_P(StartupAssets, AResizeAcrossAScaleStepSwapsInThatStepsFolders) {
  const ResizeCase& c = GetParam();
  NearbySetup setup;
  setup.width = c.fromWidth;
  setup.height = c.fromHeight;
  NearbyApp app(setup);
  ASSERT_TRUE(app.waitForList());
  const int before = app.startup().loadedAssetScale();
  ASSERT_NE(before, c.assetScale);
  ASSERT_TRUE(gearDrawn(app));

  app.frameLoop().drawableResized(c.toWidth, c.toHeight);
  int frames = 0;
  while (app.startup().loadedAssetScale() != c.assetScale && frames < 120) {
    app.frame();
    ++frames;
    ASSERT_TRUE(gearDrawn(app)) << "frame " << frames << " after the resize lost the gear";
  }
  ASSERT_EQ(app.startup().loadedAssetScale(), c.assetScale) << "the folder never came in";
  app.step(0.1);
  EXPECT_TRUE(gearDrawn(app));

  // The registry, the header's pictures and the row font are the new step's.
  ASSERT_NE(Root::assets, nullptr);
  const auto gearTexture = Root::assets->getTexture("ICON_GEAR");
  ASSERT_NE(gearTexture, nullptr);
  EXPECT_DOUBLE_EQ(gearTexture->scale(), app.stage().contentScaleFactor());
  auto* gear = dynamic_cast<ImageButton*>(app.find("settings"));
  ASSERT_NE(gear, nullptr);
  ASSERT_NE(gear->image(), nullptr);
  EXPECT_EQ(gear->image()->texture(), gearTexture) << "the shown gear is the new picture";
  ASSERT_NE(Application::font, nullptr);
  const platform::display::BitmapChar* glyph = Application::font->glyph(U'A');
  ASSERT_NE(glyph, nullptr);
  ASSERT_NE(glyph->texture, nullptr);
  EXPECT_DOUBLE_EQ(glyph->texture->scale(), app.stage().contentScaleFactor());
}

INSTANTIATE_TEST_SUITE_P(Resizes, StartupAssets, testing::ValuesIn(kResizes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nearby_test
