// A toast as the rider sees it: drawn by the real renderer, headless.
#include <gtest/gtest.h>

#include "platform/display/font_registry.h"
#include "platform/display/juggler.h"
#include "platform/display/stage.h"
#include "platform/ext/toast_overlay.h"
#include "platform/render/headless_renderer.h"
#include "platform/runtime/runtime.h"
#include "tests/support/display_fixtures.h"

namespace {

// Pixels are packed with red in the top byte, so 0x336699FF gives 0x33, or 51.
int red(const platform::Bitmap& frame, int x, int y) {
  return static_cast<int>(frame.pixel(x, y) >> 24);
}

TEST(ToastRender, ADarkBandNearTheBottomForTwoSeconds) {
  std::string error;
  auto renderer = platform::render::createHeadlessRenderer(320, 480, &error);
  ASSERT_TRUE(renderer) << error;
  platform::display::FontRegistry fonts;
  fonts.registerFont("font", testing_support::loadTestFont());
  platform::display::Stage stage(320, 480);
  // On a white stage a red value of 255 means that nothing was drawn over that pixel.
  stage.setColor(0xFFFFFF);
  platform::display::Juggler juggler;
  platform::Services services;
  services.fonts = &fonts;
  // Declared after services and fonts, so it is destroyed before either of them.
  platform::RuntimeScope scope(services);

  platform::ext::ToastOverlay toasts(2.0);
  toasts.show("Bookmark added", &stage, &juggler);
  stage.draw(*renderer);
  auto shown = renderer->readPixels();
  ASSERT_TRUE(shown.has_value());
  // The band spans the stage less 24 points each side, 72 to 108 points from the bottom.
  EXPECT_LT(red(*shown, 30, 480 - 80), 100) << "inside the band, left of the text";
  EXPECT_EQ(red(*shown, 10, 480 - 80), 255) << "beside the band";
  EXPECT_EQ(red(*shown, 160, 100), 255) << "the app above is untouched";
  bool textDrawn = false;
  // Row 390 is 90 points from the bottom, the middle of the band. The band itself stays below 100,
  // so a value above 200 can only come from a glyph.
  for (int x = 40; x < 280 && !textDrawn; ++x) textDrawn = red(*shown, x, 480 - 90) > 200;
  EXPECT_TRUE(textDrawn) << "white glyphs on the band";

  // Just past the two seconds given to the overlay. The juggler supplies the time, so the test
  // needs no real waiting.
  juggler.advanceTime(2.01);
  stage.draw(*renderer);
  auto hidden = renderer->readPixels();
  ASSERT_TRUE(hidden.has_value());
  EXPECT_EQ(red(*hidden, 30, 480 - 80), 255);
}

}  // namespace
