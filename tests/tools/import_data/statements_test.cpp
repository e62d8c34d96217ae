// The app's statements on the built database, each with an answer read by hand from the source
// files, and the query plan each one gets from the indexes.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/support/paths.h"
#include "tests/tools/import_data/database_reader.h"

namespace {

namespace fs = std::filesystem;
using import_test::query;
using nlohmann::json;

// In degrees, and used alike for latitude and longitude: around 1.3 the box runs from 1.296451 to
// 1.303549.
constexpr double kNearbyHalfBox = 0.003549;

// The placeholders take low and high latitude, then low and high longitude, the order box()
// produces. BETWEEN includes both ends, and swapped bounds would match nothing.
const char* kStationsInBox =
    "SELECT STN_CODE, STN_NAME, LATITUDE, LONGITUDE FROM MRT_STATIONS "
    "WHERE LATITUDE BETWEEN ? AND ? AND LONGITUDE BETWEEN ? AND ?";
const char* kStopsInBox =
    "SELECT BS_CODE, BS_ROAD, BS_NAME, LATITUDE, LONGITUDE FROM BUS_STOPS "
    "WHERE LATITUDE BETWEEN ? AND ? AND LONGITUDE BETWEEN ? AND ?";
// Leaves out directions that end at the stop, since nobody can board there, but keeps position 1
// so that a loop starting and ending at the stop appears once: with positions 1 and 3 both at the
// end stop, 1 stays and 3 goes. The CAST reads leading digits, so "3" and "3A" tie and their order
// is open.
const char* kServicesAtStop =
    "SELECT SR_SVC_NUM AS SVC_NUM, SR_ROUT_SEQ AS SVC_SEQ, SR_SVC_DIR AS SVC_DIR, SI_OP AS SVC_OP, "
    "SR_BS_CODE AS BS_CODE, SI_BS_CODE_ST AS SVC_BS_CODE_ST, SI_BS_CODE_END AS SVC_BS_CODE_END, "
    "SI_SVC_CAT AS SVC_CAT FROM BUS_ROUTES JOIN BUS_SERVICES "
    "ON SR_SVC_NUM = SI_SVC_NUM AND SR_SVC_DIR = SI_SVC_DIR "
    "WHERE SR_BS_CODE = ? AND (SR_ROUT_SEQ = 1 OR SR_BS_CODE <> SI_BS_CODE_END) "
    "ORDER BY CAST(SR_SVC_NUM AS INTEGER)";
// A code without a stop simply yields no row, and the rows come in no promised order.
const char* kStopRecords =
    "SELECT BS_CODE, BS_ROAD, BS_NAME, LATITUDE, LONGITUDE FROM BUS_STOPS "
    "WHERE BS_CODE IN (?, ?, ?)";
const char* kHeadwayAmPeak =
    "SELECT SI_SVC_NUM, SI_SVC_DIR, SI_FREQ_AM_PK AS SVC_FREQ FROM BUS_SERVICES "
    "WHERE SI_SVC_NUM = ? AND SI_SVC_DIR = ?";
// No column of BUS_STOPS is selected; that join only drops route rows whose stop is unknown.
const char* kStopsOfDirection =
    "SELECT SR_SVC_NUM, SR_SVC_DIR, SR_ROUT_SEQ, SR_BS_CODE, SR_DISTANCE, SI_OP AS SVC_OP "
    "FROM BUS_ROUTES JOIN BUS_STOPS ON BS_CODE = SR_BS_CODE "
    "JOIN BUS_SERVICES ON SI_SVC_NUM = SR_SVC_NUM AND SI_SVC_DIR = SR_SVC_DIR "
    "WHERE SR_SVC_NUM = ? AND SR_SVC_DIR = ? ORDER BY SR_ROUT_SEQ";
// :n is the typed value and :k the count of typed characters. The first condition compares leading
// digits, so "10e" matches 10. The second finds numbers with a letter in front: for 7 typed as one
// character, "N7" ends in "7" and its last two characters, "N7", cast to 0. "17" is refused
// because its last two characters cast to 17.
const char* kServicesByNumber =
    "SELECT SI_SVC_NUM AS SVC_NUM, SI_SVC_DIR AS SVC_DIR, SI_BS_CODE_END AS SVC_BS_CODE_END, "
    "SI_BS_CODE_ST AS SVC_BS_CODE_ST, SI_OP AS SVC_OP, SI_SVC_CAT AS SVC_CAT FROM BUS_SERVICES "
    "WHERE CAST(SI_SVC_NUM AS INTEGER) = :n OR (length(SI_SVC_NUM) > :k "
    "AND CAST(substr(SI_SVC_NUM, -:k) AS INTEGER) = :n "
    "AND CAST(substr(SI_SVC_NUM, -(:k + 1)) AS INTEGER) = 0) "
    "ORDER BY CAST(SI_SVC_NUM AS INTEGER) DESC, SI_SVC_DIR ASC";
// LIKE ignores ASCII case in SQLite, so only an index with NOCASE collation can serve it. Stops
// without a position, or with a zero in it, are left out.
const char* kStopsByCode =
    "SELECT BS_CODE FROM BUS_STOPS WHERE (BS_CODE LIKE ? OR BS_CODE LIKE ?) "
    "AND LATITUDE IS NOT NULL AND LATITUDE <> 0 AND LONGITUDE IS NOT NULL AND LONGITUDE <> 0";
const char* kLandmarkCategories = "SELECT CAT FROM LANDMARKS GROUP BY CAT ORDER BY CAT";
// NOCASE puts "alpha" before "Zeta"; the default byte order would do the reverse.
const char* kLandmarksOfCategory =
    "SELECT PLACE, POSTCODE FROM LANDMARKS WHERE CAT = ? ORDER BY PLACE COLLATE NOCASE";
const char* kPostcodePosition = "SELECT LATITUDE, LONGITUDE FROM POSTCODES WHERE POSTCODE = ?";
// Changes the database, so it may run only on a copy of the built one.
const char* kRememberPostcode =
    "INSERT INTO POSTCODES (POSTCODE, LATITUDE, LONGITUDE) VALUES (?, ?, ?)";
const char* kAllStations =
    "SELECT STN_CODE, STN_NAME FROM MRT_STATIONS WHERE STN_CODE IS NOT NULL AND STN_CODE <> ''";

// The order of the four values must match the placeholders of the two box statements.
json box(double latitude, double longitude, double half) {
  return json::array({latitude - half, latitude + half, longitude - half, longitude + half});
}

// Keeps the row order. Both at() and get() throw, so a missing column or a value that is not text
// fails the test.
std::vector<std::string> column(const std::vector<json>& rows, const char* name) {
  std::vector<std::string> values;
  for (const json& row : rows) values.push_back(row.at(name).get<std::string>());
  return values;
}

class Statements : public ::testing::Test {
protected:
  void SetUp() override {
    // Looks at the sources rather than the database: without sources the tests are skipped, but
    // sources without a built database are a failure.
    if (!fs::is_directory(testing_support::sharedDataDir() / "datamall")) {
      GTEST_SKIP() << "no transport data";
    }
    ASSERT_TRUE(fs::exists(db_));
  }
  // An SQL error is recorded as a test failure and returns no rows, so callers check the size
  // before they index.
  std::vector<json> run(const char* sql, const json& params = nullptr) {
    return query(db_, sql, params);
  }
  // The build's own file, shared by all these tests, which must therefore only read it.
  fs::path db_ = import_test::builtDatabase();
};

TEST_F(Statements, StationsNearDhobyGhaut) {
  // Its three nodes (NS24, NE6, CC1) lie within the box around 1.3, 103.845; no other node does.
  auto rows = run(kStationsInBox, box(1.3, 103.845, kNearbyHalfBox));
  // The three nodes are merged into one station, so one row is expected rather than three.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["STN_CODE"], "NS24/NE6/CC1");
  EXPECT_EQ(rows[0]["STN_NAME"], "Dhoby Ghaut");
  EXPECT_TRUE(rows[0]["LATITUDE"].is_number_float());
}

TEST_F(Statements, StopsNearDhobyGhaut) {
  auto codes = column(run(kStopsInBox, box(1.3, 103.845, kNearbyHalfBox)), "BS_CODE");
  // The statement has no ORDER BY, so the codes are sorted before comparing.
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes,
            (std::vector<std::string>{"08011", "08031", "08041", "08057", "08058", "08138"}));
  // A stop stored with a zero position, as the small dataset's Depot is, would turn up in this
  // box.
  EXPECT_TRUE(run(kStopsInBox, box(0, 0, kNearbyHalfBox)).empty());
}

