// The search indexes the importer writes beside the tables (search_indexes.sql) change how the
// app's box and service-number statements find their rows, never which rows or in what order:
// each indexed statement is held to its plain form over every number the keypad can type and
// boxes all over the stops, on the shipped data and on a copy ten times its size, stacked
// north to south (where a longitude-led index reads the most rows).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/device/whole_file.h"
#include "platform/sql/sql_database.h"
#include "platform/sql/sqlite_db.h"
#include "screens/SearchInput.h"
#include "screens/SearchStatements.h"
#include "tests/support/paths.h"
#include "tests/tools/import_data/database_reader.h"
#include "tests/tools/import_data/tenfold_copy.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kPlainStopsInBox =
    "SELECT BS_CODE, BS_ROAD, BS_NAME, LATITUDE, LONGITUDE FROM BUS_STOPS "
    "WHERE LATITUDE BETWEEN ?1 AND ?2 AND LONGITUDE BETWEEN ?3 AND ?4";
constexpr const char* kPlainServicesByNumber =
    "SELECT SI_SVC_NUM AS SVC_NUM, SI_SVC_DIR AS SVC_DIR, SI_BS_CODE_END AS SVC_BS_CODE_END, "
    "SI_BS_CODE_ST AS SVC_BS_CODE_ST, SI_OP AS SVC_OP, SI_SVC_CAT AS SVC_CAT FROM BUS_SERVICES "
    "WHERE CAST(SI_SVC_NUM AS INTEGER) = ?1 "
    "OR (LENGTH(SI_SVC_NUM) > ?2 AND CAST(SUBSTR(SI_SVC_NUM, -?2) AS INTEGER) = ?1 "
    "AND CAST(SUBSTR(SI_SVC_NUM, -(?2 + 1)) AS INTEGER) = 0) "
    "ORDER BY CAST(SI_SVC_NUM AS INTEGER) DESC, SI_SVC_DIR ASC";

// The box half sizes of Nearby and search, and a wide one.
constexpr double kHalfSizes[] = {0.003549, 0.006, 0.03};

class SearchIndexes : public ::testing::Test {
protected:
  void SetUp() override {
    if (!fs::exists(import_test::builtDatabase())) GTEST_SKIP() << "no built database";
  }

  static platform::SqlDatabase open(const fs::path& file) {
    auto opened = platform::SqlDatabase::open(file);
    EXPECT_TRUE(std::holds_alternative<platform::SqlDatabase>(opened));
    return std::get<platform::SqlDatabase>(std::move(opened));
  }
  static std::vector<json> rows(platform::SqlDatabase& db, const char* sql, const json& params) {
    auto outcome = db.execute(sql, params);
    if (auto* error = std::get_if<platform::SqlError>(&outcome)) {
      ADD_FAILURE() << sql << ": " << error->message;
      return {};
    }
    return std::get<platform::SqlResult>(std::move(outcome)).rows;
  }

  // What the keypad can type: nothing, every text of up to three digits (leading zeros too),
  // numbers of four digits `fourDigitStep` apart and a few of the longest; indexed and plain.
  static int numbersAgree(platform::SqlDatabase& db, int fourDigitStep) {
    std::vector<std::string> typed{"", "10000", "99999", "100000", "999999", "000010"};
    for (int digits = 1; digits <= 3; ++digits) {
      const int count = static_cast<int>(std::pow(10, digits));
      for (int n = 0; n < count; ++n) {
        std::string text = std::to_string(n);
        typed.push_back(std::string(digits - text.size(), '0') + text);
      }
    }
    for (int n = 1000; n < 10000; n += fourDigitStep) typed.push_back(std::to_string(n));
    int matched = 0;
    for (const std::string& text : typed) {
      const auto number = SearchInput::serviceNumber(text);
      if (!number) continue;
      const json params = json::array({number->value, number->length});
      const auto plain = rows(db, kPlainServicesByNumber, params);
      const auto indexed = rows(db, screens::statements::kServicesByNumber, params);
      EXPECT_EQ(indexed, plain) << "typed \"" << text << "\"";
      if (!plain.empty()) ++matched;
    }
    return matched;
  }

  // Boxes of each size around every `step`-th stop, and one whose lower corner is the stop
  // itself (the tree's rounded bounds at the edge), indexed and plain.
  static int boxesAgree(platform::SqlDatabase& db, int step) {
    const auto stops = rows(db,
                            "SELECT LATITUDE, LONGITUDE FROM BUS_STOPS WHERE LATITUDE IS NOT "
                            "NULL AND LONGITUDE IS NOT NULL ORDER BY rowid",
                            nullptr);
    int found = 0;
    for (std::size_t i = 0; i < stops.size(); i += static_cast<std::size_t>(step)) {
      const double lat = stops[i]["LATITUDE"].get<double>();
      const double lng = stops[i]["LONGITUDE"].get<double>();
      for (const double half : kHalfSizes) {
        const json boxes[] = {json::array({lat - half, lat + half, lng - half, lng + half}),
                              json::array({lat, lat + half, lng, lng + half})};
        for (const json& box : boxes) {
          const auto plain = rows(db, kPlainStopsInBox, box);
          const auto indexed = rows(db, screens::statements::kStopsInBox, box);
          EXPECT_EQ(indexed, plain) << box.dump();
          found += static_cast<int>(plain.size());
        }
      }
    }
    return found;
  }

