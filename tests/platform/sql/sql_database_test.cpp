/*
 * Runs SQL text against a real SQLite file and checks what comes back: JSON rows, change counts or
 * an error message. Each fixture test gets its own database, built from a script in a temporary
 * directory, so a write in one test cannot reach another. Test bodies mostly go through two
 * helpers around execute, one expecting a result and the other an error; the wrong outcome becomes
 * a test failure. The open tests at the end use no fixture, because there opening itself has to
 * fail.
 */
#include "platform/sql/sql_database.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/platform/sql/sql_fixture.h"
#include "tests/support/paths.h"

namespace {

using nlohmann::json;
using platform::SqlDatabase;
using platform::SqlError;
using platform::SqlOutcome;
using platform::SqlResult;

class SqlDatabaseTest : public ::testing::Test {
protected:
  void SetUp() override {
    file_ = dir_.path() / "stops.db";
    sql_test::createDatabase(file_, sql_test::kStopsScript);
    auto opened = SqlDatabase::open(file_);
    // A fatal failure here makes GoogleTest skip the test body, so db_ is filled whenever a body
    // runs. The streamed message is evaluated only on failure, so std::get<SqlError> cannot throw
    // after a good open.
    ASSERT_TRUE(std::holds_alternative<SqlDatabase>(opened)) << std::get<SqlError>(opened).message;
    db_.emplace(std::move(std::get<SqlDatabase>(opened)));
  }

  // An error is recorded without ending the test, which then goes on with an empty result.
  SqlResult rows(const std::string& text, const json& params = nullptr) {
    SqlOutcome outcome = db_->execute(text, params);
    if (auto* error = std::get_if<SqlError>(&outcome)) {
      ADD_FAILURE() << text << ": " << error->message;
      return {};
    }
    return std::get<SqlResult>(std::move(outcome));
  }

  // Returns the message so callers can look for a phrase in it. An unexpected success yields an
  // empty string, which fails the callers' own checks too.
  std::string failure(const std::string& text, const json& params = nullptr) {
    SqlOutcome outcome = db_->execute(text, params);
    if (auto* error = std::get_if<SqlError>(&outcome)) return error->message;
    ADD_FAILURE() << text << " was expected to fail";
    return {};
  }

