// The database the build imported from the real transport data: what it keeps agrees with the
// sources less what the import report says was dropped, and the traps of the data come out as
// the app needs them.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tests/support/run_program.h"
#include "tests/tools/import_data/database_reader.h"

namespace {

namespace fs = std::filesystem;
using import_test::query;
using nlohmann::json;

fs::path dataDir() {
  return testing_support::sharedDataDir();
}

std::size_t jsonRecords(const fs::path& file) {
  return json::parse(testing_support::readText(file)).size();
}

// The shared CSV files hold one record per line after the header.
std::size_t csvRecords(const fs::path& file) {
  std::istringstream in(testing_support::readText(file));
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) ++lines;
  }
  return lines - 1;
}

// The database and report the build made from the shared data.
class RealImport : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    report_ = testing_support::readText(testing_support::networkDataDir() / "import-report.txt");
  }
  void SetUp() override {
    if (!fs::is_directory(dataDir() / "datamall")) {
      GTEST_SKIP() << "no transport data at " << dataDir();
    }
    ASSERT_TRUE(fs::exists(db_));
    ASSERT_NE(report_.find("Dropped:"), std::string::npos) << "no import report";
  }

  // The sum of the drops the report lists for `table`: lines "  TABLE: N reason (examples)"
  // between "Dropped:" and the next heading.
  static std::int64_t reportedDrops(const std::string& table) {
    const std::string prefix = "  " + table + ": ";
    std::int64_t total = 0;
    bool inDrops = false;
    std::istringstream in(report_);
    for (std::string text; std::getline(in, text);) {
      if (!text.empty() && text[0] != ' ') inDrops = text == "Dropped:";
      if (!inDrops || text.rfind(prefix, 0) != 0) continue;
      std::istringstream rest(text.substr(prefix.size()));
      std::int64_t n = 0;
      if (rest >> n) total += n;
    }
    return total;
  }

  static std::int64_t count(const std::string& table) {
    return query(db_, "SELECT count(*) AS N FROM " + table)[0]["N"].get<std::int64_t>();
  }

  static inline fs::path db_ = import_test::builtDatabase();
  static inline std::string report_;
};

TEST_F(RealImport, RowCountsAreTheSourcesLessTheReportedDrops) {
  struct Table {
    const char* name;
    std::size_t source;
  };
  const Table tables[] = {
      {"BUS_STOPS", jsonRecords(dataDir() / "datamall/BusStops.json")},
      {"BUS_SERVICES", jsonRecords(dataDir() / "datamall/BusServices.json")},
      {"BUS_ROUTES", jsonRecords(dataDir() / "datamall/BusRoutes.json")},
      {"LANDMARKS", csvRecords(dataDir() / "landmarks/landmarks.csv")},
      {"POSTCODES", csvRecords(dataDir() / "postcodes/postcodes.csv")},
  };
  for (const Table& t : tables) {
    EXPECT_EQ(count(t.name) + reportedDrops(t.name), static_cast<std::int64_t>(t.source))
        << t.name << "\n"
        << report_;
  }
  // The three directions the data lists without any route row are the only services dropped.
  EXPECT_EQ(reportedDrops("BUS_SERVICES"), 3);
  auto missing = query(db_,
                       "SELECT count(*) AS N FROM BUS_SERVICES WHERE SI_SVC_DIR = 2 AND "
                       "SI_SVC_NUM IN ('162', '307', '911')");
  EXPECT_EQ(missing[0]["N"], 0);
}

TEST_F(RealImport, StationCodesAreTheNodesLessTheReportedDrops) {
  std::size_t codes = 0;
  for (const json& row : query(db_, "SELECT STN_CODE FROM MRT_STATIONS")) {
    std::string code = row["STN_CODE"];
    codes += 1 + static_cast<std::size_t>(std::count(code.begin(), code.end(), '/'));
  }
  EXPECT_EQ(static_cast<std::int64_t>(codes) + reportedDrops("MRT_STATIONS"),
            static_cast<std::int64_t>(csvRecords(dataDir() / "rail/stations.csv")))
      << report_;
}

TEST_F(RealImport, EveryRouteStopResolvesToAStop) {
  auto rows = query(db_,
                    "SELECT count(*) AS N FROM BUS_ROUTES WHERE SR_BS_CODE NOT IN "
                    "(SELECT BS_CODE FROM BUS_STOPS)");
  EXPECT_EQ(rows[0]["N"], 0);
  EXPECT_GT(count("BUS_ROUTES"), 0);
}