TEST_F(Statements, ServicesAtTampinesInterchange) {
  auto rows = run(kServicesAtStop, json::array({"75009"}));
  // Each entry is number/direction/position. A multiset ignores the order of ties such as 68 and
  // 68B but still notices a row returned twice.
  std::multiset<std::string> got;
  long previous = -1;
  for (const json& row : rows) {
    std::string number = row["SVC_NUM"];
    got.insert(number + "/" + std::to_string(row["SVC_DIR"].get<int>()) + "/" +
               std::to_string(row["SVC_SEQ"].get<int>()));
    EXPECT_EQ(row["BS_CODE"], "75009");
    // stol stops at the first character that is not a digit, as the statement's CAST does: "68B"
    // gives 68.
    long value = std::stol(number);
    EXPECT_GE(value, previous) << "ordered by the number's integer value";
    previous = value;
  }
  // From BusRoutes: every direction calling at 75009, less those that end there (not first);
  // 68 is a loop from 77009 that passes the interchange twice, at positions 21 and 22.
  const std::multiset<std::string> expected = {
      "3/1/1",    "3A/1/1",  "4/1/1",   "8/1/1",   "10/1/1",  "19/1/1",  "20/1/1",  "23/1/1",
      "28/1/1",   "29/1/1",  "29A/1/1", "31/1/1",  "31A/1/1", "37/1/1",  "38/1/1",  "65/1/1",
      "67/2/1",   "68/1/21", "68/1/22", "68B/1/1", "69/1/1",  "72/2/1",  "81/1/1",  "127/1/1",
      "127A/1/1", "291/1/1", "292/1/1", "293/1/1", "296/1/1", "969/2/1", "969A/1/1"};
  EXPECT_EQ(got, expected);
  auto ten = std::find_if(rows.begin(), rows.end(),
                          [](const json& r) { return r["SVC_NUM"] == "10" && r["SVC_DIR"] == 1; });
  ASSERT_NE(ten, rows.end());
  EXPECT_EQ(*ten, json::parse(R"({"SVC_NUM": "10", "SVC_SEQ": 1, "SVC_DIR": 1, "SVC_OP": "SBST",
    "BS_CODE": "75009", "SVC_BS_CODE_ST": "75009", "SVC_BS_CODE_END": "16009",
    "SVC_CAT": "TRUNK"})"));
}

