// A resize lays the bookmarks screen out afresh: its gear, title, list name and empty state
// follow the new width.

#include <gtest/gtest.h>

#include <string>

#include "Application.h"
#include "platform/display/text_field.h"
#include "platform/host/frame_loop.h"
#include "screens/BookmarksScreen.h"
#include "tests/src/screens/bookmarks_app.h"

namespace bookmarks_test {
namespace {

TEST(BookmarksResize, TheHeaderAndTheEmptyStateFollowTheNewWidth) {
  BookmarksApp app;
  app.openBookmarks();
  app.step(0.5);
  ASSERT_EQ(Application::STAGE_WIDTH, 320);

  // 720 x 960 pixels: a 360 x 480 stage.
  app.frameLoop().drawableResized(720, 960);
  app.step(0.5);
  ASSERT_EQ(Application::STAGE_WIDTH, 360);
  auto* gear = app.find("settings");
  ASSERT_NE(gear, nullptr);
  EXPECT_DOUBLE_EQ(gear->boundsIn(nullptr).right(), 360) << "the gear at the new right end";
  auto* title = app.findText("Bookmarks");
  ASSERT_NE(title, nullptr);
  EXPECT_DOUBLE_EQ(title->boxWidth(), 360 - 36 - 30);
  auto* empty = app.findText(std::string(BookmarksScreen::NO_SERVICES));
  ASSERT_NE(empty, nullptr);
  EXPECT_DOUBLE_EQ(empty->boxWidth(), 360 - 40);
  const auto bounds = app.textBounds(std::string(BookmarksScreen::NO_SERVICES));
  ASSERT_TRUE(bounds.has_value());
  EXPECT_NEAR(bounds->x + bounds->width / 2, 180, 1) << "centred on the new width";
}

}  // namespace
}  // namespace bookmarks_test