TEST_F(RealImport, Service10Direction1IsNumberedInOrderWithGrowingDistances) {
  // The source lists it with StopSequence 1..74 from Tampines Int (75009) to Kent Ridge
  // Terminal (16009), 31.6 km.
  std::vector<std::pair<std::int64_t, std::string>> source;
  for (const json& r :
       json::parse(testing_support::readText(dataDir() / "datamall/BusRoutes.json"))) {
    if (r["ServiceNo"] == "10" && r["Direction"] == 1) {
      source.emplace_back(r["StopSequence"].get<std::int64_t>(), r["BusStopCode"]);
    }
  }
  std::sort(source.begin(), source.end());

  auto rows = query(db_,
                    "SELECT SR_ROUT_SEQ, SR_BS_CODE, SR_DISTANCE FROM BUS_ROUTES WHERE "
                    "SR_SVC_NUM = '10' AND SR_SVC_DIR = 1 ORDER BY SR_ROUT_SEQ");
  ASSERT_EQ(rows.size(), source.size());
  ASSERT_EQ(rows.size(), 74u);
  double previous = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]["SR_ROUT_SEQ"], static_cast<std::int64_t>(i + 1));
    EXPECT_EQ(rows[i]["SR_BS_CODE"], source[i].second) << "position " << i + 1;
    double km = rows[i]["SR_DISTANCE"];
    EXPECT_GE(km, previous) << "position " << i + 1;
    previous = km;
  }
  EXPECT_EQ(rows.front()["SR_BS_CODE"], "75009");
  EXPECT_EQ(rows.back()["SR_BS_CODE"], "16009");
  EXPECT_DOUBLE_EQ(rows.back()["SR_DISTANCE"].get<double>(), 31.6);
}