TEST_F(Statements, StopRecordsByCodeList) {
  auto rows = run(kStopRecords, json::array({"01012", "75009", "N0000"}));
  // Three codes go in and two rows come out, because N0000 is no stop in the database.
  ASSERT_EQ(rows.size(), 2u);
  std::sort(rows.begin(), rows.end(),
            [](const json& a, const json& b) { return a["BS_CODE"] < b["BS_CODE"]; });
  EXPECT_EQ(rows[0]["BS_NAME"], "Hotel Grand Pacific");
  EXPECT_EQ(rows[0]["BS_ROAD"], "Victoria St");
  EXPECT_DOUBLE_EQ(rows[0]["LATITUDE"].get<double>(), 1.29684825487647);
  EXPECT_EQ(rows[1]["BS_NAME"], "Tampines Int");
}

TEST_F(Statements, HeadwayOfService10) {
  auto rows = run(kHeadwayAmPeak, json::array({"10", 1}));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], json::parse(R"({"SI_SVC_NUM": "10", "SI_SVC_DIR": 1, "SVC_FREQ": "09-09"})"));
  // A direction given as text still matches the integer column.
  EXPECT_EQ(run(kHeadwayAmPeak, json::array({"10", "1"})).size(), 1u);
}

// Direction 1 has 74 stops, and row i must carry position i + 1, so the last index checked is 73.
TEST_F(Statements, StopsOfService10Direction1) {
  auto rows = run(kStopsOfDirection, json::array({"10", 1}));
  ASSERT_EQ(rows.size(), 74u);
  EXPECT_EQ(rows[0], json::parse(R"({"SR_SVC_NUM": "10", "SR_SVC_DIR": 1, "SR_ROUT_SEQ": 1,
    "SR_BS_CODE": "75009", "SR_DISTANCE": 0.0, "SVC_OP": "SBST"})"));
  EXPECT_EQ(rows[1]["SR_BS_CODE"], "76059");
  EXPECT_DOUBLE_EQ(rows[1]["SR_DISTANCE"].get<double>(), 0.6);
  EXPECT_EQ(rows[73]["SR_BS_CODE"], "16009");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]["SR_ROUT_SEQ"], static_cast<int>(i + 1));
  }
}

