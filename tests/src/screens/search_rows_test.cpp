// The search screen's rows as drawn (stop, station, service and landmark rows, distances)
// and what taps and holds on them open. Pictures of each kind of list are written to
// BUILD/screenshots/ for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "STYLES.h"
#include "core/Location.h"
#include "core/Maps.h"
#include "net/API.h"
#include "screens/BusStopScreen.h"
#include "screens/MRTScreen.h"
#include "screens/SearchBusRouteScreen.h"
#include "tests/src/screens/search_app.h"
#include "tests/support/record_rows.h"

namespace search_test {
namespace {

// The first row holding a record of this kind; -1 for none.
template <typename Record>
int indexOf(const std::vector<Row>& rows) {
  const auto found = std::find_if(rows.begin(), rows.end(),
                                  [](const Row& r) { return std::holds_alternative<Record>(r); });
  // With -1 for a missing kind, ASSERT_GE(index, 0) stops the test before the value is used as a
  // subscript.
  return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

bool contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The cached record of stop `code` as its row; null when it is not cached.
json stopRow(const std::string& code) {
  const auto& stops = API::instance().BUS_STOP_INFO;
  const auto found = stops.find(code);
  // A null json lets a caller tell a stop that is not cached from a cached one with is_object()
  // before it reads any field.
  return found == stops.end() ? json() : found->second.toRow();
}

// The middle of row `index` while the list is at its top.
platform::display::Point rowPoint(int index) {
  // The header takes 48, a row is 88 high and 160 is half of the 320 stage width. Row 2 gives 48 +
  // 176 + 44 = 268. Once the list has moved, tests start from scrollY() instead of 48.
  return {160, 48 + 88.0 * index + 44};
}

class SearchRows : public testing::Test {
protected:
  // Lets the stop records and the services of every listed stop arrive.
  void waitForRecords() {
    // A failed wait leaves only this helper, not the test that called it. The failure is recorded
    // and the test body goes on.
    ASSERT_TRUE(app_.runUntil([&] {
      for (const Row& row : app_.rows()) {
        const records::Stop* stop = stopOf(row);
        // Rows of other kinds give no stop and are skipped, so this also works on a mixed postal
        // code list. A stop counts as arrived only when both its services and its own record are
        // there. With no rows the wait ends at once, so callers that need rows check for them
        // separately.
        if (stop && (!API::GetBusRoutesAtBusStop(stop->BS_CODE) ||
                     !API::instance().BUS_STOP_INFO.contains(stop->BS_CODE)))
          return false;
      }
      return true;
    }));
    app_.settleAll(0.3);
  }
  SearchApp app_;
};

TEST_F(SearchRows, StopRowsShowTheirRecordEachServiceOnceAndTheDistanceFromTheDevice) {
  app_.searchFor("0805");  // 08057 and 08058, by Dhoby Ghaut where the device is
  ASSERT_EQ(app_.rows().size(), 2u);
  waitForRecords();
  // Without a finite device position the expected distance below would mean nothing.
  ASSERT_TRUE(std::isfinite(Location::Latitude()));
  for (int i = 0; i < 2; ++i) {
    const std::string code = stopOf(app_.rows()[static_cast<std::size_t>(i)])->BS_CODE;
    const json stop = stopRow(code);
    const std::vector<std::string> texts = app_.rowTexts(i);
    EXPECT_TRUE(contains(texts, code)) << code;
    EXPECT_TRUE(contains(texts, stop["BS_NAME"].get<std::string>())) << code;
    EXPECT_TRUE(contains(texts, stop["BS_ROAD"].get<std::string>())) << code;
    // Adding 0.5 and truncating rounds to the nearest whole metre, so 120.4 becomes 120 and 120.5
    // becomes 121. The text is then built with the screen's own distanceText, which keeps its
    // wording out of this test.
    const double metres = std::trunc(haversineMetres(Location::Latitude(), Location::Longitude(),
                                                     stop["LATITUDE"], stop["LONGITUDE"]) +
                                     0.5);
    EXPECT_TRUE(contains(texts, NearByListScreen::distanceText(metres)))
        << code << ": " << testing::PrintToString(texts) << " " << metres;
    // Each service number once, however many directions call here.
    std::set<std::string> numbers;
    // waitForRecords has already seen this answer arrive, so an empty optional here means that the
    // wait failed.
    const std::optional<API::StopServices> services = API::GetBusRoutesAtBusStop(code);
    ASSERT_TRUE(services.has_value());
    // A service that calls in two directions has two records with one SVC_NUM. The set folds them
    // into one number.
    for (const records::StopService& service : *services) numbers.insert(service.SVC_NUM);
    ASSERT_FALSE(numbers.empty());
    for (const std::string& number : numbers) {
      // The bound is at most one: a repeated number fails, while a number that the row does not
      // show passes.
      EXPECT_LE(std::count(texts.begin(), texts.end(), number), 1) << code << " " << number;
    }
  }
}

// A postal code lists stations together with stops, so the first station is looked up and not
// assumed to be row 0.
TEST_F(SearchRows, StationRowsShowOneCodeBoxPerLineAndTheDistanceFromThePostalCode) {
  app_.searchFor("238839");
  const int index = indexOf<records::Station>(app_.rows());
  ASSERT_GE(index, 0);
  ASSERT_LT(index, 4);
  const records::Station& station = *stationOf(app_.rows()[static_cast<std::size_t>(index)]);
  const std::vector<std::string> texts = app_.rowTexts(index);
  EXPECT_TRUE(contains(texts, station.STN_NAME.value()));
  // The box check applies only when this interchange is the first station found. Its one STN_CODE
  // must then appear as three separate texts, NS24, NE6 and CC1. For another station just the name
  // and the distance are checked.
  if (station.STN_CODE == "NS24/NE6/CC1") {
    for (const char* code : {"NS24", "NE6", "CC1"}) EXPECT_TRUE(contains(texts, code)) << code;
  }
  // The expected distance comes from the station's record in the list, not from the device
  // position as in the stop test.
  EXPECT_TRUE(contains(texts, NearByListScreen::distanceText(station.DISTANCE.value())));
}

TEST_F(SearchRows, ServiceRowsShowWhereTheyGoAndWhereTheyCameFrom) {
  app_.searchFor("7");
  ASSERT_FALSE(app_.rows().empty());
  app_.settleAll(0.5);
  const records::StopService& first = *serviceOf(app_.rows().front());
  const json end = stopRow(first.SVC_BS_CODE_END.value());
  const json start = stopRow(first.SVC_BS_CODE_ST.value());
  // A service record holds only the codes of its two end stops, and their names come from the stop
  // cache. Both must be found before the fields are read, since a null json has none.
  ASSERT_TRUE(end.is_object() && start.is_object());
  const std::vector<std::string> texts = app_.rowTexts(0);
  EXPECT_TRUE(contains(texts, "7"));
  EXPECT_TRUE(contains(texts, end["BS_NAME"].get<std::string>()));
  // The last stop gives its name and, after "Towards", its road. The first stop gives only its
  // name, after "From".
  EXPECT_TRUE(contains(texts, "Towards " + end["BS_ROAD"].get<std::string>()));
  EXPECT_TRUE(contains(texts, "From " + start["BS_NAME"].get<std::string>()));
}

TEST_F(SearchRows, TapsOpenTheStationTheStopOrTheRoute) {
  app_.searchFor("238839");
  const int station = indexOf<records::Station>(app_.rows());
  ASSERT_GE(station, 0);
  // The code is copied before the tap, so the comparison below does not depend on the list once
  // another screen is active.
  const std::string stationCode =
      stationOf(app_.rows()[static_cast<std::size_t>(station)])->STN_CODE;
  app_.tap(rowPoint(station));
  Screen* rail = app_.app().getScreen(MRTScreen::screenClass());
  ASSERT_EQ(app_.activeScreen(), rail);
  // x() is read straight after the tap, with no step between. The rail screen already stands at 0,
  // while the stop and route screens below must still be on their way in.
  EXPECT_EQ(rail->x(), 0) << "no transition";
  EXPECT_EQ(testing_support::dataRow(rail->params), json({{"STN_CODE", stationCode}}));
  EXPECT_EQ(*rail->params.history(), SearchScreen::screenClass());

  // Back on the list, which now stands lower: the stop is tapped where it shows.
  app_.app().setScreen(SearchScreen::screenClass(), 0);
  app_.frame();
  const int stop = indexOf<records::Stop>(app_.rows());
  ASSERT_GE(stop, 0);
  ASSERT_LT(stop, 3);
  const std::string stopCode = stopOf(app_.rows()[static_cast<std::size_t>(stop)])->BS_CODE;
  // The row's middle is measured from where the list stands now. With the list at 94, row 1 is
  // tapped at 94 + 88 + 44 = 226.
  app_.tap({160, app_.search()->scrollY() + 88.0 * stop + 44});
  Screen* busStop = app_.app().getScreen(BusStopScreen::screenClass());
  ASSERT_EQ(app_.activeScreen(), busStop);
  EXPECT_GT(busStop->x(), 0) << "slides in from the right";
  EXPECT_EQ(testing_support::dataRow(busStop->params), json({{"BS_CODE", stopCode}}));
  EXPECT_EQ(*busStop->params.history(), SearchScreen::screenClass());

  // Time for the slide to end before the search screen is set again.
  app_.step(0.4);
  app_.app().setScreen(SearchScreen::screenClass(), 0);
  app_.frame();
  EXPECT_TRUE(app_.back()) << "the panel again";
  // The postal code must be gone before the next search, or the 7 would be typed after its digits.
  EXPECT_TRUE(app_.back()) << "the postal code cleared";
  app_.searchFor("7");
  ASSERT_GT(app_.rows().size(), 1u);
  const records::StopService service = *serviceOf(app_.rows()[1]);
  app_.tap({160, app_.search()->scrollY() + 88 + 44});
  Screen* route = app_.app().getScreen(SearchBusRouteScreen::screenClass());
  ASSERT_EQ(app_.activeScreen(), route);
  EXPECT_GT(route->x(), 0) << "slides in from the right";
  // The route screen receives a whole service record, where the other two receive a single code.
  // The pointer is checked before it is read.
  ASSERT_NE(route->params.data<records::StopService>(), nullptr);
  EXPECT_EQ(*route->params.data<records::StopService>(), service);
  EXPECT_EQ(*route->params.history(), SearchScreen::screenClass());
}

TEST_F(SearchRows, AHoldOnAStopShowsItsMapAndOnAnythingElseNothing) {
  app_.searchFor("238839");
  waitForRecords();
  const int station = indexOf<records::Station>(app_.rows());
  ASSERT_GE(station, 0);
  ASSERT_LT(station, 4);
  // The station comes first because its hold ends as a tap and leaves the screen. The stop is then
  // held on the list as it stands after the return.
  app_.hold(rowPoint(station));
  EXPECT_FALSE(Maps::isOpen()) << "a station has no map";
  // The finger lifted on the station is a tap: back from the rail screen, the list is lower.
  app_.app().setScreen(SearchScreen::screenClass(), 0);
  app_.frame();

  const int stop = indexOf<records::Stop>(app_.rows());
  ASSERT_GE(stop, 0);
  ASSERT_LT(stop, 3);
  app_.hold({160, app_.search()->scrollY() + 88.0 * stop + 44});
  ASSERT_TRUE(Maps::isOpen());
  // A row's top lies at scrollY() + 88 * index, so this value puts the held row at 0. For row 2
  // the list stands at -176.
  EXPECT_EQ(app_.search()->scrollY(), -88.0 * stop) << "the held row stands at the top";
  EXPECT_TRUE(app_.back());
  EXPECT_FALSE(Maps::isOpen());
  app_.step(0.5);
  // The list takes touches again.
  app_.tap(rowPoint(0));
  EXPECT_NE(app_.activeScreen(), app_.search());
}

TEST_F(SearchRows, PicturesOfEachList) {
  const std::filesystem::path folder = testing_support::buildDir() / "screenshots";
  std::filesystem::create_directories(folder);
  // A failed write ends only this lambda, so the later pictures are still attempted.
  const auto shoot = [&](const std::string& name) {
    const auto file = folder / ("search_" + name + ".png");
    ASSERT_TRUE(app_.writeScreenshot(file));
    std::cout << "wrote " << file << "\n";
  };
  app_.type("1234");
  shoot("keypad");
  // Four backspaces for the four digits of 1234, so that the next search starts from nothing
  // typed.
  app_.typeKey(platform::display::key_code::kBackspace);
  app_.typeKey(platform::display::key_code::kBackspace);
  app_.typeKey(platform::display::key_code::kBackspace);
  app_.typeKey(platform::display::key_code::kBackspace);
  app_.searchFor("7");
  app_.settleAll(0.5);
  shoot("services");
  app_.back();
  app_.searchFor("238839");
  waitForRecords();
  shoot("postal_code");
  app_.back();
  app_.tapKey("*");
  app_.settleAll(0.5);
  shoot("landmarks");

  auto picture = app_.screenshot();
  ASSERT_TRUE(picture.has_value());
  // Takes stage coordinates for a stage 320 wide. Both axes use the width's scale, so in a picture
  // 640 wide (300, 128) reads pixel (600, 256). The shift drops the lowest eight bits of the
  // pixel, leaving a value that compares with the style's colour.
  const auto at = [&](double x, double y) {
    return picture->pixel(static_cast<int>(x * picture->width / 320),
                          static_cast<int>(y * picture->width / 320)) >>
           8;
  };
  // The point lies 80 down the first row, 8 above its lower edge at 136, and near the right side.
  EXPECT_EQ(at(300, 48 + 80), STYLES::ITEM_BACKGROUND_COLOR_ALT) << std::hex << at(300, 48 + 80);
}

}  // namespace
}  // namespace search_test
