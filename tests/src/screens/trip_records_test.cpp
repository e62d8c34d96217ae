// The trip screen's records and texts: what an option and a leg keep, and how minutes,
// fares, transfers, distances and a leg's details read.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "screens/TripRecords.h"

namespace trip_records_test {
namespace {

using nlohmann::json;

// One row of the table: the text a function of trip_records returned and the text expected. The
// call is made while the table is built, so the test body only compares two strings.
struct TextCase {
  std::string shown;
  std::string expected;
  // GoogleTest finds this by argument-dependent lookup and prints the expected text as the
  // parameter's value; without it a failure would show the raw bytes of the struct.
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << '"' << c.expected << '"'; }
};

class TripTexts : public testing::TestWithParam<TextCase> {};

TEST_P(TripTexts, ReadAsTheRiderSeesThem) {
  EXPECT_EQ(GetParam().shown, GetParam().expected);
}

// Ordered comparisons with NaN are false, so a wait that is no number needs a case of its own: it
// must read as now, not as a figure.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Minutes round to the nearest, halves up: 3.5 reads as 4. 1250 m is 1.25 km, exactly between two
// tenths, and reads as the lower, 1.2 km. In a leg's details a wait of 0 is left out, one stop is
// singular, and a walk gives metres in place of stops.
INSTANTIATE_TEST_SUITE_P(
    Cases, TripTexts,
    testing::Values(
        // Under half a minute is now; a negative wait (the bus already left) too.
        TextCase{trip_records::leaveText(0.4), "Leave now"},
        TextCase{trip_records::leaveText(-3), "Leave now"},
        TextCase{trip_records::leaveText(3.5), "Leave in 4 min"},
        TextCase{trip_records::leaveText(kNaN), "Leave now"},
        TextCase{trip_records::minutesText(41.6), "42 min"},
        TextCase{trip_records::fareText(json(178)), "S$1.78"},
        TextCase{trip_records::fareText(json(5)), "S$0.05"},
        TextCase{trip_records::fareText(json(200)), "S$2.00"},
        // No fare, or one that is no whole number of cents, shows nothing.
        TextCase{trip_records::fareText(json(nullptr)), ""},
        TextCase{trip_records::fareText(json(1.5)), ""},
        TextCase{trip_records::fareText(json(-1)), ""},
        TextCase{trip_records::transferText(0), "No transfer"},
        TextCase{trip_records::transferText(1), "1 transfer"},
        TextCase{trip_records::transferText(3), "3 transfers"},
        TextCase{trip_records::metresText(320.4), "320 m"},
        TextCase{trip_records::metresText(999.4), "999 m"},
        TextCase{trip_records::metresText(1250), "1.2 km"},
        TextCase{trip_records::legDetailText(
                     {{"MODE", "BUS"}, {"STOPS", 5}, {"MINUTES", 12}, {"WAIT", 4}}),
                 "5 stops, 12 min, wait 4 min"},
        TextCase{trip_records::legDetailText(
                     {{"MODE", "RAIL"}, {"STOPS", 1}, {"MINUTES", 2}, {"WAIT", 0}}),
                 "1 stop, 2 min"},
        TextCase{trip_records::legDetailText({{"MODE", "WALK"}, {"METRES", 320}, {"MINUTES", 5}}),
                 "Walk 320 m, 5 min"}));

// The inputs lie on both sides of a half to pin the rounding: 24.5 becomes 25 and 7.5 becomes 8,
// while 1.49 becomes 1 and 11.49 becomes 11. The walk's mode is left unset, so its record also
// shows that a leg is a walk by default.
TEST(TripRecords, AnOptionKeepsWholeMinutesItsFareOrNullAndEveryLegInOrder) {
  TripOption option;
  TripLeg walk;
  walk.km = 0.3204;
  walk.minutes = 5.2;
  walk.toCode = "08057";
  TripLeg bus;
  bus.mode = TripMode::BUS;
  bus.service = "14e";
  bus.direction = 2;
  bus.fromCode = "08057";
  bus.toCode = "09048";
  bus.stops = 4;
  bus.waitMinutes = 7.5;
  bus.minutes = 11.49;
  option.legs = {walk, bus};
  option.totalMinutes = 24.5;
  option.leaveInMinutes = 1.49;
  option.transfers = 0;

  const json record = trip_records::optionRecord(option);
  EXPECT_EQ(record["MINUTES"], 25);
  EXPECT_EQ(record["LEAVE_IN"], 1);
  EXPECT_TRUE(record["FARE"].is_null());
  // Stops the test on a wrong count, since indexing a const array past its end is undefined.
  ASSERT_EQ(record["LEGS"].size(), 2u);
  // The whole object is compared, so a missing or an extra key fails too; 0.3204 km is kept as 320
  // whole metres. The outer parentheses keep the macro from splitting its arguments at the commas
  // inside the braces.
  EXPECT_EQ(record["LEGS"][0], (json{{"MODE", "WALK"},
                                     {"SERVICE", ""},
                                     {"DIRECTION", 0},
                                     {"FROM", ""},
                                     {"TO", "08057"},
                                     {"FROM_NAME", ""},
                                     {"TO_NAME", ""},
                                     {"STOPS", 0},
                                     {"MINUTES", 5},
                                     {"WAIT", 0},
                                     {"METRES", 320}}));
  EXPECT_EQ(record["LEGS"][1]["MODE"], "BUS");
  EXPECT_EQ(record["LEGS"][1]["SERVICE"], "14e");
  EXPECT_EQ(record["LEGS"][1]["DIRECTION"], 2);
  EXPECT_EQ(record["LEGS"][1]["WAIT"], 8);
  EXPECT_EQ(record["LEGS"][1]["MINUTES"], 11);

  // A fare of 0 is a known fare and stays 0; null is kept for an option whose fare was never set.
  option.fareCents = 0;
  EXPECT_EQ(trip_records::optionRecord(option)["FARE"], 0);
}

TEST(TripRecords, APlaceNeedsAFinitePositionOnTheEarth) {
  const json good = {{"LATITUDE", 1.3}, {"LONGITUDE", 103.8}, {"CODE", "608549"}, {"NAME", "Jem"}};
  const std::optional<TripPlace> place = trip_records::placeOf(good);
  ASSERT_TRUE(place.has_value());
  EXPECT_EQ(place->code, "608549");
  EXPECT_EQ(place->name, "Jem");
  // Turned back into a record, the place gives the same four keys and values, so nothing is lost
  // or added on the way.
  EXPECT_EQ(trip_records::placeRecord(*place), good);
  // In turn: no object at all, a missing coordinate, a latitude given as a string, which is not
  // parsed, and values just past the limits of 90 and 180 degrees.
  for (const json& bad :
       {json(nullptr), json::array(), json{{"CODE", "NS24"}}, json{{"LATITUDE", 1.3}},
        json{{"LATITUDE", "1.3"}, {"LONGITUDE", 103.8}}, json{{"LATITUDE", 91}, {"LONGITUDE", 0}},
        json{{"LATITUDE", 0}, {"LONGITUDE", -181}}}) {
    EXPECT_FALSE(trip_records::placeOf(bad).has_value()) << bad.dump();
  }
}

}  // namespace
}  // namespace trip_records_test
