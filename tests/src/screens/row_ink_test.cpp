// Texts keep to their lines, read off the pictures the headless renderer draws at 480 x 800
// (scale 1.5) and 1440 x 2560 (scale 4): a row's name leaves no ink on its road line, the
// header's texts leave none below the header, and two two-digit minute counts keep a gap
// between them. The pictures are written to BUILD/screenshots/ for a person to look at.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "Application.h"
#include "STYLES.h"
#include "net/API.h"
#include "tests/src/screens/bus_stop_app.h"
#include "tests/src/screens/nearby_app.h"
#include "tests/support/paths.h"

namespace {

using nlohmann::json;

struct Size {
  int width, height;
};

std::string sizeName(const Size& size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::filesystem::path shotFile(const std::string& name) {
  const std::filesystem::path folder = testing_support::buildDir() / "screenshots";
  std::filesystem::create_directories(folder);
  return folder / (name + ".png");
}

// The brightest channel found in a rectangle of stage points (pixels whose centre lies in it).
int brightestIn(const platform::Bitmap& picture, double x, double y, double width, double height) {
  const double scale = static_cast<double>(picture.width) / Application::STAGE_WIDTH;
  const int left = std::max(0, static_cast<int>(std::ceil(x * scale - 0.5)));
  const int top = std::max(0, static_cast<int>(std::ceil(y * scale - 0.5)));
  const int right = std::min(picture.width, static_cast<int>(std::ceil((x + width) * scale - 0.5)));
  const int bottom =
      std::min(picture.height, static_cast<int>(std::ceil((y + height) * scale - 0.5)));
  int brightest = 0;
  for (int py = top; py < bottom; ++py) {
    for (int px = left; px < right; ++px) {
      const std::uint32_t rgba = picture.pixel(px, py);
      brightest =
          std::max({brightest, static_cast<int>(rgba >> 24), static_cast<int>((rgba >> 16) & 0xFF),
                    static_cast<int>((rgba >> 8) & 0xFF)});
    }
  }
  return brightest;
}

// Ink brighter than the road's own colour (0x909090) is another text's.
constexpr int kRoadInk = 0x90;
// Anything brighter than the row backgrounds and the header line is ink.
constexpr int kGround = 0x2C;

class RowInk : public testing::TestWithParam<Size> {};

TEST_P(RowInk, NearbyNamesKeepOffTheirRoadsAndTheHeaderKeepsItsTexts) {
  nearby_test::NearbySetup setup;
  setup.width = GetParam().width;
  setup.height = GetParam().height;
  nearby_test::NearbyApp app(setup);
  ASSERT_TRUE(app.waitForList());
  ASSERT_TRUE(app.runUntil([&] {
    for (const nearby_test::Row& row : app.nearby()->rows()) {
      const records::Stop* stop = nearby_test::stopOf(row);
      if (stop && !API::GetBusRoutesAtBusStop(stop->BS_CODE)) return false;
    }
    return !app.subtitle().empty();
  }));
  app.step(0.5);
  ASSERT_TRUE(app.writeScreenshot(shotFile("nearby_ink_" + sizeName(GetParam()))));
  auto picture = app.screenshot();
  ASSERT_TRUE(picture.has_value());

  const double width = Application::STAGE_WIDTH;
  const double scrollY = app.nearby()->scrollY();
  int stopRows = 0;
  const auto& rows = app.nearby()->rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double t = scrollY + 88.0 * static_cast<double>(i);
    if (t + 88 > Application::STAGE_HEIGHT - STYLES::FOOTER_HEIGHT) break;
    const records::Stop* stop = nearby_test::stopOf(rows[i]);
    if (!stop) continue;
    ++stopRows;
    // From the road line's top to the service boxes, under the name and road texts.
    EXPECT_LE(brightestIn(*picture, 2, t + 40, width - 68, 24), kRoadInk)
        << "the name of row " << i << " (" << stop->BS_NAME.value_or("") << ") inks its road line";
  }
  EXPECT_GT(stopRows, 2) << "stop rows in view";
  // Just under the header, over the first row's top, before its code's ink begins.
  EXPECT_LE(brightestIn(*picture, 36, 48, width - 66, 1.5), kGround)
      << "the header's texts reach below the header";
}

TEST_P(RowInk, BusStopNamesKeepOffTheirRoadsAndMinutesKeepApart) {
  bus_stop_test::BusStopApp app(testing_support::AppDriverOptions{}.startMs, GetParam().width,
                                GetParam().height);
  app.reply(bus_stop_test::kStop,
            json::array({
                bus_stop_test::service("2", bus_stop_test::bus(app.in(34 * 60 + 40)),
                                       bus_stop_test::bus(app.in(35 * 60 + 40))),
                bus_stop_test::service("12", bus_stop_test::bus(app.in(5 * 60)),
                                       bus_stop_test::bus(app.in(48 * 60))),
            }));
  BusStopScreen& screen = app.openAndLoad();
  ASSERT_TRUE(app.runUntil([&] {
    for (const std::string& service : bus_stop_test::kStopServices) {
      if (!app.rowOf(service)) return false;
    }
    return true;
  }));
  app.step(0.5);
  (void)screen;
  ASSERT_TRUE(app.writeScreenshot(shotFile("bus_stop_ink_" + sizeName(GetParam()))));
  auto picture = app.screenshot();
  ASSERT_TRUE(picture.has_value());

  const double width = Application::STAGE_WIDTH;
  for (const std::string& service : bus_stop_test::kStopServices) {
    const auto row = app.rowOf(service);
    ASSERT_TRUE(row.has_value()) << service;
    // The road line under the destination's name, left of the minute slots.
    EXPECT_LE(brightestIn(*picture, 64, row->bottom() - 26, width - 128, 20), kRoadInk)
        << "the destination of service " << service << " inks its road line";
  }
  // "34" and "35": between the two slots' numbers a column of the boxes' own colour.
  const auto row = app.rowOf("2");
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(app.slotB(*row), std::vector<std::string>{"34"});
  EXPECT_EQ(app.slotA(*row), std::vector<std::string>{"35"});
  EXPECT_LT(brightestIn(*picture, width - 31, row->y + 1, 2, 44), 0xC0)
      << "the minutes of the two slots touch";
  // Under the header's subtitle, over the first row's top.
  EXPECT_LE(brightestIn(*picture, 64, 48, width - 124, 1.5), kGround)
      << "the header's texts reach below the header";
}

INSTANTIATE_TEST_SUITE_P(Sizes, RowInk, testing::Values(Size{480, 800}, Size{1440, 2560}),
                         [](const auto& info) { return sizeName(info.param); });

}  // namespace