  static std::string plan(platform::SqlDatabase& db, const char* sql, const json& params) {
    std::string text;
    for (const json& row : rows(db, ("EXPLAIN QUERY PLAN " + std::string(sql)).c_str(), params))
      text += row["detail"].get<std::string>() + "\n";
    return text;
  }
};

TEST_F(SearchIndexes, TheShippedDataGivesThePlainRowsInTheirOrder) {
  auto db = open(import_test::builtDatabase());
  EXPECT_GT(numbersAgree(db, 7), 300) << "most numbers up to 999 find a service";
  EXPECT_GT(boxesAgree(db, 13), 5000);
}

TEST_F(SearchIndexes, TenTimesTheDataStackedNorthToSouthGivesThePlainRows) {
  testing_support::TempDir dir;
  const fs::path copy = dir.path() / "tenfold.db";
  import_test::makeTenfoldCopy(import_test::builtDatabase(), copy);
  auto db = open(copy);
  ASSERT_GT(rows(db, "SELECT count(*) AS N FROM BUS_STOPS", nullptr).at(0)["N"].get<int>(), 50000);
  EXPECT_GT(numbersAgree(db, 37), 300);
  EXPECT_GT(boxesAgree(db, 97), 5000);
}

TEST_F(SearchIndexes, TenTimesTheDataStackedEastToWestGivesThePlainBoxes) {
  testing_support::TempDir dir;
  const fs::path copy = dir.path() / "tenfold-east.db";
  import_test::makeTenfoldCopy(import_test::builtDatabase(), copy,
                               import_test::Stacked::EastToWest);
  auto db = open(copy);
  EXPECT_GT(boxesAgree(db, 97), 5000);
}

TEST_F(SearchIndexes, TheStatementsReadTheIndexesNotTheTables) {
  auto db = open(import_test::builtDatabase());
  const std::string boxPlan =
      plan(db, screens::statements::kStopsInBox, json::array({1.29, 1.31, 103.84, 103.86}));
  EXPECT_EQ(boxPlan.rfind("SCAN BUS_STOPS_BOX VIRTUAL TABLE INDEX", 0), 0u) << boxPlan;
  EXPECT_NE(boxPlan.find("SEARCH BUS_STOPS USING INTEGER PRIMARY KEY"), std::string::npos)
      << boxPlan;
  EXPECT_EQ(boxPlan.find("BUS_STOPS_POSITION"), std::string::npos) << boxPlan;
  const std::string numberPlan =
      plan(db, screens::statements::kServicesByNumber, json::array({10, 2}));
  EXPECT_NE(numberPlan.find("SEARCH BUS_SERVICES_NUMBER_KEY"), std::string::npos) << numberPlan;
  EXPECT_NE(numberPlan.find("SEARCH BUS_SERVICES USING"), std::string::npos) << numberPlan;
  EXPECT_EQ(numberPlan.find("SCAN BUS_SERVICES\n"), std::string::npos) << numberPlan;
}

}  // namespace

namespace {

// Stops and services written after the import (the app's tests add some) are found as the
// plain statements find them: triggers keep the indexes following the tables.
TEST_F(SearchIndexes, RowsWrittenLaterAreIndexedToo) {
  testing_support::TempDir dir;
  const fs::path copy = dir.path() / "changed.db";
  fs::copy_file(import_test::builtDatabase(), copy);
  {
    auto raw = platform::sqlite::Database::open(copy, platform::sqlite::OpenMode::ReadWrite);
    raw.exec(
        "INSERT INTO BUS_STOPS VALUES ('X0001', 'Far Rd', 'Added', 1.5, 103.5), "
        "('X0002', 'Far Rd', 'Unplaced', NULL, NULL);"
        "UPDATE BUS_STOPS SET LATITUDE = 1.5001, LONGITUDE = 103.5001 WHERE BS_CODE = '01012';"
        "DELETE FROM BUS_STOPS WHERE BS_CODE = '01013';"
        "INSERT INTO BUS_SERVICES (SI_SVC_NUM, SI_SVC_DIR) VALUES ('QX777', 1), ('777', 1);"
        "UPDATE BUS_SERVICES SET SI_SVC_NUM = 'ZB10' WHERE SI_SVC_NUM = '10' AND SI_SVC_DIR = 2;");
  }
  auto db = open(copy);
  const json around = json::array({1.49, 1.51, 103.49, 103.51});
  const auto found = rows(db, screens::statements::kStopsInBox, around);
  EXPECT_EQ(found, rows(db, kPlainStopsInBox, around));
  EXPECT_EQ(found.size(), 2u);
  const json old = json::array({1.2967, 1.2979, 103.8524, 103.8533});
  EXPECT_EQ(rows(db, screens::statements::kStopsInBox, old), rows(db, kPlainStopsInBox, old));
  for (const json& params : {json::array({777, 3}), json::array({10, 2})}) {
    const auto indexed = rows(db, screens::statements::kServicesByNumber, params);
    EXPECT_EQ(indexed, rows(db, kPlainServicesByNumber, params)) << params.dump();
    EXPECT_GE(indexed.size(), 2u) << params.dump();
  }
}

}  // namespace