TEST_F(Statements, ServicesByNumber) {
  struct Case {
    const char* typed;
    std::vector<std::string> expected;  // number/direction, in the statement's order
  };
  // From BusServices: the numbers whose leading value is the typed one (110 and 100A are not).
  const Case cases[] = {
      {"10", {"10/1", "10e/1", "10/2", "10e/2"}},
      {"07", {"7/1", "7A/1", "7B/1", "7/2"}},
      {"2", {"2/1", "2B/1", "2/2"}},
  };
  for (const Case& c : cases) {
    std::string typed = c.typed;
    // "07" gives :n = 7 and :k = 2: the value loses the leading zero while the length still counts
    // it. The parameters are an object because the statement names its placeholders.
    auto rows = run(kServicesByNumber,
                    json{{":n", std::stoi(typed)}, {":k", static_cast<int>(typed.size())}});
    std::vector<std::string> got;
    for (const json& row : rows) {
      got.push_back(row["SVC_NUM"].get<std::string>() + "/" +
                    std::to_string(row["SVC_DIR"].get<int>()));
    }
    // Rows of equal value and direction come in no set order: compare the rows as a set and
    // the directions in order.
    EXPECT_EQ(std::multiset<std::string>(got.begin(), got.end()),
              std::multiset<std::string>(c.expected.begin(), c.expected.end()))
        << typed;
    // Fatal, because the loop below indexes both lists by the same i.
    ASSERT_EQ(got.size(), c.expected.size()) << typed;
    for (std::size_t i = 0; i < got.size(); ++i) {
      // The last character is the direction, a single digit in these cases. Within a case every
      // number has the same value, so all rows of direction 1 come before direction 2.
      EXPECT_EQ(got[i].back(), c.expected[i].back()) << typed << " row " << i;
    }
  }
}

// The first pattern matches by prefix; the second has no wildcard and so matches only a code equal
// to N0101. With five digits typed the prefix is the whole code.
TEST_F(Statements, StopsWhoseCodeBeginsWithFourDigits) {
  auto codes = column(run(kStopsByCode, json::array({"0101%", "N0101"})), "BS_CODE");
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (std::vector<std::string>{"01012", "01013", "01019"}));
  EXPECT_EQ(column(run(kStopsByCode, json::array({"75009%", "N75009"})), "BS_CODE"),
            (std::vector<std::string>{"75009"}));
}

// Byte order puts "MRT Station" before "Mall", since a capital R sorts before a small a.
TEST_F(Statements, LandmarkCategories) {
  EXPECT_EQ(
      column(run(kLandmarkCategories), "CAT"),
      (std::vector<std::string>{"CHAS Clinic", "Hawker Centre", "LRT Station", "MRT Station",
                                "Mall", "Primary School", "Secondary School", "Supermarket"}));
}

TEST_F(Statements, LandmarksOfACategoryByNameIgnoringCase) {
  auto rows = run(kLandmarksOfCategory, json::array({"LRT Station"}));
  ASSERT_EQ(rows.size(), 39u);
  EXPECT_EQ(rows[0], json::parse(R"({"PLACE": "BAKAU LRT STATION", "POSTCODE": "545053"})"));
  EXPECT_EQ(rows[1], json::parse(R"({"PLACE": "BANGKIT LRT STATION", "POSTCODE": "679939"})"));
  auto places = column(run(kLandmarksOfCategory, json::array({"Mall"})), "PLACE");
  // The strings are taken by value, so lowering them leaves places unchanged. The comparison then
  // follows the statement's NOCASE order.
  EXPECT_TRUE(std::is_sorted(places.begin(), places.end(), [](std::string a, std::string b) {
    for (auto* s : {&a, &b}) std::transform(s->begin(), s->end(), s->begin(), ::tolower);
    return a < b;
  }));
}