TEST_F(RealImport, ServiceHoursAreTheSourceTimesOnTheirServiceDay) {
  // Every time of the source, read here on its own terms, against the stored row of its stop.
  std::map<std::tuple<std::string, std::int64_t, std::string>, std::vector<json>> stored;
  for (const json& row : query(db_, "SELECT * FROM BUS_HOURS")) {
    stored[{row["SH_SVC_NUM"], row["SH_SVC_DIR"], row["SH_BS_CODE"]}].push_back(row);
  }
  const char* fields[] = {"WD_FirstBus", "WD_LastBus",   "SAT_FirstBus",
                          "SAT_LastBus", "SUN_FirstBus", "SUN_LastBus"};
  const char* columns[] = {"SH_WD_FIRST", "SH_WD_LAST",   "SH_SAT_FIRST",
                           "SH_SAT_LAST", "SH_SUN_FIRST", "SH_SUN_LAST"};
  std::size_t midnights = 0;
  std::size_t checked = 0;
  for (const json& r :
       json::parse(testing_support::readText(dataDir() / "datamall/BusRoutes.json"))) {
    auto rows = stored.find({r["ServiceNo"], r["Direction"], r["BusStopCode"]});
    ASSERT_NE(rows, stored.end()) << r.dump();
    for (int i = 0; i < 6; ++i) {
      const std::string text = r[fields[i]];
      json expected = nullptr;
      if (text != "-") {
        const int minute = std::stoi(text.substr(0, 2)) * 60 + std::stoi(text.substr(2));
        expected = minute < 180 ? minute + 1440 : minute;
        if (text == "2400") ++midnights;
      }
      // A loop's first and last stop are one code: one of its rows must match.
      EXPECT_TRUE(std::any_of(rows->second.begin(), rows->second.end(), [&](const json& row) {
        return row[columns[i]] == expected;
      })) << r.dump();
      ++checked;
    }
  }
  EXPECT_EQ(checked, 6u * 25'450u);
  EXPECT_EQ(midnights, 836u);
  auto nulls = query(db_,
                     "SELECT sum(SH_WD_FIRST IS NULL) AS WD, sum(SH_SAT_FIRST IS NULL) AS SAT, "
                     "sum(SH_SUN_LAST IS NULL) AS SUN FROM BUS_HOURS");
  EXPECT_EQ(json(nulls), json::parse(R"([{"WD": 533, "SAT": 3737, "SUN": 4127}])"));
}

TEST_F(RealImport, DirectionsWithGapsOrALateStartAreNumberedFromOne) {
  // 195 direction 1 starts at StopSequence 2 in the source; no direction may have a gap.
  auto first = query(db_,
                     "SELECT min(SR_ROUT_SEQ) AS LO, max(SR_ROUT_SEQ) AS HI, count(*) AS N "
                     "FROM BUS_ROUTES WHERE SR_SVC_NUM = '195' AND SR_SVC_DIR = 1");
  EXPECT_EQ(first[0]["LO"], 1);
  EXPECT_EQ(first[0]["HI"], first[0]["N"]);
  auto broken = query(db_,
                      "SELECT SR_SVC_NUM, SR_SVC_DIR FROM BUS_ROUTES GROUP BY SR_SVC_NUM, "
                      "SR_SVC_DIR HAVING min(SR_ROUT_SEQ) <> 1 OR max(SR_ROUT_SEQ) <> count(*)");
  EXPECT_TRUE(broken.empty()) << json(broken).dump();
  EXPECT_NE(report_.find("158 route directions with gaps in StopSequence"), std::string::npos);
  EXPECT_NE(report_.find("8 route directions starting at a StopSequence above 1"),
            std::string::npos);
}

TEST_F(RealImport, InterchangesAreOneRowWithTheirCodesInLineOrder) {
  struct Station {
    const char* name;
    const char* code;
  };
  // As at 2015-06-27: Downtown Line stage 2 (DT1..DT13) opened in December 2015, Tanah Merah's
  // "CG" is the Changi branch node, Sengkang's second STC node closes its loop.
  const Station stations[] = {
      {"Dhoby Ghaut", "NS24/NE6/CC1"}, {"Marina Bay", "NS27/CE2"}, {"Tanah Merah", "EW4"},
      {"Bukit Panjang", "BP6"},        {"Sengkang", "NE16/STC"},   {"Promenade", "CC4/DT15"},
      {"Choa Chu Kang", "NS4/BP1"},    {"Kupang", "SW3"},          {"Expo", "CG1"},
  };
  for (const Station& s : stations) {
    auto rows =
        query(db_, "SELECT STN_CODE FROM MRT_STATIONS WHERE STN_NAME = ?", json::array({s.name}));
    ASSERT_EQ(rows.size(), 1u) << s.name;
    EXPECT_EQ(rows[0]["STN_CODE"], s.code) << s.name;
  }
  for (const char* absent : {"Canberra", "Woodlands North", "Cashew", "Tuas Link"}) {
    EXPECT_TRUE(
        query(db_, "SELECT 1 FROM MRT_STATIONS WHERE STN_NAME = ?", json::array({absent})).empty())
        << absent;
  }
  EXPECT_EQ(count("MRT_STATIONS"), 128);
}

TEST_F(RealImport, HeadwaysWithoutServiceAreStoredAsZero) {
  // 118A direction 1 runs only in the morning peak: "06-66", then "-" three times.
  auto rows = query(db_,
                    "SELECT SI_FREQ_AM_PK, SI_FREQ_AM_OF, SI_FREQ_PM_PK, SI_FREQ_PM_OF FROM "
                    "BUS_SERVICES WHERE SI_SVC_NUM = '118A' AND SI_SVC_DIR = 1");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], json::parse(R"({"SI_FREQ_AM_PK": "06-66", "SI_FREQ_AM_OF": "0",
    "SI_FREQ_PM_PK": "0", "SI_FREQ_PM_OF": "0"})"));
  auto dashes = query(db_,
                      "SELECT count(*) AS N FROM BUS_SERVICES WHERE '-' IN (SI_FREQ_AM_PK, "
                      "SI_FREQ_AM_OF, SI_FREQ_PM_PK, SI_FREQ_PM_OF)");
  EXPECT_EQ(dashes[0]["N"], 0);
}

TEST(BuiltDatabase, TheBuildShipsTheCompressedCopyOfThePlainDatabase) {
  fs::path plain = import_test::builtDatabase();
  fs::path shipped = testing_support::installDir() / "20150627b.db";
  ASSERT_TRUE(fs::exists(plain));
  ASSERT_TRUE(fs::exists(shipped));
  const std::vector<std::uint8_t> bytes = testing_support::readBytes(shipped);
  ASSERT_GE(bytes.size(), 2u);
  const std::uint8_t header[2] = {bytes[0], bytes[1]};
  // A zlib stream: deflate with a 32K window, header checksum a multiple of 31.
  EXPECT_EQ(header[0], 0x78);
  EXPECT_EQ((header[0] * 256 + header[1]) % 31, 0);
  if (fs::is_directory(dataDir() / "datamall")) {
    EXPECT_GT(query(plain, "SELECT count(*) AS N FROM BUS_STOPS")[0]["N"].get<int>(), 5000);
  }
}

}  // namespace
