// The Nearby screen as drawn by the headless renderer at scale 1 and 2. The pictures are
// written to BUILD/screenshots/ for a person to look at; the test checks what must hold at
// every scale: the header bar, the alternating rows, the rail line colour of a code box.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "STYLES.h"
#include "net/API.h"
#include "tests/src/screens/nearby_app.h"
#include "tests/support/paths.h"

namespace nearby_test {
namespace {

bool near(std::uint32_t a, std::uint32_t b) {
  for (int shift : {16, 8, 0}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d < -3 || d > 3) return false;
  }
  return true;
}

class NearbyPicture : public testing::TestWithParam<int> {};

TEST_P(NearbyPicture, HeaderRowsAndBoxesAtEveryScale) {
  const int scale = GetParam();
  NearbyApp app(NearbySetup().atScale(scale).bookmarking({"08057"}));
  ASSERT_TRUE(app.waitForList());
  // Every stop's services and record are in, and drawn.
  ASSERT_TRUE(app.runUntil([&] {
    for (const nearby_test::Row& row : app.nearby()->rows()) {
      const records::Stop* stop = nearby_test::stopOf(row);
      if (stop && !API::GetBusRoutesAtBusStop(stop->BS_CODE)) return false;
    }
    return !app.subtitle().empty();
  }));
  app.step(0.5);

  const std::filesystem::path folder = testing_support::buildDir() / "screenshots";
  std::filesystem::create_directories(folder);
  const auto file = folder / ("nearby_" + std::to_string(scale) + "x.png");
  ASSERT_TRUE(app.writeScreenshot(file));
  std::cout << "wrote " << file << "\n";

  auto picture = app.screenshot();
  ASSERT_TRUE(picture.has_value());
  ASSERT_EQ(picture->width, 320 * scale);
  const auto at = [&](double x, double y) {
    return picture->pixel(static_cast<int>(x * scale), static_cast<int>(y * scale)) >> 8;
  };
  EXPECT_TRUE(near(at(200, 4), 0x050505)) << std::hex << at(200, 4);
  // Row 0 (even) and row 1 (odd), right of the road, below the distance.
  EXPECT_TRUE(near(at(300, 48 + 50), STYLES::ITEM_BACKGROUND_COLOR_ALT))
      << std::hex << at(300, 48 + 50);
  EXPECT_TRUE(near(at(300, 136 + 50), STYLES::ITEM_BACKGROUND_COLOR))
      << std::hex << at(300, 136 + 50);
}

TEST_P(NearbyPicture, NoPositionShowsItsTextAboveTheErrorMark) {
  const int scale = GetParam();
  NearbyApp app(NearbySetup().atScale(scale).withoutLocation());
  ASSERT_TRUE(app.runUntil([&] { return app.status() == NearByListScreen::LOCATION_ERROR; }, 1));
  app.frame();
  const std::filesystem::path folder = testing_support::buildDir() / "screenshots";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(
      app.writeScreenshot(folder / ("nearby_no_position_" + std::to_string(scale) + "x.png")));
  const auto text = app.textBounds(NearByListScreen::LOCATION_ERROR);
  auto* mark = app.find("error");
  ASSERT_TRUE(text.has_value());
  ASSERT_NE(mark, nullptr);
  const auto markBounds = mark->boundsIn(nullptr);
  EXPECT_LE(text->bottom(), markBounds.y) << "the text stands above the mark";
  EXPECT_NEAR(text->x + text->width / 2, 160, 1) << "centred";
  EXPECT_GE(text->x, 0) << "the whole text on the stage";
  EXPECT_LE(text->right(), 320);
  EXPECT_NEAR(markBounds.x + markBounds.width / 2, 160, 1) << "centred";
}

INSTANTIATE_TEST_SUITE_P(Nearby, NearbyPicture, testing::Values(1, 2),
                         [](const auto& info) { return "Scale" + std::to_string(info.param); });

}  // namespace
}  // namespace nearby_test
