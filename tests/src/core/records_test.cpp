/*
 * Reads rows into the record types with fromRow and writes them out again with toRow, over the
 * shipped database and over rows made by hand. The database part goes through readDatabase, which
 * runs one statement and hands its rows to expectEveryRowComesBack, where a row that comes back
 * different is a failure. The hand-made rows pin which member a column fills, which forms a
 * direction is read from, and what becomes of missing or mistyped values.
 */
#include "core/Records.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sql/sql_database.h"
#include "tests/support/paths.h"

namespace {

using nlohmann::json;

std::vector<json> readDatabase(const std::string& text) {
  auto opened = platform::SqlDatabase::open(testing_support::builtDatabase());
  auto* db = std::get_if<platform::SqlDatabase>(&opened);
  if (!db) {
    // The ASSERT_ macros return without a value and cannot be used in a function with a result, so
    // the failure is added and an empty list returned, on which the caller stops.
    ADD_FAILURE() << "cannot open " << testing_support::builtDatabase();
    return {};
  }
  auto outcome = db->execute(text, nullptr);
  auto* result = std::get_if<platform::SqlResult>(&outcome);
  if (!result) {
    ADD_FAILURE() << "statement failed: " << text;
    return {};
  }
  return result->rows;
}

template <typename Record>
void expectEveryRowComesBack(const std::string& text) {
  const std::vector<json> rows = readDatabase(text);
  // Without rows the loop would check nothing and pass. The return leaves only this function, so
  // the test goes on with its next statement.
  ASSERT_FALSE(rows.empty()) << text;
  std::size_t differing = 0;
  for (const json& row : rows) {
    // The count goes up only for a row that differs, and goes on past three: ten bad rows give
    // three dumps and a final count of ten.
    if (Record::fromRow(row).toRow() != row && differing++ < 3)
      ADD_FAILURE() << row.dump() << " came back as " << Record::fromRow(row).toRow().dump();
  }
  EXPECT_EQ(differing, 0u) << "of " << rows.size() << " rows of " << text;
}

// Every row the app's statements read from the shipped database is read into its record and
// written back as the same row, so screens that pass records show and store what they did.
TEST(Records, EveryRowOfTheShippedDatabaseComesBackWhole) {
  expectEveryRowComesBack<records::Stop>(
      "SELECT BS_CODE, BS_ROAD, BS_NAME, LATITUDE, LONGITUDE FROM BUS_STOPS");
  // The statement before reads no DISTANCE; the constant 12.5 fills it here, so that this optional
  // member makes the round trip as well.
  expectEveryRowComesBack<records::Stop>(
      "SELECT BS_CODE, BS_ROAD, BS_NAME, LATITUDE, LONGITUDE, 12.5 AS DISTANCE FROM BUS_STOPS "
      "LIMIT 50");
  expectEveryRowComesBack<records::Station>(
      "SELECT STN_CODE, STN_NAME, LATITUDE, LONGITUDE FROM MRT_STATIONS");
  expectEveryRowComesBack<records::StopService>(
      "SELECT SR_SVC_NUM AS SVC_NUM, SR_ROUT_SEQ AS SVC_SEQ, SR_SVC_DIR AS SVC_DIR, "
      "SI_OP AS SVC_OP, SR_BS_CODE AS BS_CODE, SI_BS_CODE_ST AS SVC_BS_CODE_ST, "
      "SI_BS_CODE_END AS SVC_BS_CODE_END, SI_SVC_CAT AS SVC_CAT "
      "FROM BUS_ROUTES JOIN BUS_SERVICES ON SR_SVC_NUM = SI_SVC_NUM AND SR_SVC_DIR = SI_SVC_DIR");
  expectEveryRowComesBack<records::StopService>(
      "SELECT SI_SVC_NUM AS SVC_NUM, SI_SVC_DIR AS SVC_DIR, SI_BS_CODE_END AS SVC_BS_CODE_END, "
      "SI_BS_CODE_ST AS SVC_BS_CODE_ST, SI_OP AS SVC_OP, SI_SVC_CAT AS SVC_CAT FROM BUS_SERVICES");
  expectEveryRowComesBack<records::RouteStop>(
      "SELECT SR_SVC_NUM, SR_SVC_DIR, SR_ROUT_SEQ, SR_BS_CODE, SR_DISTANCE, SI_OP AS SVC_OP "
      "FROM BUS_ROUTES JOIN BUS_SERVICES ON SI_SVC_NUM = SR_SVC_NUM AND SI_SVC_DIR = SR_SVC_DIR");
  expectEveryRowComesBack<records::Landmark>("SELECT CAT, PLACE, POSTCODE FROM LANDMARKS");
  expectEveryRowComesBack<records::PostalCode>(
      "SELECT POSTCODE, LATITUDE, LONGITUDE FROM POSTCODES LIMIT 2000");
}

TEST(Records, TheFieldsAreTheColumnsOfTheirName) {
  const auto stop = records::Stop::fromRow(json{{"BS_CODE", "01012"},
                                                {"BS_ROAD", "Victoria St"},
                                                {"BS_NAME", "Hotel Grand Pacific"},
                                                {"LATITUDE", 1.29684},
                                                {"LONGITUDE", 103.85253}});
  EXPECT_EQ(stop.BS_CODE, "01012");
  EXPECT_EQ(stop.BS_ROAD, "Victoria St");
  EXPECT_EQ(stop.BS_NAME, "Hotel Grand Pacific");
  EXPECT_EQ(stop.LATITUDE, 1.29684);
  EXPECT_EQ(stop.LONGITUDE, 103.85253);
  EXPECT_FALSE(stop.DISTANCE);

  const auto service = records::StopService::fromRow(
      json{{"SVC_NUM", "14"}, {"SVC_DIR", 2}, {"SVC_SEQ", 30}, {"SVC_CAT", "TRUNK"}});
  EXPECT_EQ(service.SVC_NUM, "14");
  EXPECT_EQ(service.SVC_DIR, 2);
  EXPECT_EQ(service.SVC_SEQ, 30);
  EXPECT_EQ(service.SVC_CAT, "TRUNK");
  EXPECT_FALSE(service.BS_CODE);
  EXPECT_EQ(service.toRow(),
            (json{{"SVC_NUM", "14"}, {"SVC_DIR", 2}, {"SVC_SEQ", 30}, {"SVC_CAT", "TRUNK"}}));
}

// What a stored record may hold in a direction or sequence number: an integer, a whole real or
// a text of digits reads; anything else is no number.
TEST(Records, ADirectionReadsFromTheFormsStoredRecordsHold) {
  struct Case {
    json value;
    std::optional<int> direction;
  };
  // 2.0 is whole and reads as 2, while 1e12, whole as well, does not fit an int. Cut to 32 bits,
  // 5000000000 would become 705032704, a believable number, so the range matters. The ten digits
  // 1234567890 are refused as text although their value would fit.
  const std::vector<Case> cases = {
      {2, 2},
      {json(2.0), 2},
      {"2", 2},
      {"12", 12},
      {"", std::nullopt},
      {"2a", std::nullopt},
      {"-1", std::nullopt},
      {nullptr, std::nullopt},
      {json::array({2}), std::nullopt},
      {true, std::nullopt},
      {1e12, std::nullopt},
      {json(5000000000LL), std::nullopt},
      {json(-5000000000LL), std::nullopt},
      {"1234567890", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto service =
        records::StopService::fromRow(json{{"SVC_NUM", "14"}, {"SVC_DIR", c.value}});
    EXPECT_EQ(service.SVC_DIR, c.direction) << c.value.dump();
  }
}

// A member of another type than its column's, or null, reads as absent, and is not written
// back; a row that is no object gives an empty record.
TEST(Records, AMemberOfTheWrongTypeIsAbsent) {
  // The number 1012 is not turned into text: a code such as 01012 would have lost its leading zero
  // that way.
  const auto stop = records::Stop::fromRow(
      json{{"BS_CODE", 1012}, {"BS_ROAD", nullptr}, {"BS_NAME", 7}, {"LATITUDE", "1.3"}});
  EXPECT_EQ(stop.BS_CODE, "");
  EXPECT_FALSE(stop.BS_ROAD);
  EXPECT_FALSE(stop.BS_NAME);
  EXPECT_FALSE(stop.LATITUDE);
  // BS_CODE is a plain string and not an optional one, so its absence shows as an empty text,
  // which is written back while the absent optional members are left out. PLACE in a landmark
  // behaves alike.
  EXPECT_EQ(stop.toRow(), (json{{"BS_CODE", ""}}));
  EXPECT_EQ(records::Station::fromRow(json::array({"NS1"})), records::Station{});
  EXPECT_EQ(records::Landmark::fromRow(json("x")).toRow(), (json{{"PLACE", ""}}));
}

}  // namespace