TEST_F(Statements, PositionOfAPostalCode) {
  // 238839, Plaza Singapura, in postcodes.csv.
  auto rows = run(kPostcodePosition, json::array({"238839"}));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_DOUBLE_EQ(rows[0]["LATITUDE"].get<double>(), 1.30074770963916);
  EXPECT_DOUBLE_EQ(rows[0]["LONGITUDE"].get<double>(), 103.845047573431);
  // An unknown code is an empty result, not an error.
  EXPECT_TRUE(run(kPostcodePosition, json::array({"000000"})).empty());
}

// Works on a copy to keep the built database unchanged. The first lookup proves that 999999 is
// absent beforehand, and as each query() opens the file anew, the last one finds the row only if
// the insert reached the file.
TEST_F(Statements, ARememberedPostalCodeIsFoundAfterwards) {
  testing_support::TempDir dir;
  fs::path copy = dir.path() / "20150627b.db";
  fs::copy_file(db_, copy);
  EXPECT_TRUE(query(copy, kPostcodePosition, json::array({"999999"})).empty());
  query(copy, kRememberPostcode, json::array({"999999", 1.35, 103.9}));
  auto rows = query(copy, kPostcodePosition, json::array({"999999"}));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], json::parse(R"({"LATITUDE": 1.35, "LONGITUDE": 103.9})"));
}

// real_data_test.cpp counts 128 rows in the whole table, so the statement's filter on empty codes
// removes none.
TEST_F(Statements, AllStations) {
  auto rows = run(kAllStations);
  EXPECT_EQ(rows.size(), 128u);
  for (const json& row : rows) EXPECT_FALSE(row["STN_CODE"].get<std::string>().empty());
}

// EXPLAIN QUERY PLAN describes how SQLite would run a statement without running it. Only parts of
// that text are compared. A covering index answers from the index alone, and as its wording
// differs, "USING INDEX X" does not match "USING COVERING INDEX X".
TEST_F(Statements, EachSearchIsServedByAnIndex) {
  struct Plan {
    const char* sql;
    json params;
    std::vector<std::string> expected;  // parts of the plan
    // The default lets most entries leave this out. "TEMP B-TREE" in a plan means that SQLite
    // sorts the rows in a separate step.
    std::vector<std::string> absent = {};
  };
  const Plan plans[] = {
      {kStationsInBox, box(1.3, 103.845, kNearbyHalfBox), {"USING INDEX MRT_STATIONS_POSITION"}},
      {kStopsInBox, box(1.3, 103.845, kNearbyHalfBox), {"USING COVERING INDEX BUS_STOPS_POSITION"}},
      {kServicesAtStop,
       json::array({"75009"}),
       {"USING INDEX BUS_ROUTES_STOP", "SEARCH BUS_SERVICES USING INDEX"}},
      {kStopRecords, json::array({"01012", "75009", "N0000"}), {"SEARCH BUS_STOPS USING"}},
      {kHeadwayAmPeak, json::array({"10", 1}), {"SEARCH BUS_SERVICES USING INDEX"}},
      {kStopsOfDirection,
       json::array({"10", 1}),
       {"SEARCH BUS_ROUTES USING INDEX", "SEARCH BUS_STOPS USING"},
       {"TEMP B-TREE"}},  // the primary key gives the positions in order
      {kStopsByCode, json::array({"0101%", "N0101"}), {"USING INDEX BUS_STOPS_CODE_NOCASE"}},
      {kLandmarkCategories, nullptr, {"USING COVERING INDEX LANDMARKS_CATEGORY"}},
      {kLandmarksOfCategory, json::array({"Mall"}), {"USING INDEX LANDMARKS_CATEGORY"}},
      {kPostcodePosition, json::array({"238839"}), {"SEARCH POSTCODES USING INDEX"}},
  };
  for (const Plan& p : plans) {
    std::string plan;
    for (const json& row : run(("EXPLAIN QUERY PLAN " + std::string(p.sql)).c_str(), p.params)) {
      // One plan has a row for each table or step, so the details are joined before searching; a
      // join is then checked as a whole.
      plan += row["detail"].get<std::string>() + "\n";
    }
    for (const std::string& part : p.expected) {
      EXPECT_NE(plan.find(part), std::string::npos) << p.sql << "\n" << plan;
    }
    for (const std::string& part : p.absent) {
      EXPECT_EQ(plan.find(part), std::string::npos) << p.sql << "\n" << plan;
    }
  }
}

}  // namespace
