// The importer on small invented datasets: each input shape, each rule of the mapping, and the
// faults that must stop it without leaving a database behind.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/codec/zlib_stream.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tests/support/run_program.h"
#include "tests/tools/import_data/database_reader.h"

namespace {

namespace fs = std::filesystem;
using import_test::query;
using nlohmann::json;
using testing_support::ProgramRun;
using testing_support::runProgram;
using testing_support::TempDir;
using testing_support::toolPath;

fs::path smallData() {
  return testing_support::testDataDir() / "import_data" / "small";
}

// Runs the built tool as a process of its own, so the tests judge it by its exit code, its
// messages and the files it leaves. The codes expected below are 0 for a finished import, 1 for
// faulty data and 2 for a malformed option.
ProgramRun importer(const std::vector<std::string>& args) {
  return runProgram(toolPath("import-data"), args);
}

// Imports the small dataset anew for each test, as SetUp runs before every one of them; a test may
// therefore write further files into dir_ without disturbing another. If the import fails, the
// ASSERT in SetUp keeps the test body from running on a missing database.
class SmallImport : public ::testing::Test {
protected:
  // The fixture's stations open around 2015-06-27, the network these cases were written at.
  void SetUp() override {
    // Neither "plain" nor "app" exists at this point, so the importer has to create the folders of
    // both outputs itself.
    ProgramRun run = importer({"--data", smallData().string(), "--out", db_.string(), "--ship",
                               shipped_.string(), "--date", "2015-06-27"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    output_ = run.output;
  }

  // Must stay ahead of db_ and shipped_: members are initialised in the order of declaration, and
  // both paths are built from dir_.path().
  TempDir dir_;
  fs::path db_ = dir_.path() / "plain" / "20150627b.db";
  fs::path shipped_ = dir_.path() / "app" / "20150627b.db";
  // What the importer printed, kept for the tests that look for its counts of dropped or repeated
  // records.
  std::string output_;
};

TEST_F(SmallImport, StopsFromPagedRepliesKeepTheirCodesAsText) {
  auto rows = query(db_, "SELECT * FROM BUS_STOPS ORDER BY BS_CODE");
  // Wrapping the rows in one JSON array lets a single comparison cover row count, order, column
  // names and types: a code stored as the number 90001 would not equal the text "90001". Stop
  // 90004 shows that a stop at position 0, 0 is kept and not dropped.
  EXPECT_EQ(json(rows), json::parse(R"([
    {"BS_CODE": "90001", "BS_ROAD": "Alpha Rd", "BS_NAME": "Alpha Int",
     "LATITUDE": 1.3001, "LONGITUDE": 103.8001},
    {"BS_CODE": "90002", "BS_ROAD": "Alpha Rd", "BS_NAME": "Opp Alpha Int",
     "LATITUDE": 1.3005, "LONGITUDE": 103.8009},
    {"BS_CODE": "90003", "BS_ROAD": "Beta Ave", "BS_NAME": "Beta Stn",
     "LATITUDE": 1.3102, "LONGITUDE": 103.8107},
    {"BS_CODE": "90004", "BS_ROAD": "Gamma St", "BS_NAME": "Depot",
     "LATITUDE": 0.0, "LONGITUDE": 0.0}])"));
}

TEST_F(SmallImport, ServicesFromCsvWithHeadwaysAndWithoutDirectionsThatHaveNoRoute) {
  auto rows = query(db_, "SELECT * FROM BUS_SERVICES ORDER BY SI_SVC_NUM, SI_SVC_DIR");
  // "-" is stored as "0", every other headway text as it stands; 7A has no route rows.
  EXPECT_EQ(json(rows), json::parse(R"([
    {"SI_SVC_NUM": "7", "SI_SVC_DIR": 1, "SI_BS_CODE_ST": "90001", "SI_BS_CODE_END": "90003",
     "SI_OP": "SBST", "SI_SVC_CAT": "TRUNK", "SI_FREQ_AM_PK": "05-08", "SI_FREQ_AM_OF": "0",
     "SI_FREQ_PM_PK": "10", "SI_FREQ_PM_OF": "8-12"},
    {"SI_SVC_NUM": "7", "SI_SVC_DIR": 2, "SI_BS_CODE_ST": "90003", "SI_BS_CODE_END": "90001",
     "SI_OP": "SBST", "SI_SVC_CAT": "TRUNK", "SI_FREQ_AM_PK": "5-08", "SI_FREQ_AM_OF": "8-12",
     "SI_FREQ_PM_PK": "10", "SI_FREQ_PM_OF": "0"},
    {"SI_SVC_NUM": "8", "SI_SVC_DIR": 1, "SI_BS_CODE_ST": "90002", "SI_BS_CODE_END": "90002",
     "SI_OP": "TTS", "SI_SVC_CAT": "FEEDER", "SI_FREQ_AM_PK": "12-15", "SI_FREQ_AM_OF": "12-15",
     "SI_FREQ_PM_PK": "12-15", "SI_FREQ_PM_OF": "12-15"}])"));
  // A drop must be announced as well as made, with the service and direction named so that it can
  // be traced in the source.
  EXPECT_NE(output_.find("1 service directions without route rows (7A dir 2)"), std::string::npos)
      << output_;
}

TEST_F(SmallImport, RouteStopsAreNumberedByPositionFromOne) {
  // Sequence numbers 2, 5, 6 must come out as 1, 2, 3 in that order, whatever the order of the
  // records. Service 8 is a loop that calls at 90002 in positions 1 and 3, so a stop code alone
  // does not identify a row within a direction; the position does.
  auto rows = query(db_,
                    "SELECT SR_SVC_NUM AS N, SR_SVC_DIR AS D, SR_ROUT_SEQ AS S, SR_BS_CODE AS C, "
                    "SR_DISTANCE AS KM FROM BUS_ROUTES ORDER BY N, D, S");
  // Service 7 direction 1 is numbered 2, 5, 6 in the source and listed out of order.
  EXPECT_EQ(json(rows), json::parse(R"([
    {"N": "7", "D": 1, "S": 1, "C": "90001", "KM": 0.0},
    {"N": "7", "D": 1, "S": 2, "C": "90002", "KM": 1.2},
    {"N": "7", "D": 1, "S": 3, "C": "90003", "KM": 2.5},
    {"N": "7", "D": 2, "S": 1, "C": "90003", "KM": 0.0},
    {"N": "7", "D": 2, "S": 2, "C": "90001", "KM": 2.4},
    {"N": "8", "D": 1, "S": 1, "C": "90002", "KM": 0.0},
    {"N": "8", "D": 1, "S": 2, "C": "90004", "KM": 0.8},
    {"N": "8", "D": 1, "S": 3, "C": "90002", "KM": 1.9}])"));
  // The reverse of the case above, where a service had no route: here a route row has no service.
  // It is absent from the rows just compared and is counted in the output.
  EXPECT_NE(output_.find("1 route rows of a service direction BusServices lacks"),
            std::string::npos)
      << output_;
}

TEST_F(SmallImport, ServiceHoursKeepTheirRouteKeyAndPutEarlyMorningsOnTheDayBefore) {
  // Times are minutes from the start of the service day, with 1440 added to those below 180. So
  // 05:30 is 5 * 60 + 30 = 330 and 23:41 is 1421, while 00:03 becomes 3 + 1440 = 1443 and 02:59
  // becomes 179 + 1440 = 1619. 03:00 is the first time left alone, at 180. This way a last bus
  // after midnight still compares as later than the evening's buses.
  auto rows = query(db_,
                    "SELECT SH_SVC_NUM AS N, SH_ROUT_SEQ AS S, SH_BS_CODE AS C, SH_WD_FIRST AS WF, "
                    "SH_WD_LAST AS WL, SH_SAT_FIRST AS AF, SH_SAT_LAST AS AL, SH_SUN_FIRST AS UF, "
                    "SH_SUN_LAST AS UL FROM BUS_HOURS ORDER BY N, S");
  // Only two records carry hours; the renumbered positions 1 and 2 of 7 dir 1. 00:00 to
  // 02:59 count on from the day before's 24:00 (1440); 03:00 starts a day; "-" is NULL.
  EXPECT_EQ(json(rows), json::parse(R"([
    {"N": "7", "S": 1, "C": "90001", "WF": 330, "WL": 1421, "AF": 1440, "AL": 1619, "UF": 180,
     "UL": 1439},
    {"N": "7", "S": 2, "C": "90002", "WF": 332, "WL": 1443, "AF": 360, "AL": 1440, "UF": null,
     "UL": null}])"));
}

TEST_F(SmallImport, HolidaysAreOneRowPerDateInDateOrder) {
  // Has no ORDER BY on purpose of the check: the rows must come back in date order from the table
  // as it was written.
  auto rows = query(db_, "SELECT HOL_DATE AS D, HOL_NAME AS N FROM HOLIDAYS");
  EXPECT_EQ(json(rows), json::parse(R"([{"D": "2024-01-01", "N": "New Year's Day"},
    {"D": "2024-12-25", "N": "Christmas Day"}])"));
  // A date that occurs again adds no second row; it is only counted here.
  EXPECT_NE(output_.find("1 holiday dates given before"), std::string::npos) << output_;
}

// The holidays folder is optional, unlike the bus services, whose absence stops the import in the
// MissingFile case below. The importer must say that the folder is absent, and the table must
// still exist, empty, so that queries on it keep working.
TEST(HolidayImport, AFolderWithoutHolidaysRunsEveryDayOnWeekdayRules) {
  TempDir dir;
  fs::path data = dir.path() / "data";
  // Works on a copy, because the folder is removed next and the dataset is shared by the other
  // tests.
  fs::copy(smallData(), data, fs::copy_options::recursive);
  fs::remove_all(data / "holidays");
  fs::path db = dir.path() / "out.db";
  ProgramRun run = importer({"--data", data.string(), "--out", db.string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("no holidays folder"), std::string::npos) << run.output;
  EXPECT_EQ(query(db, "SELECT count(*) AS N FROM HOLIDAYS")[0]["N"], 0);
}

TEST_F(SmallImport, StationsAreOneRowPerStationWithCodesInLineOrder) {
  auto rows = query(db_, "SELECT * FROM MRT_STATIONS ORDER BY STN_NAME");
  // Alpha's DT9 opens after the release date; Beta's CG is a branch node; Gamma's
  // second STC closes a loop; Delta opens on the release date itself.
  ASSERT_EQ(rows.size(), 4u);
  // Three nodes of one name make one row, their codes joined by "/". The order is that of the
  // lines, not of the alphabet, which would put CC3 first.
  EXPECT_EQ(rows[0]["STN_CODE"], "NS1/EW2/CC3");
  EXPECT_EQ(rows[0]["STN_NAME"], "Alpha");
  // The tolerance only absorbs floating-point rounding; the three nodes still have to yield this
  // one position.
  EXPECT_NEAR(rows[0]["LATITUDE"].get<double>(), 1.31, 1e-12);
  EXPECT_NEAR(rows[0]["LONGITUDE"].get<double>(), 103.81, 1e-12);
  EXPECT_EQ(rows[1]["STN_CODE"], "EW4");
  EXPECT_EQ(rows[2]["STN_CODE"], "SE1");
  EXPECT_EQ(rows[3]["STN_CODE"], "STC");
}

TEST_F(SmallImport, AnotherReleaseDateTakesTheNetworkOfThatDay) {
  fs::path later = dir_.path() / "later.db";
  ProgramRun run =
      importer({"--data", smallData().string(), "--out", later.string(), "--date", "2020-01-01"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto rows = query(later, "SELECT STN_CODE FROM MRT_STATIONS WHERE STN_NAME = 'Alpha'");
  ASSERT_EQ(rows.size(), 1u);
  // By 2020 DT9 is open, so it joins the codes that the fixture's date gives, at the end.
  EXPECT_EQ(rows[0]["STN_CODE"], "NS1/EW2/CC3/DT9");
  // Writes to the same path again, so a successful import must replace the earlier database. In
  // 2003 Alpha has not yet got its CC3, and Gamma and Delta are not open at all, which leaves two
  // rows.
  run = importer({"--data", smallData().string(), "--out", later.string(), "--date", "2003-01-17"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(json(query(later, "SELECT STN_CODE FROM MRT_STATIONS ORDER BY STN_NAME")),
            json::parse(R"([{"STN_CODE": "NS1/EW2"}, {"STN_CODE": "EW4"}])"));
}

// The release stamp, PRAGMA user_version: days since 2000-01-01 of the network's day times
// 40,000, plus those of the bus snapshot, plus one (worked out by hand: 5,656 and 9,028 days).
TEST_F(SmallImport, TheFileCarriesTheReleaseStampOfItsDates) {
  // at(0) throws when the query returned no row, where [0] would read past the end of the vector.
  const auto stamp = [](const fs::path& file) {
    return query(file, "PRAGMA user_version").at(0)["user_version"].get<long long>();
  };
  // Comes to 226,240,000 + 9,028 + 1 = 226,249,029, well within the signed 32 bits SQLite keeps
  // for user_version. As the snapshot's days stay below 40,000, a later network date always
  // outweighs any snapshot date, and the snapshot decides only between equal networks. The plus
  // one keeps the stamp off 0, which is what SQLite reports for a file that was never stamped. No
  // snapshot date was passed in SetUp, so the importer has to arrive at 2024-09-19 without the
  // option.
  EXPECT_EQ(stamp(db_), 5'656LL * 40'000 + 9'028 + 1) << "2015-06-27 and 2024-09-19";
  fs::path other = dir_.path() / "other.db";
  struct Case {
    std::vector<std::string> dates;
    long long stamp;
  };
  // The first case moves the network date and keeps the snapshot, the second does the reverse by
  // 12 days, so each half of the stamp is seen to change alone.
  const Case cases[] = {
      {{"--date", "2024-09-19", "--snapshot-date", "2024-09-19"}, 9'028LL * 40'000 + 9'028 + 1},
      {{"--date", "2015-06-27", "--snapshot-date", "2024-10-01"}, 5'656LL * 40'000 + 9'040 + 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--data", smallData().string(), "--out", other.string()};
    args.insert(args.end(), c.dates.begin(), c.dates.end());
    ProgramRun run = importer(args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Entries 1 and 3 are the two dates, each following its option name; a new case has to keep
    // that layout.
    EXPECT_EQ(stamp(other), c.stamp) << c.dates[1] << " " << c.dates[3];
  }
  ProgramRun bad = importer(
      {"--data", smallData().string(), "--out", other.string(), "--snapshot-date", "2024-9-19"});
  // A month without its leading zero is refused as a wrong option, with code 2 and not the 1 of
  // faulty data.
  EXPECT_EQ(bad.exitCode, 2) << bad.output;
}

TEST_F(SmallImport, LandmarksAndPostcodesKeepSixDigitCodesOnce) {
  // "Zeta" sorts before "alpha plaza" because the text is compared byte by byte and capitals come
  // first. The comma in "Zeta, The Mall" must survive the CSV reading as part of the name.
  EXPECT_EQ(json(query(db_, "SELECT * FROM LANDMARKS ORDER BY CAT, PLACE")), json::parse(R"([
    {"CAT": "Mall", "PLACE": "Zeta, The Mall", "POSTCODE": "123456"},
    {"CAT": "Mall", "PLACE": "alpha plaza", "POSTCODE": "234567"},
    {"CAT": "School", "PLACE": "Gamma School", "POSTCODE": "345678"}])"));
  // Gamma School's 345678 is not among these rows, so a landmark is kept even when its postcode
  // has no known position.
  EXPECT_EQ(json(query(db_, "SELECT * FROM POSTCODES ORDER BY POSTCODE")), json::parse(R"([
    {"POSTCODE": "123456", "LATITUDE": 1.3, "LONGITUDE": 103.8},
    {"POSTCODE": "234567", "LATITUDE": 1.31, "LONGITUDE": 103.81}])"));
}

TEST_F(SmallImport, TheShippedCopyIsTheDatabaseAsOneZlibStream) {
  std::string plain = testing_support::readText(db_);
  std::string shipped = testing_support::readText(shipped_);
  ASSERT_FALSE(plain.empty());
  // Rules out a stream that merely wraps the database uncompressed, which would pass the
  // comparison below.
  EXPECT_LT(shipped.size(), plain.size());
  auto inflated = platform::codec::inflateZlib(
      std::span(reinterpret_cast<const std::uint8_t*>(shipped.data()), shipped.size()));
  ASSERT_TRUE(inflated.has_value());
  // Compares every byte, so the shipped file has to come from the very database written to --out,
  // stamp and indexes included.
  EXPECT_EQ(std::string(inflated->begin(), inflated->end()), plain);
}

// With --empty the importer needs no --data. The result must still have each table of a full
// import, so that code opening it finds the schema it expects, and the output must say EMPTY so
// that nobody takes it for real data.
TEST(EmptyImport, WritesTheSchemaWithoutRows) {
  TempDir dir;
  fs::path db = dir.path() / "empty.db";
  ProgramRun run = importer({"--empty", "--out", db.string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("EMPTY"), std::string::npos);
  auto tables = query(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
  // The six tables, the service hours and holidays, the search indexes beside them (the
  // R*Tree with its own three tables), and the planner's statistics.
  EXPECT_EQ(json(tables), json::parse(R"([{"name": "BUS_HOURS"}, {"name": "BUS_ROUTES"},
    {"name": "BUS_SERVICES"}, {"name": "BUS_SERVICES_NUMBER_KEY"},
    {"name": "BUS_SERVICES_NUMBER_TAILS"}, {"name": "BUS_STOPS"}, {"name": "BUS_STOPS_BOX"},
    {"name": "BUS_STOPS_BOX_node"}, {"name": "BUS_STOPS_BOX_parent"},
    {"name": "BUS_STOPS_BOX_rowid"}, {"name": "HOLIDAYS"}, {"name": "LANDMARKS"},
    {"name": "MRT_STATIONS"}, {"name": "POSTCODES"}, {"name": "sqlite_stat1"}])"));
  // This table is filled even without input: its rows belong to the schema, not to the imported
  // data, so an empty database without them would be incomplete.
  EXPECT_EQ(query(db, "SELECT count(*) AS N FROM BUS_SERVICES_NUMBER_TAILS")[0]["N"], 64);
  EXPECT_EQ(query(db, "SELECT count(*) AS N FROM BUS_STOPS")[0]["N"], 0);
}

// Copies the small dataset, replaces one file (or removes it when the content is null), and
// runs the importer on the copy.
struct BadInput {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits or
  // underscores, as GoogleTest demands.
  const char* name;
  const char* file;                   // relative to the data folder
  const char* content;                // nullptr removes the file
  // Each part is searched for on its own, so their order in the message does not matter.
  std::vector<std::string> expected;  // parts of the message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadInput. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const BadInput& c, std::ostream* os) {
  *os << c.name;
}

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

// Everything but one file is the good dataset, so the failure and its message can only come from
// the damage done here. The message must lead to the exact place, and neither output may exist
// afterwards.
TEST_P(BadInputTest, NamesTheFileAndRecordAndLeavesNoDatabase) {
  const BadInput& c = GetParam();
  TempDir dir;
  fs::path data = dir.path() / "data";
  fs::copy(smallData(), data, fs::copy_options::recursive);
  if (c.content == nullptr) {
    fs::remove(data / c.file);
  } else {
    // The unnamed stream is closed at the end of this statement, so the new content is fully on
    // disk before the importer starts.
    std::ofstream(data / c.file, std::ios::trunc) << c.content;
  }
  fs::path db = dir.path() / "out" / "20150627b.db";
  fs::path shipped = dir.path() / "app" / "20150627b.db";
  ProgramRun run =
      importer({"--data", data.string(), "--out", db.string(), "--ship", shipped.string()});
  EXPECT_EQ(run.exitCode, 1) << run.output;
  for (const std::string& part : c.expected) {
    EXPECT_NE(run.output.find(part), std::string::npos) << "missing \"" << part << "\" in\n"
                                                        << run.output;
  }
  EXPECT_FALSE(fs::exists(db));
  EXPECT_FALSE(fs::exists(shipped));
  // The importer may or may not have created the folder before it met the fault; if it did, no
  // temporary or partial file may remain in it.
  if (fs::exists(db.parent_path())) {
    EXPECT_TRUE(fs::is_empty(db.parent_path()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Importer, BadInputTest,
    ::testing::Values(
        BadInput{
            "DirectionNotANumber",
            "datamall/BusRoutes.json",
            R"([{"ServiceNo": "7", "Direction": 1, "StopSequence": 1, "BusStopCode": "90001", "Distance": 0},
{"ServiceNo": "7", "Direction": "one", "StopSequence": 2, "BusStopCode": "90002", "Distance": 1}])",
            {"BusRoutes.json record 2", "\"Direction\"", "\"one\""}},
        BadInput{
            "RouteNamesAnUnknownStop",
            "datamall/BusRoutes.json",
            R"([{"ServiceNo": "7", "Direction": 1, "StopSequence": 1, "BusStopCode": "99999", "Distance": 0}])",
            {"BusRoutes.json record 1", "\"99999\"", "BusStops.json"}},
        BadInput{
            "LastBusPastMidnightHour",
            "datamall/BusRoutes.json",
            R"([{"ServiceNo": "7", "Direction": 1, "StopSequence": 1, "BusStopCode": "90001", "Distance": 0, "WD_FirstBus": "0530", "WD_LastBus": "2341", "SAT_FirstBus": "-", "SAT_LastBus": "-", "SUN_FirstBus": "-", "SUN_LastBus": "2460"}])",
            {"BusRoutes.json record 1", "\"SUN_LastBus\"", "\"2460\""}},
        BadInput{
            "FirstBusAfter2400",
            "datamall/BusRoutes.json",
            R"([{"ServiceNo": "7", "Direction": 1, "StopSequence": 1, "BusStopCode": "90001", "Distance": 0, "WD_FirstBus": "0530", "WD_LastBus": "2341", "SAT_FirstBus": "-", "SAT_LastBus": "-", "SUN_FirstBus": "-", "SUN_LastBus": "2401"}])",
            {"BusRoutes.json record 1", "\"SUN_LastBus\"", "\"2401\""}},
        BadInput{
            "FirstBusNotFourDigits",
            "datamall/BusRoutes.json",
            R"([{"ServiceNo": "7", "Direction": 1, "StopSequence": 1, "BusStopCode": "90001", "Distance": 0, "WD_FirstBus": "530"}])",
            {"BusRoutes.json record 1", "\"WD_FirstBus\"", "\"530\""}},
        BadInput{
            "FirstBusGivenAsANumber",
            "datamall/BusRoutes.json",
            R"([{"ServiceNo": "7", "Direction": 1, "StopSequence": 1, "BusStopCode": "90001", "Distance": 0, "WD_FirstBus": 530}])",
            {"BusRoutes.json record 1", "\"WD_FirstBus\" is not text"}},
        BadInput{"HolidayDateMalformed",
                 "holidays/holidays.csv",
                 "date,name,observed\n2024-13-01,Nowhere Day,no\n",
                 {"holidays.csv line 2", "\"2024-13-01\""}},
        BadInput{"StopCodeGivenAsANumber",
                 "datamall/BusStops.json",
                 R"([{"BusStopCode": 1012, "RoadName": "Victoria St"}])",
                 {"BusStops.json record 1", "\"BusStopCode\" is not text"}},
        BadInput{"PageWithoutRecords",
                 "datamall/BusStops.json",
                 R"({"odata.metadata": "x", "value": [{"BusStopCode": "90001"}]}
{"odata.metadata": "x", "value": 5})",
                 {"BusStops.json: page 2"}},
        BadInput{"TruncatedJson",
                 "datamall/BusStops.json",
                 R"([{"BusStopCode": "90001", "RoadName": )",
                 {"BusStops.json: not valid JSON"}},
        BadInput{"ServiceOriginUnknown",
                 "datamall/BusServices.csv",
                 "ServiceNo,Operator,Direction,Category,OriginCode,DestinationCode\n"
                 "7,SBST,1,TRUNK,90001,90003\n7,SBST,2,TRUNK,12345,90001\n",
                 {"BusServices.csv line 3", "OriginCode \"12345\""}},
        BadInput{"MissingFile",
                 "datamall/BusServices.csv",
                 nullptr,
                 {"missing input", "BusServices.json", "BusServices.csv"}},
        BadInput{"StationLineShort",
                 "rail/stations.csv",
                 "node_id,code,name,lat,lng,opening_date\n0,NS1,Alpha,1.3,103.8,1990-01-01\n"
                 "1,EW2,Alpha,1.3\n",
                 {"stations.csv: line 3", "4 fields where the header has 6"}},
        BadInput{"StationCodeMalformed",
                 "rail/stations.csv",
                 "node_id,code,name,lat,lng,opening_date\n0,N-1,Alpha,1.3,103.8,1990-01-01\n",
                 {"stations.csv line 2", "\"N-1\""}},
        BadInput{"OpeningDateMalformed",
                 "rail/stations.csv",
                 "node_id,code,name,lat,lng,opening_date\n0,NS1,Alpha,1.3,103.8,soon\n",
                 {"stations.csv line 2", "opening_date"}},
        BadInput{"UnclosedQuote",
                 "landmarks/landmarks.csv",
                 "CAT,PLACE,POSTCODE\nMall,\"Zeta, The Mall,123456\n",
                 {"landmarks.csv: line 2", "never closed"}},
        BadInput{"PostcodeLatitudeNotANumber",
                 "postcodes/postcodes.csv",
                 "POSTCODE,LATITUDE,LONGITUDE\n123456,north,103.8\n",
                 {"postcodes.csv line 2", "\"LATITUDE\" is not a number"}}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

// Covers a re-import over an existing database, where the cases above start with none: a failed
// run must not truncate, alter or delete what an earlier one produced.
TEST(BadInput, AFailedImportLeavesAnEarlierDatabaseUntouched) {
  TempDir dir;
  fs::path data = dir.path() / "data";
  fs::copy(smallData(), data, fs::copy_options::recursive);
  fs::path db = dir.path() / "20150627b.db";
  ASSERT_EQ(importer({"--data", data.string(), "--out", db.string()}).exitCode, 0);
  std::string before = testing_support::readText(db);
  // Cut short inside a record, this is not valid JSON, so the second run fails while the database
  // of the first is in place.
  std::ofstream(data / "datamall" / "BusRoutes.json", std::ios::trunc) << "[{]";
  ProgramRun run = importer({"--data", data.string(), "--out", db.string()});
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_EQ(testing_support::readText(db), before);
  // The two entries are the data folder and the database; a third would be a working file left
  // behind by the failed run.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

}  // namespace