  // Members are destroyed in reverse order, so the database goes before the directory that holds
  // its file.
  testing_support::TempDir dir_;
  std::filesystem::path file_;
  std::optional<SqlDatabase> db_;
};

TEST_F(SqlDatabaseTest, RowsAreKeyedByAliasInOrderAndKeepTheirTypes) {
  // Codes compare as text, where letters sort after digits, so descending order gives N1234,
  // 01013, 01012.
  SqlResult result = rows(
      "SELECT BS_CODE AS CODE, LATITUDE, length(BS_NAME) AS LEN, BS_ROAD, x'00ff' AS BYTES "
      "FROM BUS_STOPS ORDER BY BS_CODE DESC");
  ASSERT_EQ(result.rows.size(), 3u);
  EXPECT_EQ(result.rows[0]["CODE"], "N1234");
  EXPECT_TRUE(result.rows[0]["LATITUDE"].is_null());
  EXPECT_TRUE(result.rows[0]["BS_ROAD"].is_null());
  EXPECT_EQ(result.rows[1]["CODE"], "01013");
  EXPECT_EQ(result.rows[2]["CODE"], "01012");
  const json& row = result.rows[2];
  EXPECT_TRUE(row["CODE"].is_string());  // a text code keeps its leading zero
  EXPECT_TRUE(row["LATITUDE"].is_number_float());
  EXPECT_DOUBLE_EQ(row["LATITUDE"].get<double>(), 1.2968);
  EXPECT_TRUE(row["LEN"].is_number_integer());
  EXPECT_EQ(row["LEN"].get<std::int64_t>(), 19);
  ASSERT_TRUE(row["BYTES"].is_binary());
  // The blob begins with a zero byte, so reading it as a C string would lose both bytes.
  EXPECT_EQ(row["BYTES"].get_binary(), (std::vector<std::uint8_t>{0x00, 0xff}));
  EXPECT_FALSE(row.contains("BS_CODE"));
}

TEST_F(SqlDatabaseTest, EachParameterTypeIsBoundAsItsStorageType) {
  struct Case {
    json value;
    const char* storedAs;
    // Differs from value where SQLite has no matching type: true is stored as an integer and comes
    // back as 1.
    json readBack;
  };
  // 9000000000 is above the 32-bit limit of 4294967295, so a narrower bind would change it.
  const Case cases[] = {
      {"01012", "text", "01012"},
      {std::int64_t{42}, "integer", 42},
      {std::int64_t{-7}, "integer", -7},
      {std::uint64_t{9000000000}, "integer", 9000000000},
      {2.5, "real", 2.5},
      {nullptr, "null", nullptr},
      {true, "integer", 1},
      {json::binary({1, 2, 3}), "blob", json::binary({1, 2, 3})},
  };
  for (const Case& c : cases) {
    // ?1 appears twice but is one parameter, so a single value fills both columns and typeof
    // reports how that same value was bound.
    SqlResult result = rows("SELECT ?1 AS V, typeof(?1) AS T", json::array({c.value}));
    ASSERT_EQ(result.rows.size(), 1u) << c.value.dump();
    EXPECT_EQ(result.rows[0]["T"], c.storedAs) << c.value.dump();
    EXPECT_EQ(result.rows[0]["V"], c.readBack) << c.value.dump();
  }
}

TEST_F(SqlDatabaseTest, ValuesThatCannotBeBoundAreErrors) {
  EXPECT_NE(failure("SELECT ?1", json::array({json::array({1})})).find("array"), std::string::npos);
  // 1 << 63 is 9223372036854775808, one more than SQLite's signed 64-bit integer can hold; it must
  // be refused, not wrapped to a negative number.
  EXPECT_NE(failure("SELECT ?1", json::array({std::uint64_t{1} << 63})).find("too large"),
            std::string::npos);
}

TEST_F(SqlDatabaseTest, BoundTextIsNeverReadAsSql) {
  // Pasted between quotes, this value would make the condition true for all the stops. Bound, it
  // is just a code that no stop has.
  SqlResult result =
      rows("SELECT BS_CODE FROM BUS_STOPS WHERE BS_CODE = ?", json::array({"x' OR '1'='1"}));
  EXPECT_TRUE(result.rows.empty());
  result =
      rows("SELECT BS_NAME FROM BUS_STOPS WHERE BS_NAME = ?", json::array({"St. Joseph's Ch"}));
  EXPECT_EQ(result.rows.size(), 1u);
}

TEST_F(SqlDatabaseTest, NamedParametersBindFromAnObject) {
  // A key may carry the parameter's prefix (":lo") or leave it out ("hi" for @hi). Latitude 1.2968
  // lies below 1.297 and a null latitude matches no range, which leaves 01013.
  SqlResult result = rows("SELECT BS_CODE FROM BUS_STOPS WHERE LATITUDE BETWEEN :lo AND @hi",
                          json{{":lo", 1.297}, {"hi", 1.3}});
  ASSERT_EQ(result.rows.size(), 1u);
  EXPECT_EQ(result.rows[0]["BS_CODE"], "01013");
  EXPECT_NE(failure("SELECT :missing", json::object()).find(":missing"), std::string::npos);
}

TEST_F(SqlDatabaseTest, AParameterCountThatDoesNotMatchIsAnError) {
  // Too few values, no values at all, and a value with no placeholder to take it are each refused.
  EXPECT_FALSE(failure("SELECT ?, ?", json::array({1})).empty());
  EXPECT_FALSE(failure("SELECT ?", nullptr).empty());
  EXPECT_FALSE(failure("SELECT 1", json::array({1})).empty());
}

TEST_F(SqlDatabaseTest, OnlyOneStatementRunsPerCall) {
  EXPECT_NE(failure("CREATE TABLE A (X); DROP TABLE BUS_STOPS").find("one statement"),
            std::string::npos);
  // sqlite_master has a row for each table, so 0 shows that the CREATE before the semicolon did
  // not run either: the text is refused before anything executes.
  EXPECT_EQ(rows("SELECT count(*) AS N FROM sqlite_master WHERE name = 'A'").rows[0]["N"], 0);
  EXPECT_EQ(rows("SELECT count(*) AS N FROM BUS_STOPS").rows[0]["N"], 3);
  // A closing semicolon or comment is not a second statement.
  EXPECT_EQ(rows("SELECT 1 AS ONE; -- done\n").rows.size(), 1u);
}

TEST_F(SqlDatabaseTest, WritesReportChangesAndLastRowId) {
  SqlResult insert = rows("INSERT INTO BUS_STOPS VALUES (?, ?, ?, ?, ?)",
                          json::array({"99999", "Test Rd", "Test", 1.0, 103.0}));
  EXPECT_EQ(insert.rowsChanged, 1);
  // The table starts with three rows, and SQLite gives a new row the highest rowid plus one, hence
  // 4.
  EXPECT_EQ(insert.lastInsertRowId, 4);
  EXPECT_TRUE(insert.rows.empty());
  // SQLite's own change counter keeps its value from the last write, so passing it straight
  // through would report the insert's 1 here.
  SqlResult select = rows("SELECT * FROM BUS_STOPS");
  EXPECT_EQ(select.rowsChanged, 0);  // a query changes nothing
}

TEST_F(SqlDatabaseTest, ErrorsCarryTheEngineMessage) {
  EXPECT_NE(failure("SELECT * FROM NO_SUCH_TABLE").find("no such table"), std::string::npos);
  // A constraint failure names the constraint.
  EXPECT_NE(failure("INSERT INTO BUS_STOPS (BS_CODE) VALUES ('01012')").find("UNIQUE"),
            std::string::npos);
}

// A text is compiled once and its statement kept: later runs see their own values, the
// table's changes and none of an earlier run's state, whether that run ended early or failed.
TEST_F(SqlDatabaseTest, AKeptStatementRunsAgainWithItsOwnValues) {
  const std::string byCode = "SELECT BS_NAME FROM BUS_STOPS WHERE BS_CODE = ?1";
  EXPECT_EQ(rows(byCode, json::array({"01012"})).rows.size(), 1u);
  // Taken after the first run has compiled the text; the two runs that follow must leave it
  // unchanged.
  const std::size_t prepared = db_->preparedCount();
  EXPECT_EQ(rows(byCode, json::array({"no such stop"})).rows.size(), 0u);
  EXPECT_EQ(rows(byCode, json::array({"01012"})).rows.size(), 1u);
  EXPECT_EQ(db_->preparedCount(), prepared) << "the kept statement ran";

  // A failed run (a constraint) leaves the statement ready: the next run inserts.
  const std::string insert = "INSERT INTO BUS_STOPS VALUES (?1, ?2, ?3, ?4, ?5)";
  EXPECT_FALSE(failure(insert, json::array({"01012", "Dup Rd", "Dup", 1.0, 103.0})).empty());
  EXPECT_EQ(rows(insert, json::array({"99998", "New Rd", "New", 1.0, 103.0})).rowsChanged, 1);
  EXPECT_EQ(rows(byCode, json::array({"99998"})).rows.at(0)["BS_NAME"], "New");

  // A value is never carried over to a run that binds by name and leaves one out.
  const std::string named = "SELECT :a AS A, :b AS B";
  EXPECT_EQ(rows(named, json{{":a", 1}, {":b", 2}}).rows.at(0)["B"], 2);
  // Either outcome is accepted, an error or a null B. What must not appear is the 2 bound by the
  // run before.
  const SqlOutcome partly = db_->execute(named, json{{":a", 1}});
  if (const auto* result = std::get_if<SqlResult>(&partly)) {
    EXPECT_TRUE(result->rows.at(0)["B"].is_null()) << result->rows.at(0).dump();
  }
}

TEST_F(SqlDatabaseTest, TheKeptStatementsAreBounded) {
  // Each text is different, and there are more than twice as many as the cache may hold, so old
  // statements have to make way. The limit is checked after each run, not just at the end.
  for (std::size_t i = 0; i < SqlDatabase::kCachedStatements * 2 + 3; ++i) {
    rows("SELECT " + std::to_string(i) + " AS N");
    EXPECT_LE(db_->cachedStatements(), SqlDatabase::kCachedStatements);
  }
  // A text dropped from the cache must still run when it is asked for again.
  EXPECT_EQ(rows("SELECT 7 AS N").rows.at(0)["N"], 7);
}

TEST(SqlDatabaseOpen, AMissingFileIsAnErrorAndIsNotCreated) {
  testing_support::TempDir dir;
  auto file = dir.path() / "absent.db";
  // SQLite creates a missing file by default, so open has to ask for an existing one.
  auto opened = SqlDatabase::open(file);
  ASSERT_TRUE(std::holds_alternative<SqlError>(opened));
  EXPECT_NE(std::get<SqlError>(opened).message.find("absent.db"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(SqlDatabaseOpen, AFileThatIsNoDatabaseIsAnError) {
  testing_support::TempDir dir;
  auto file = dir.path() / "text.db";
  // The temporary stream closes at the end of this statement, so the text is on disk before open
  // reads it.
  std::ofstream(file) << "this is not a database, just some text long enough to be read\n";
  // SQLite does not read the file's header until first use, so open must touch the content to
  // report this itself instead of leaving it to the first query.
  auto opened = SqlDatabase::open(file);
  ASSERT_TRUE(std::holds_alternative<SqlError>(opened));
  EXPECT_NE(std::get<SqlError>(opened).message.find("not a database"), std::string::npos);
}

}  // namespace
