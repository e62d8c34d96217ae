// The list screen's header on the real Nearby list, at a portrait window at 1.5x and at 4x
// and at a landscape one: a pull-down that starts with the header hidden brings it back, and
// a screen coming back with Back shows its top row whole under it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Application.h"
#include "platform/display/display_object_container.h"
#include "screens/MRTScreen.h"
#include "tests/src/screens/nearby_app.h"
#include "tests/support/window_sizes.h"

namespace nearby_test {
namespace {

using testing_support::kWindows;
using testing_support::WindowCase;

class AppScreenHeader : public testing::TestWithParam<WindowCase> {
protected:
  static NearbySetup sized() {
    NearbySetup setup;
    setup.width = GetParam().width;
    setup.height = GetParam().height;
    return setup;
  }
  // The header's top edge, read from the gear it holds.
  // The active screen's: a wide window shows another screen, with its own gear, beside it.
  double headerY() {
    Screen* active = app_.activeScreen();
    const platform::display::DisplayObject* gear = active ? gearIn(*active) : nullptr;
    return gear ? gear->boundsIn(nullptr).y : -1000;
  }
  static const platform::display::DisplayObject* gearIn(
      const platform::display::DisplayObject& object) {
    if (object.name() == "settings") return &object;
    const auto* container = dynamic_cast<const platform::display::DisplayObjectContainer*>(&object);
    if (!container) return nullptr;
    for (const auto& child : container->children()) {
      if (const auto* found = gearIn(*child)) return found;
    }
    return nullptr;
  }
  // A short drag up on the active screen: the list moves on a little and the header hides.
  void hideHeader() {
    const double x = app_.activeScreen()->x() + 160;
    app_.drag({x, 150}, {x, 110}, 0.3);
    app_.step(0.7);
  }
  NearbyApp app_{sized()};
};

TEST_P(AppScreenHeader, APullDownStartedWhileTheHeaderIsHiddenBringsItBack) {
  ASSERT_TRUE(app_.waitForList());
  // The rail list: its pull-down only sorts the list the other way.
  app_.app().setScreen(MRTScreen::screenClass(), Screen::TRANSIT_SLIDE_FROM_RIGHT);
  auto* rail = dynamic_cast<MRTScreen*>(app_.app().getScreen(MRTScreen::screenClass()));
  ASSERT_TRUE(app_.runUntil([&] { return rail && !rail->rows().empty(); }));
  app_.step(0.5);
  hideHeader();
  ASSERT_EQ(headerY(), -48) << "the header hid";
  const std::vector<MRTScreen::Row> before = rail->rows();
  // Far and long enough to count as a pull-down, and the screen handles it; on its own pane
  // where a wide window has two.
  const double x = rail->x() + 160;
  app_.drag({x, 20}, {x, 170}, 0.8);
  app_.step(1.0);
  ASSERT_NE(rail->rows(), before) << "the pull-down was handled";
  EXPECT_EQ(headerY(), 0);
  EXPECT_EQ(rail->scrollY(), 48) << "the list settles under the header";
}

TEST_P(AppScreenHeader, BackShowsTheTopRowWholeUnderTheHeader) {
  ASSERT_TRUE(app_.waitForList());
  hideHeader();
  ASSERT_EQ(headerY(), -48) << "the header hid";
  const double before = app_.nearby()->scrollY();
  ASSERT_NE(std::fmod(48 - before, 88), 0) << "the drag left a row cut at the top";
  // A stop's arrivals, then Back.
  int stop = -1;
  const std::vector<NearByListScreen::Row>& rows = app_.nearby()->rows();
  for (std::size_t i = 0; i < rows.size() && stop < 0; ++i)
    if (std::holds_alternative<records::Stop>(rows[i])) stop = static_cast<int>(i);
  ASSERT_GE(stop, 0);
  app_.nearby()->onGestureTapItem(stop, 10, 10);
  app_.step(0.5);
  ASSERT_FALSE(app_.nearbyActive());
  ASSERT_TRUE(app_.back());
  app_.step(0.5);
  ASSERT_TRUE(app_.nearbyActive());
  EXPECT_EQ(headerY(), 0);
  const double after = app_.nearby()->scrollY();
  EXPECT_LE(after, 48);
  EXPECT_EQ(std::fmod(48 - after, 88), 0) << "row edge at the header's bottom, not under it";
  EXPECT_GE(after, before + 48) << "the rows moved down with the header";
  EXPECT_LT(after - (before + 48), 88) << "and by less than a row more";
}

INSTANTIATE_TEST_SUITE_P(Windows, AppScreenHeader, testing::ValuesIn(kWindows),
                         testing_support::WindowCaseName());

}  // namespace
}  // namespace nearby_test
