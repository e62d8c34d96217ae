// The searches: by service number, by stop code, around a postal code (the rider's table,
// else the geocoder of velombar-sim), the landmark lists, hostile input, and what a search
// that is answered after the rider left may still do.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/juggler.h"
#include "screens/BusStopScreen.h"
#include "screens/SearchBusRouteScreen.h"
#include "tests/src/screens/search_app.h"
#include "tests/support/record_rows.h"

namespace search_test {
namespace {

// Services and stops the shipped data lacks: numbers with letters before them, a stop code
// longer than five characters, an "N" code, and stops without a position.
const std::vector<std::string> kFixture = {
    "INSERT INTO BUS_SERVICES (SI_SVC_NUM, SI_SVC_DIR, SI_BS_CODE_ST, SI_BS_CODE_END, SI_OP, "
    "SI_SVC_CAT) VALUES ('NR7', 1, '01059', '08057', 'SMRT', 'NIGHT'), "
    "('CT17', 1, '01059', '08057', 'SBST', 'TRUNK'), ('NR10', 2, '01059', '08057', 'SMRT', "
    "'NIGHT')",
    "INSERT INTO BUS_STOPS VALUES ('010100', 'Fixture Rd', 'Long Code', 1.4100, 103.7000), "
    "('N0101', 'Fixture Rd', 'N Code', 1.4101, 103.7001), "
    "('01016', 'Fixture Rd', 'Nowhere', 0, 0), ('01017', 'Fixture Rd', 'Half Placed', 1.3, NULL)",
    // Around 000001: two stations near, three in the box's corners, about 1020 m away; around
    // 000002 only four such far ones.
    "INSERT INTO POSTCODES VALUES ('000001', 1.4100, 103.7000), ('000002', 1.4500, 103.6500)",
    "INSERT INTO MRT_STATIONS (STN_CODE, STN_NAME, LATITUDE, LONGITUDE) VALUES "
    "('FX1', 'Near One', 1.4120, 103.7000), ('FX2', 'Near Two', 1.4100, 103.7040), "
    "('FX3', 'Far Three', 1.4165, 103.7065), ('FX4', 'Far Four', 1.4035, 103.7065), "
    "('FX5', 'Far Five', 1.4165, 103.6935), "
    "('FY1', 'Far A', 1.4565, 103.6565), ('FY2', 'Far B', 1.4435, 103.6565), "
    "('FY3', 'Far C', 1.4565, 103.6435), ('FY4', 'Far D', 1.4435, 103.6435)",
};

// Ties in distance may come in any order: compare by distance, then key.
std::vector<std::pair<long long, std::string>> byDistance(const std::vector<Listed>& rows) {
  // Pairs sort by distance and then by key, so two lists with the same rows become equal whatever
  // order their ties had. Duplicates are kept, so a row listed twice still shows up as a
  // difference.
  std::vector<std::pair<long long, std::string>> out;
  for (const Listed& row : rows) out.emplace_back(row.distance, row.key);
  std::sort(out.begin(), out.end());
  return out;
}

// Every test gets a new fixture object, so the app starts again and the database copy is
// overwritten before kFixture runs on it. Postal codes that one test stores in the table are
// therefore gone in the next.
class SearchQueries : public testing::Test {
protected:
  SearchQueries() : app_(SearchSetup().withFixture(kFixture)) {}
  // Dereferences without a check, so it needs a search screen to exist. SearchApp's constructor
  // has already switched to it by the time a test body runs.
  SearchScreen& screen() { return *app_.search(); }
  SearchApp app_;
};

// ---------------------------------------------------------------------------------------
// By service number

// The leading digits of a text as a number, 0 without any.
long long leadingNumber(std::string_view text) {
  // Stops at the first non-digit: "190A" gives 190, while "NR7" gives 0 because it starts with a
  // letter. "00" gives 0 too, which is why typing it matches the lettered services.
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The services typed digits find, worked out here from every service of the rider's copy:
// the number itself (with letters after it), or ending in it right after a non-digit.
std::vector<std::pair<long long, int>> expectedServices(SearchApp& app, const std::string& typed,
                                                        std::multiset<std::string>& numbers) {
  // The value and the length of the typed text are both needed: "07" has the value 7 but the
  // length 2, and the length decides how many trailing characters are compared below.
  const long long n = leadingNumber(typed);
  const std::size_t k = typed.size();
  std::vector<std::pair<long long, int>> order;
  for (const json& row : app.query("SELECT SI_SVC_NUM, SI_SVC_DIR FROM BUS_SERVICES")) {
    const std::string number = row["SI_SVC_NUM"];
    const bool itself = leadingNumber(number) == n;
    // For "7" and "NR7", the last character gives 7 and the last two, "R7", give 0, so it matches.
    // For "7" and "CT17" the last two give 17, so it does not. The size test comes first because
    // size() - k - 1 would wrap round for a number no longer than the typed text.
    const bool endsIn = number.size() > k &&
                        leadingNumber(std::string_view(number).substr(number.size() - k)) == n &&
                        leadingNumber(std::string_view(number).substr(number.size() - k - 1)) == 0;
    if (!itself && !endsIn) continue;
    // The direction is part of the entry because a service has one row per direction, and a
    // multiset keeps repeats, so a row listed twice by the screen would fail the comparison.
    numbers.insert(number + "/" + std::to_string(row["SI_SVC_DIR"].get<int>()));
    order.emplace_back(leadingNumber(number), row["SI_SVC_DIR"].get<int>());
  }
  // Higher leading numbers go first, which puts 7 before NR7, whose leading number is 0. Entries
  // that tie here are identical pairs, so the unstable sort cannot make the comparison depend on
  // chance.
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  return order;
}

// Compares the result in two ways: the multiset shows that the right services are listed, and the
// pairs show their order while leaving services with equal leading number and direction free to
// swap places.
TEST_F(SearchQueries, ServiceNumbersListTheNumberFirstThenThoseEndingInItAfterLetters) {
  // "07" has the value 7 but two characters, so it finds service 7 and not NR7, whose last two
  // characters "R7" have no leading number.
  for (const std::string typed : {"7", "07", "10", "17", "00", "190"}) {
    app_.searchFor(typed);
    std::multiset<std::string> expected;
    const auto order = expectedServices(app_, typed, expected);
    ASSERT_FALSE(order.empty()) << typed;
    std::multiset<std::string> found;
    std::vector<std::pair<long long, int>> foundOrder;
    for (const Row& row : app_.rows()) {
      const records::StopService& service = *serviceOf(row);
      const std::string number = service.SVC_NUM;
      found.insert(number + "/" + std::to_string(service.SVC_DIR.value()));
      foundOrder.emplace_back(leadingNumber(number), service.SVC_DIR.value());
    }
    EXPECT_EQ(found, expected) << typed;
    EXPECT_EQ(foundOrder, order) << typed;
    // A single row opens its route screen at once, so the list's own header can be checked just
    // when there are more.
    if (app_.rows().size() > 1) {
      EXPECT_EQ(screen().title(), "Bus Routes") << typed;
      EXPECT_EQ(screen().headerIcon(), "ICON_BEARING") << typed;
      EXPECT_EQ(screen().typedDigits(), "") << "a search that finds something clears the digits";
      EXPECT_TRUE(app_.searchActive()) << typed;
    }
    // After a single result the route screen is the active one. Going to the search screen first
    // makes the Back below act on the list in both cases.
    app_.app().setScreen(SearchScreen::screenClass(), 0);
    app_.back();  // the panel again
  }
  // The fixture's lettered services are where they belong.
  app_.searchFor("7");
  // The lettered services have the leading number 0 and so sort behind the plain number, which is
  // why the last row is the one to look at.
  EXPECT_EQ(serviceOf(app_.rows().back())->SVC_NUM, "NR7");
  app_.back();
  app_.searchFor("17");
  EXPECT_EQ(serviceOf(app_.rows().back())->SVC_NUM, "CT17");
}

TEST_F(SearchQueries, ServiceRowsCarryWhatTheRouteScreenIsOpenedWith) {
  app_.searchFor("7");
  ASSERT_FALSE(app_.rows().empty());
  ASSERT_TRUE(serviceOf(app_.rows().front()));
  const records::StopService& first = *serviceOf(app_.rows().front());
  EXPECT_FALSE(first.SVC_NUM.empty());
  EXPECT_TRUE(first.SVC_DIR);
  EXPECT_TRUE(first.SVC_BS_CODE_END);
  EXPECT_TRUE(first.SVC_BS_CODE_ST);
  EXPECT_TRUE(first.SVC_OP);
  EXPECT_TRUE(first.SVC_CAT);
  // Read from the shipped file, not from the rider's copy. That works for the first row, a plain
  // service 7, but NR7 exists in the copy alone and would give no row here.
  const std::vector<json> expected = readDatabase(
      "SELECT SI_BS_CODE_ST, SI_BS_CODE_END, SI_OP FROM BUS_SERVICES WHERE SI_SVC_NUM = ?1 AND "
      "SI_SVC_DIR = ?2",
      {first.SVC_NUM, first.SVC_DIR.value()});
  ASSERT_EQ(expected.size(), 1u);
  EXPECT_EQ(first.SVC_BS_CODE_ST.value(), expected[0]["SI_BS_CODE_ST"].get<std::string>());
  EXPECT_EQ(first.SVC_BS_CODE_END.value(), expected[0]["SI_BS_CODE_END"].get<std::string>());
  EXPECT_EQ(first.SVC_OP.value(), expected[0]["SI_OP"].get<std::string>());
}

TEST_F(SearchQueries, NothingFoundShowsThePanelWithNoMatch) {
  // One zero finds nothing although two zeros list the lettered services. "0000" has the length of
  // a stop code prefix, like "0101" further down, and ends at the same hint.
  for (const char* typed : {"0", "999", "0000"}) {
    app_.searchFor(typed);
    EXPECT_TRUE(app_.rows().empty()) << typed;
    EXPECT_NE(app_.find(SearchScreen::kPanelName), nullptr) << typed;
    EXPECT_EQ(screen().hint(), SearchScreen::NO_MATCH_TEXT) << typed;
    EXPECT_EQ(screen().headerIcon(), "ICON_TARGET") << typed;
    EXPECT_EQ(screen().typedDigits(), typed) << "a failed search keeps the digits";
    // Clears the digits that the failed search left standing; otherwise the next text would be
    // typed on behind them. One Back is enough because the panel is already showing.
    app_.back();
  }
}

TEST_F(SearchQueries, ADoubleZeroFindsTheServicesWithoutALeadingNumber) {
  app_.searchFor("00");
  // A set folds the two directions of a service into one entry, so a count of 1 means that the
  // service is listed at all.
  std::set<std::string> numbers;
  for (const Row& row : app_.rows()) numbers.insert(serviceOf(row)->SVC_NUM);
  for (const char* lettered : {"NR7", "CT17", "NR10"}) EXPECT_EQ(numbers.count(lettered), 1u);
  EXPECT_EQ(numbers.count("7"), 0u);
}

TEST_F(SearchQueries, AServiceWithOneDirectionOpensItsRouteAtOnceAndStaysListed) {
  // Service 11 gives one row, so the list is skipped: the route screen is active by the time
  // searchFor returns. Its DATA equals the row found, and its HISTORY names the search screen,
  // which is where Back leads further down.
  app_.searchFor("11");
  ASSERT_EQ(app_.rows().size(), 1u);
  Screen* route = app_.app().getScreen(SearchBusRouteScreen::screenClass());
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(app_.activeScreen(), route);
  ASSERT_TRUE(route->params.DATA);
  ASSERT_NE(route->params.data<records::StopService>(), nullptr);
  EXPECT_EQ(*route->params.data<records::StopService>(), *serviceOf(app_.rows().front()));
  EXPECT_EQ(testing_support::dataRow(route->params)["SVC_NUM"], "11");
  ASSERT_NE(route->params.history(), nullptr);
  EXPECT_EQ(*route->params.history(), SearchScreen::screenClass());

  app_.step(0.4);
  app_.back();
  app_.step(0.4);
  EXPECT_TRUE(app_.searchActive());
  EXPECT_EQ(column(app_.rows(), &records::StopService::SVC_NUM), std::vector<std::string>{"11"});
}

// ---------------------------------------------------------------------------------------
// By stop code

TEST_F(SearchQueries, AStopPrefixListsThePlacedStopsByNumericCodeThenTheNCode) {
  app_.searchFor("0101");
  std::vector<std::string> expected;
  // The shipped file lacks the fixture's stops, so the two expected codes are added by hand
  // afterwards. As integers, 01019 would be 1019 and 010100 is 10100, which places the longer code
  // behind the five-digit ones.
  for (const json& row : readDatabase("SELECT BS_CODE FROM BUS_STOPS WHERE BS_CODE LIKE '0101%' "
                                      "ORDER BY CAST(BS_CODE AS INTEGER)")) {
    expected.push_back(row["BS_CODE"]);
  }
  ASSERT_FALSE(expected.empty());
  // The longer code is the larger number; the stops without a position are left out.
  expected.push_back("010100");
  // SQLite casts "N0101" to 0, so plain numeric order would put it first, yet the screen lists it
  // last. It is found although the typed text has no N.
  expected.push_back("N0101");
  EXPECT_EQ(column(app_.rows(), &records::Stop::BS_CODE), expected);
  EXPECT_EQ(screen().title(), "Bus Stops");
  EXPECT_EQ(screen().headerIcon(), "ICON_STOP");
  EXPECT_EQ(screen().typedDigits(), "");
  EXPECT_TRUE(app_.searchActive());
}

TEST_F(SearchQueries, AFullStopCodeOpensTheBusStopScreenAtOnce) {
  app_.searchFor("08057");
  ASSERT_EQ(column(app_.rows(), &records::Stop::BS_CODE), std::vector<std::string>{"08057"});
  Screen* stop = app_.app().getScreen(BusStopScreen::screenClass());
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(app_.activeScreen(), stop);
  // Comparing the whole row shows that the stop screen is handed the code and no other field of
  // the stop that was found.
  EXPECT_EQ(testing_support::dataRow(stop->params), json({{"BS_CODE", "08057"}}));
  EXPECT_EQ(*stop->params.history(), SearchScreen::screenClass());
}

TEST_F(SearchQueries, AStopWithoutAPositionIsNotFound) {
  // The two stops lack a position in different ways: 01016 has zero for both coordinates, 01017
  // has a latitude but a NULL longitude. Either is enough to leave a stop out, even when its full
  // code is typed.
  for (const char* code : {"01016", "01017"}) {
    app_.searchFor(code);
    EXPECT_TRUE(app_.rows().empty()) << code;
    EXPECT_EQ(screen().hint(), SearchScreen::NO_MATCH_TEXT) << code;
    app_.back();
  }
}

// ---------------------------------------------------------------------------------------
// Around a postal code

TEST_F(SearchQueries, APostalCodeInTheTableListsTheStationsAndStopsAroundIt) {
  // Five stations near (three kept), four with one beyond 1000 m, one station and stops only
  // in the wider box, by Dhoby Ghaut.
  for (const char* code : {"018936", "271008", "439012", "238839"}) {
    const auto at = postcodePosition(code);
    ASSERT_TRUE(at.has_value()) << code;
    app_.searchFor(code);
    // The expectation comes from the shipped file while the app reads the copy with the fixture's
    // rows. The codes used here must therefore lie away from the fixture's stations and stops, or
    // the app would list rows that the expectation lacks.
    const std::vector<Listed> expected = expectedAround(at->first, at->second);
    ASSERT_FALSE(expected.empty()) << code;
    EXPECT_EQ(byDistance(listed(app_.rows())), byDistance(expected)) << code;
    // Nearest first, stations and stops together.
    for (std::size_t i = 1; i < app_.rows().size(); ++i) {
      // byDistance sorts both sides and so hides the order on screen; this loop is what checks it.
      EXPECT_LE(distanceOf(app_.rows()[i - 1]), distanceOf(app_.rows()[i])) << code << " row " << i;
    }
    EXPECT_EQ(screen().title(), "Search By Postal Code");
    EXPECT_EQ(screen().subtitle(), std::string("Singapore ") + code);
    EXPECT_EQ(screen().searchAddress(), std::optional<std::string>(code));
    EXPECT_EQ(app_.find(SearchScreen::kPanelName), nullptr);
    // A postal code search keeps its digits, unlike a service search with results. The first Back
    // leaves the list and the second empties the digits, so that the next code starts from
    // nothing.
    EXPECT_TRUE(app_.back()) << "the panel";
    EXPECT_TRUE(app_.back()) << "the digits cleared";
  }
  EXPECT_EQ(app_.geocoderSearches(), 0u) << "all of them were in the table";
}

TEST_F(SearchQueries, StationsFartherThan1000mGoWhileOneRemains) {
  // The FX and FY stations exist in the rider's copy alone, so the expected rows must be read from
  // there instead of the shipped file.
  const Reader rider = [this](const std::string& text) { return app_.query(text); };
  app_.searchFor("000001");
  EXPECT_EQ(byDistance(listed(app_.rows())), byDistance(expectedAround(1.41, 103.70, rider)));
  std::set<std::string> stations;
  for (const Row& row : app_.rows())
    if (stationOf(row)) stations.insert(stationOf(row)->STN_CODE);
  // All five FX stations lie in the box, which is more than three, so the 1000 m limit applies.
  // FX1 is about 220 m away and FX2 about 445 m; the other three, 0.0065° off on both axes, are
  // about 1020 m away and drop out.
  EXPECT_EQ(stations, (std::set<std::string>{"FX1", "FX2"}));
  EXPECT_TRUE(app_.back());
  EXPECT_TRUE(app_.back());

  // All of them far: one stays, the first of the answer.
  app_.searchFor("000002");
  ASSERT_EQ(app_.rows().size(), 1u) << "no stop anywhere near";
  ASSERT_TRUE(stationOf(app_.rows()[0]));
  // The four stations are about equally far away and the one kept is the first that the database
  // returns, so the test checks the shared prefix and does not rely on a particular row.
  EXPECT_EQ(stationOf(app_.rows()[0])->STN_CODE.substr(0, 2), "FY");
  EXPECT_GT(distanceOf(app_.rows()[0]), 1000);
}

TEST_F(SearchQueries, TheWiderBoxIsNeededWhereNoStopIsNear) {
  const auto at = postcodePosition("439012");
  ASSERT_TRUE(at.has_value());
  // Checks the premise before the search: with no stop in the narrow box, a stop listed below can
  // have come from the wider one alone. If the data changes, the test stops here instead of
  // passing for the wrong reason.
  const std::vector<json> nearStops = readDatabase(
      "SELECT BS_CODE FROM BUS_STOPS WHERE LATITUDE BETWEEN ?1 AND ?2 AND LONGITUDE BETWEEN ?3 "
      "AND ?4",
      {at->first - 0.003549, at->first + 0.003549, at->second - 0.003549, at->second + 0.003549});
  ASSERT_TRUE(nearStops.empty()) << "the fixture place has no stop in the first box";
  app_.searchFor("439012");
  EXPECT_GT(std::count_if(app_.rows().begin(), app_.rows().end(),
                          [](const Row& r) { return stopOf(r) != nullptr; }),
            0);
}

TEST_F(SearchQueries, NothingAroundTheCodeSaysSo) {
  app_.searchFor("118228");
  EXPECT_TRUE(app_.rows().empty());
  // This hint differs from the one for a number without a match and from the one for an invalid
  // postal code: here the search ends with neither a station nor a stop to list.
  EXPECT_EQ(screen().hint(), SearchScreen::NO_BUS_STOP_TEXT);
  EXPECT_NE(app_.find(SearchScreen::kPanelName), nullptr);
}

TEST_F(SearchQueries, ACodeOnlyTheGeocoderKnowsIsRememberedAndFoundLocallyNextTime) {
  const char* code = "018956";
  ASSERT_FALSE(postcodePosition(code).has_value()) << "not in the shipped table";
  // Held back, so that the spinner is seen while the geocoder is asked on any machine.
  app_.control("POST", "/__sim/geocode", R"({"mode": "delay", "delayMs": 500, "count": 1})");
  // Typed and entered without searchFor, because its settling could carry the app past the answer
  // before the spinner is looked at.
  app_.type(code);
  app_.typeKey(platform::display::key_code::kEnter);
  app_.settle();
  EXPECT_NE(app_.find(SearchScreen::kBusyName), nullptr) << "the spinner while it is asked";
  ASSERT_TRUE(app_.awaitReplies());
  app_.settleAll(2);
  EXPECT_EQ(app_.find(SearchScreen::kBusyName), nullptr);
  EXPECT_EQ(app_.geocoderSearches(), 1u);
  ASSERT_FALSE(app_.rows().empty());
  EXPECT_EQ(screen().headerIcon(), "ICON_STOP");
  // The shipped file has no position for this code, so the one the app stored is read back and
  // used for the expectation. The listed rows and the remembered position must then agree.
  const std::vector<json> stored =
      app_.query("SELECT LATITUDE, LONGITUDE FROM POSTCODES WHERE POSTCODE = ?1", {code});
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(byDistance(listed(app_.rows())),
            byDistance(expectedAround(stored[0]["LATITUDE"], stored[0]["LONGITUDE"])));
  // A copy, since rows() returns a reference to the screen's own list and the second search
  // replaces its contents.
  const std::vector<Row> first = app_.rows();

  EXPECT_TRUE(app_.back()) << "the panel";
  EXPECT_TRUE(app_.back()) << "the digits cleared";
  app_.searchFor(code);
  EXPECT_EQ(app_.geocoderSearches(), 1u) << "the second time comes from the table";
  EXPECT_EQ(byDistance(listed(app_.rows())), byDistance(listed(first)));
}

TEST_F(SearchQueries, AnUnknownCodeIsInvalidAndNotAskedAgain) {
  app_.searchFor("999999");
  app_.settleAll(1);
  EXPECT_EQ(screen().hint(), SearchScreen::INVALID_POSTAL_CODE_TEXT);
  EXPECT_NE(app_.find(SearchScreen::kPanelName), nullptr);
  EXPECT_EQ(app_.geocoderSearches(), 1u);
  // One backspace for each of the six digits that the failed search left in place; without them
  // the code would be typed on behind the old one.
  app_.type(std::string(6, '\b'));
  app_.searchFor("999999");
  EXPECT_EQ(screen().hint(), SearchScreen::INVALID_POSTAL_CODE_TEXT);
  // The count stays at 1, so the second refusal came without a request. The table has no row for
  // the code either, as the next check shows, so the refusal does not rest on POSTCODES.
  EXPECT_EQ(app_.geocoderSearches(), 1u);
  EXPECT_TRUE(app_.query("SELECT * FROM POSTCODES WHERE POSTCODE = '999999'").empty());
}

TEST_F(SearchQueries, WithTheGeocoderUnreachableTheRiderIsAskedIfOfflineAndItIsAskedAgain) {
  // Stopped before the search, so the request gets no answer at all, unlike 999999, which the
  // geocoder answers without a place.
  app_.simulator().server().stop();
  app_.searchFor("018956");
  app_.settleAll(2);
  EXPECT_EQ(screen().hint(), SearchScreen::OFFLINE_TEXT);
  EXPECT_EQ(screen().headerIcon(), "ICON_TARGET");
  EXPECT_EQ(app_.find(SearchScreen::kBusyName), nullptr);
  // A failed connection says nothing about the code itself. Listing it here as invalid would turn
  // a passing network fault into a lasting refusal.
  EXPECT_TRUE(SearchScreen::invalid_postal_codes.empty()) << "not remembered";
  EXPECT_NE(app_.find(SearchScreen::kPanelName), nullptr);
}

TEST_F(SearchQueries, AGeocoderAnswerAfterTheRiderLeftOnlyFillsTheTable) {
  app_.control("POST", "/__sim/geocode", R"({"mode": "delay", "delayMs": 600})");
  app_.searchFor("018956");
  ASSERT_NE(app_.find(SearchScreen::kBusyName), nullptr);
  app_.app().setScreen(NearByListScreen::screenClass(), 0);
  app_.frame();
  SearchScreen* search = app_.search();
  // The search screen is no longer active, so the spinner is looked up with findAny, which also
  // reaches objects that are not visible. A tween still in the juggler would keep animating a
  // screen nobody sees.
  EXPECT_FALSE(app_.juggler().containsTweens(app_.findAny(SearchScreen::kBusyName)))
      << "the spinner stopped";
  EXPECT_FALSE(app_.juggler().containsTweens(search));
  EXPECT_FALSE(app_.juggler().containsTweens(app_.findAny(SearchScreen::kPanelName)));
  // The answer comes.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The late answer changes nothing on screen, so the table is what the loop watches. The deadline
  // ends the wait if no row is ever stored, and the size check below then fails.
  while (app_.query("SELECT * FROM POSTCODES WHERE POSTCODE = '018956'").empty() &&
         std::chrono::steady_clock::now() < deadline) {
    // The sleep gives the simulator real time to answer, and settleAll then runs frames in which
    // the app can take the answer up.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    app_.settleAll(0.1);
  }
  EXPECT_EQ(app_.query("SELECT * FROM POSTCODES WHERE POSTCODE = '018956'").size(), 1u);
  EXPECT_TRUE(search->rows().empty()) << "the screen that was left is not filled";
  EXPECT_EQ(app_.activeScreen(), app_.app().getScreen(NearByListScreen::screenClass()));
  EXPECT_FALSE(app_.juggler().containsTweens(search));
}

TEST_F(SearchQueries, AStatementAnsweredAfterTheRiderLeftDoesNotOpenAnything) {
  // Service 11 has one direction and would open its route at once, so a result that was still
  // acted on would show as a change of the active screen. searchFor is avoided because it would
  // let the database answer before the rider leaves.
  app_.type("11");
  app_.typeKey(platform::display::key_code::kEnter);
  // Left before the database answers.
  app_.app().setScreen(NearByListScreen::screenClass(), 0);
  app_.settleAll(0.5);
  EXPECT_EQ(app_.activeScreen(), app_.app().getScreen(NearByListScreen::screenClass()));
  EXPECT_TRUE(app_.search()->rows().empty());
}

// ---------------------------------------------------------------------------------------
// Landmarks

TEST_F(SearchQueries, LandmarksLeadFromCategoriesToPlacesToTheStopsAroundOne) {
  app_.tapKey("*");
  app_.settleAll(0.5);
  EXPECT_EQ(screen().title(), "Search By Landmark");
  std::vector<std::string> categories;
  for (const json& row : readDatabase("SELECT DISTINCT CAT FROM LANDMARKS ORDER BY CAT"))
    categories.push_back(row["CAT"]);
  // column puts "?" for a row of another kind, so this also shows that the list holds categories
  // and nothing else.
  EXPECT_EQ(column(app_.rows(), &SearchScreen::LandmarkCategory::CAT), categories);
  EXPECT_TRUE(screen().showingLandmarks());
  EXPECT_EQ(app_.find(SearchScreen::kPanelName), nullptr);

  // The row is found by its text because its place in the list depends on the categories in the
  // data. It has to be in view for the tap to reach it.
  const auto mall = app_.textBounds("Mall");
  ASSERT_TRUE(mall.has_value());
  app_.tap({mall->x + mall->width / 2, mall->y + mall->height / 2});
  app_.settleAll(0.5);
  std::vector<std::string> places;
  // NOCASE makes the expected order ignore upper and lower case; SQLite's default order would put
  // capitals before small letters.
  for (const json& row :
       readDatabase("SELECT PLACE FROM LANDMARKS WHERE CAT = 'Mall' ORDER BY PLACE COLLATE NOCASE"))
    places.push_back(row["PLACE"]);
  EXPECT_EQ(column(app_.rows(), &records::Landmark::PLACE), places);
  ASSERT_FALSE(places.empty());
  ASSERT_TRUE(std::get_if<records::Landmark>(&app_.rows().front()));
  EXPECT_TRUE(std::get<records::Landmark>(app_.rows().front()).POSTCODE);

  // The name and the postal code are copied before the tap, which empties the rows they come from.
  const std::string place = places.front();
  const std::string postcode = std::get<records::Landmark>(app_.rows().front()).POSTCODE.value();
  // The middle of the first row: the header is 48 high, a row is 88, and half a row is 44.
  app_.tap({160, 48 + 44});
  EXPECT_TRUE(app_.rows().empty()) << "emptied at once";
  app_.settleAll(2);
  EXPECT_EQ(screen().title(), "Search By Landmark");
  // A search by landmark shows the name of the place here, where a typed code would show
  // "Singapore" and the digits.
  EXPECT_EQ(screen().subtitle(), place);
  EXPECT_FALSE(screen().showingLandmarks());
  const auto at = postcodePosition(postcode);
  ASSERT_TRUE(at.has_value());
  EXPECT_EQ(byDistance(listed(app_.rows())), byDistance(expectedAround(at->first, at->second)));
}

// ---------------------------------------------------------------------------------------
// Hostile input

TEST_F(SearchQueries, TextThatCouldChangeAStatementOnlyEverMatchesItself) {
  // The quotes try to end a string literal, and % and _ are LIKE wildcards: taken as a pattern,
  // "0_0_" would match the start of codes such as 01012. The backslash tries an escape character
  // itself, and 5000 nines exceed what a 64-bit integer holds.
  const std::string hostile[] = {
      "0' OR '1'='1", "%", "0_0_", "1; DROP TABLE BUS_STOPS; --", "\\%", std::string(5000, '9')};
  for (const std::string& text : hostile) {
    // Called on the screen directly, since the keypad has no keys for such characters.
    screen().searchBusStops(text);
    app_.settleAll(0.3);
    EXPECT_TRUE(app_.rows().empty()) << text;
    EXPECT_EQ(screen().hint(), SearchScreen::NO_MATCH_TEXT) << text;
    screen().searchBusRoutes(text);
    app_.settleAll(0.3);
    EXPECT_TRUE(app_.rows().empty()) << text;
    EXPECT_EQ(screen().hint(), SearchScreen::NO_MATCH_TEXT) << text;
  }
  // What is not six digits is no postal code: it is neither looked up nor sent anywhere.
  for (const std::string text : {"' OR 1=1 --", "%", "01895_", "0189561"}) {
    screen().searchByPostalCode(text);
    app_.settleAll(0.3);
    EXPECT_EQ(screen().hint(), SearchScreen::INVALID_POSTAL_CODE_TEXT) << text;
    EXPECT_TRUE(app_.rows().empty()) << text;
  }
  EXPECT_EQ(app_.geocoderSearches(), 0u);
  // Everything is still there.
  EXPECT_EQ(app_.query("SELECT COUNT(*) AS N FROM BUS_STOPS")[0]["N"],
            readDatabase("SELECT COUNT(*) AS N FROM BUS_STOPS")[0]["N"].get<int>() + 4);
  EXPECT_EQ(app_.query("SELECT COUNT(*) AS N FROM POSTCODES")[0]["N"],
            readDatabase("SELECT COUNT(*) AS N FROM POSTCODES")[0]["N"].get<int>() + 2)
      << "the fixture's two, nothing more";
}

}  // namespace
}  // namespace search_test

namespace search_test {
namespace {

TEST(SearchBookmarks, ABookmarkedStopComesFirstAroundAPostalCodeNearerOrNot) {
  // The shipped data is enough here, so no fixture statements are given; the bookmark is added
  // before the app switches to the search screen.
  SearchApp app(SearchSetup().bookmarking({"08041"}));
  app.searchFor("238839");
  ASSERT_GT(app.rows().size(), 3u);
  ASSERT_TRUE(stopOf(app.rows()[0]));
  EXPECT_EQ(stopOf(app.rows()[0])->BS_CODE, "08041");
  // The others stay nearest first.
  for (std::size_t i = 2; i < app.rows().size(); ++i) {
    // Starts with rows 1 and 2, because the bookmarked stop in row 0 is exempt from the order by
    // distance.
    EXPECT_LE(distanceOf(app.rows()[i - 1]), distanceOf(app.rows()[i]));
  }
  // Without a nearer row behind it, the stop could have come first by distance alone and the test
  // would prove nothing about bookmarks.
  EXPECT_LT(distanceOf(app.rows()[1]), distanceOf(app.rows()[0]))
      << "a nearer row follows the bookmarked stop";
}

}  // namespace
}  // namespace search_test
