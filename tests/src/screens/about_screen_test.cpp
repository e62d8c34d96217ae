// The About page, opened from the settings screen's "About" row: the dates of the data in
// use and every source with its licence, scrolling to its last entry, and the way back. The
// settings screen names the fares in use on the device's day.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/About.h"
#include "platform/device/calendar.h"
#include "platform/device/clock.h"
#include "platform/display/text_field.h"
#include "screens/AboutScreen.h"
#include "screens/NearByListScreen.h"
#include "screens/SettingsScreen.h"
#include "tests/src/screens/bookmarks_app.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"

namespace bookmarks_test {
namespace {

SettingsScreen& aboutOpenSettings(BookmarksApp& app) {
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

AboutScreen* aboutOpenPage(BookmarksApp& app) {
  aboutOpenSettings(app);
  auto* row = app.findText(SettingsScreen::ABOUT_TEXT);
  EXPECT_NE(row, nullptr);
  if (row) app.tap(*row);
  app.step(0.5);
  return dynamic_cast<AboutScreen*>(app.activeScreen());
}

std::string aboutAllText(const AboutScreen& screen) {
  std::string text;
  for (const auto& row : screen.rows()) {
    text += row.title + "\n" + row.text + "\n";
  }
  return text;
}

// Every source the data and the artwork come from, as the NOTICE file names it too.
const char* const kAboutSources[] = {
    "LTA DataMall",
    "data.gov.sg",
    "OneMap",
    "Public Transport Council",
    "Singapore Open Data Licence",
    "veager/VeDa-Public-Transit-Network",
    "veager/GeoDatabase-SG",
    "rizkinov/sg-mrt-fare",
    "Screed369/proofprice",
    "ycrao573/ar-tour-guide-fyp",
    "xkjyeah/singapore-postal-codes",
    "swaminaathakrishnan/Cool_Route_prototype",
    "hxchua/datadoubleconfirm",
    "bobintornado/geo-assignment-one",
    "NEA",
    "MOH",
    "SFA",
    "Liberation Sans Narrow",
    "Material Design icons",
};

TEST(AboutScreen, ListsTheDataDatesAndEverySource) {
  BookmarksApp app;
  AboutScreen* about = aboutOpenPage(app);
  ASSERT_NE(about, nullptr);
  EXPECT_NE(app.findText("About"), nullptr) << "the title";
  const std::string text = aboutAllText(*about);
  for (const char* date : {"snapshot of 19 Sep 2024", "28 Dec 2024", "27 Dec 2025", "26 Dec 2026",
                           "Fares as of mid-2015"}) {
    EXPECT_NE(text.find(date), std::string::npos) << date;
  }
  const std::string notice = testing_support::readText(testing_support::sourceDir() / "NOTICE");
  for (const char* source : kAboutSources) {
    EXPECT_NE(text.find(source), std::string::npos) << "About lacks " << source;
    EXPECT_NE(notice.find(source), std::string::npos) << "NOTICE lacks " << source;
  }
  // The first entries are drawn on the page.
  EXPECT_TRUE(app.textBounds("Bus stops, services and routes"));
}

TEST(AboutScreen, SaysWhichYearsOfPublicHolidaysAreKnown) {
  BookmarksApp app;
  AboutScreen* about = aboutOpenPage(app);
  ASSERT_NE(about, nullptr);
  app.settle();
  app.step(0.1);
  // The years of the data's holiday list; any other year runs on weekday rules.
  const std::string text = aboutAllText(*about);
  EXPECT_NE(text.find("Known for 2015-2016, 2023-2027; other years run on weekday rules"),
            std::string::npos)
      << text;
}

TEST(AboutScreen, ScrollsToItsLastEntryAndGoesBackToTheSettings) {
  BookmarksApp app;
  AboutScreen* about = aboutOpenPage(app);
  ASSERT_NE(about, nullptr);
  const std::string last = about->rows().back().title;
  EXPECT_FALSE(app.textBounds(last)) << "more entries than one screen holds";
  for (int i = 0; i < 4 && !app.textBounds(last); ++i) {
    app.fling({160, 400}, {160, 60});
    app.step(1.5);
  }
  const auto bounds = app.textBounds(last);
  ASSERT_TRUE(bounds) << "the last entry comes into view";
  EXPECT_LE(bounds->bottom(), Application::STAGE_HEIGHT + 0.5);

  EXPECT_TRUE(app.back());
  app.step(0.5);
  EXPECT_NE(dynamic_cast<SettingsScreen*>(app.activeScreen()), nullptr);
  // And from the settings, back to where they were opened from.
  EXPECT_TRUE(app.back());
  app.step(0.5);
  EXPECT_NE(dynamic_cast<NearByListScreen*>(app.activeScreen()), nullptr);
}

TEST(AboutScreen, TheHeaderGoesBackToTheSettings) {
  BookmarksApp app;
  ASSERT_NE(aboutOpenPage(app), nullptr);
  auto* header = app.find("about.back");
  ASSERT_NE(header, nullptr);
  app.tap(*header);
  app.step(0.5);
  EXPECT_NE(dynamic_cast<SettingsScreen*>(app.activeScreen()), nullptr);
}

TEST(AboutScreen, TheSettingsNameTheFaresInUseOnTheDay) {
  BookmarksApp app;
  aboutOpenSettings(app);
  EXPECT_TRUE(app.textBounds("Fares as of mid-2015"));
  // The next time the screen is shown, on a day of the 26 Dec 2026 revision.
  app.app().setScreen(NearByListScreen::screenClass(), Screen::TRANSIT_NONE);
  app.clock().setMs(platform::singaporeCalendarToMs({2027, 1, 1, 9, 0}));
  aboutOpenSettings(app);
  const auto fares = app.textBounds("Fares as of 26 Dec 2026");
  const auto about = app.textBounds(SettingsScreen::ABOUT_TEXT);
  ASSERT_TRUE(fares);
  ASSERT_TRUE(about);
  EXPECT_GE(fares->y, about->bottom()) << "under the About row";
}

TEST(AboutEntries, AnEntryWithoutRevisionsSaysSo) {
  const std::vector<AboutEntry> entries =
      aboutEntries({"2024-09-19", "2024-09-19", {}, "Fares as of mid-2015", ""});
  bool found = false;
  for (const AboutEntry& entry : entries) {
    if (entry.title == "Fare tables") {
      found = true;
      EXPECT_NE(entry.text.find("no later revision"), std::string::npos);
    }
    if (entry.title == "Rail network") {
      EXPECT_EQ(entry.text, "As it stood on 19 Sep 2024");
    }
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace bookmarks_test
