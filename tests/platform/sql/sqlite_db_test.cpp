// The SQLite wrapper on real database files: typed binds and reads, errors with the library's
// message, transactions, and the ways a database opens.
#include "platform/sql/sqlite_db.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/paths.h"

namespace {

namespace fs = std::filesystem;
using platform::sqlite::ColumnType;
using platform::sqlite::Database;
using platform::sqlite::Error;
using platform::sqlite::OpenMode;
using platform::sqlite::Statement;
using platform::sqlite::Transaction;
using Bytes = std::vector<std::uint8_t>;

// What a call that must fail threw: the library's result code and message.
template <class Call>
std::pair<int, std::string> errorOf(Call call) {
  // Only the wrapper's own error type is caught; any other exception passes through to the test. A
  // call that does not throw records a failure and yields code 0, which no expected error has.
  try {
    call();
  } catch (const Error& error) {
    return {error.code(), error.what()};
  }
  ADD_FAILURE() << "the call was expected to fail";
  return {0, ""};
}

class SqliteDbTest : public ::testing::Test {
protected:
  // The path is built from the directory and the database from the path, so the three members must
  // stay declared in this order, which is the order they are initialised in.
  SqliteDbTest() : file_(dir_.path() / "wrapper.db"), db_(Database::open(file_, OpenMode::Create)) {
    // V has no declared type, so SQLite stores each value just as it was bound. With a type such
    // as TEXT, a bound number would be converted and the typeof checks would fail.
    db_.exec("CREATE TABLE T (ID INTEGER PRIMARY KEY, V);");
  }

  // Stores value in a fresh row, then reads it back as its storage type and as T.
  template <class T>
  std::pair<std::string, T> roundTrip(const T& value) {
    db_.exec("DELETE FROM T");
    // Parameters are numbered from 1, while the columns read below are numbered from 0.
    db_.prepare("INSERT INTO T (ID, V) VALUES (1, ?1)").bind(1, value).run();
    auto read = db_.prepare("SELECT typeof(V), V FROM T WHERE ID = 1");
    EXPECT_TRUE(read.step());
    return {read.column<std::string>(0), read.column<T>(1)};
  }

  // Returns the first column of the first row as an integer, so it serves for a sum as well as for
  // the default row count.
  std::int64_t count(const char* sql = "SELECT count(*) FROM T") {
    auto statement = db_.prepare(sql);
    EXPECT_TRUE(statement.step());
    return statement.column<std::int64_t>(0);
  }

  testing_support::TempDir dir_;
  fs::path file_;
  Database db_;
};

// --- Binds and reads -------------------------------------------------------------------------

TEST_F(SqliteDbTest, IntegersRoundTripWholeRange) {
  // The shifted value needs more than 32 bits, and the last two are the ends of the signed 64-bit
  // range, so a narrower bind or read would show.
  for (std::int64_t value :
       {std::int64_t{0}, std::int64_t{-1}, std::int64_t{1} << 40,
        std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()}) {
    EXPECT_EQ(roundTrip(value), std::make_pair(std::string("integer"), value)) << value;
  }
  EXPECT_EQ(roundTrip(42), std::make_pair(std::string("integer"), 42));
  EXPECT_EQ(roundTrip(true), std::make_pair(std::string("integer"), true));
}

TEST_F(SqliteDbTest, RealsRoundTripExactly) {
  // The comparison is exact on purpose, because SQLite keeps a real as the same eight-byte double.
  // Zero is included since it must stay a real and not become an integer.
  for (double value : {0.0, -2.5, 1.2968, 103.8525, 1e-300, std::numeric_limits<double>::max()}) {
    EXPECT_EQ(roundTrip(value), std::make_pair(std::string("real"), value)) << value;
  }
}

TEST_F(SqliteDbTest, TextRoundTripsWithEveryByte) {
  // The length keeps the NUL and the "b" behind it. The value survives only if it is bound and
  // read by length and not up to the first NUL.
  const std::string withNul("a\0b", 3);
  for (const std::string& value :
       {std::string(), std::string("Hotel Grand Pacific"), std::string("St. Joseph's Ch"),
        std::string("\xe6\x96\xb0\xe5\x8a\xa0\xe5\x9d\xa1"), withNul}) {
    EXPECT_EQ(roundTrip(value), std::make_pair(std::string("text"), value)) << value;
  }
  // A string_view binds as text too, also an empty one without storage.
  db_.prepare("INSERT INTO T (ID, V) VALUES (?1, ?2), (?3, ?4)")
      .bindAll(7, std::string_view("view"), 8, std::string_view())
      .run();
  auto read = db_.prepare("SELECT typeof(V), V FROM T WHERE ID >= 7 ORDER BY ID");
  ASSERT_TRUE(read.step());
  EXPECT_EQ(read.column<std::string>(1), "view");
  // The second row came from a default string_view, whose data pointer is null. SQLite's text bind
  // stores NULL for a null pointer, so the wrapper has to handle this case to store empty text.
  ASSERT_TRUE(read.step());
  EXPECT_EQ(read.column<std::string>(0), "text");
}

TEST_F(SqliteDbTest, BlobsRoundTripAndAnEmptyOneIsNoNull) {
  // An empty vector may have a null data pointer, which SQLite's blob bind would also store as
  // NULL. The expected type "blob" rules that out.
  for (const Bytes& value : {Bytes{0x00, 0xff, 0x10, 0x00}, Bytes{}}) {
    EXPECT_EQ(roundTrip(value), std::make_pair(std::string("blob"), value)) << value.size();
  }
}

TEST_F(SqliteDbTest, NullAndOptionalsRoundTrip) {
  EXPECT_EQ(roundTrip(std::optional<double>()),
            std::make_pair(std::string("null"), std::optional<double>()));
  EXPECT_EQ(roundTrip(std::optional<double>(1.5)),
            std::make_pair(std::string("real"), std::optional<double>(1.5)));
  EXPECT_EQ(roundTrip(std::optional<std::string>("x")),
            std::make_pair(std::string("text"), std::optional<std::string>("x")));
  // A zero inside an optional is a value and must not be mistaken for an absent one.
  EXPECT_EQ(roundTrip(std::optional<std::int64_t>(0)),
            std::make_pair(std::string("integer"), std::optional<std::int64_t>(0)));

  db_.exec("DELETE FROM T");
  db_.prepare("INSERT INTO T (ID, V) VALUES (1, ?)").bind(1, nullptr).run();
  auto read = db_.prepare("SELECT V FROM T");
  ASSERT_TRUE(read.step());
  // One NULL is read in three ways: its column type says so, an optional comes back empty, and a
  // plain string becomes "". A caller that must tell NULL from empty text therefore has to ask for
  // one of the first two.
  EXPECT_EQ(read.columnType(0), ColumnType::Null);
  EXPECT_EQ(read.column<std::optional<std::string>>(0), std::nullopt);
  EXPECT_EQ(read.column<std::string>(0), "");
  EXPECT_FALSE(read.step());
}

TEST_F(SqliteDbTest, ColumnsAndParametersAreDescribed) {
  auto statement = db_.prepare("SELECT ID AS CODE, V FROM T WHERE ID = :code OR V = ?");
  EXPECT_EQ(statement.columnCount(), 2);
  EXPECT_EQ(statement.columnName(0), "CODE");
  EXPECT_EQ(statement.parameterCount(), 2);
  // The named parameter comes first in the text and takes index 1, and the bare question mark
  // takes index 2. A bare one has no name, which is reported as an empty string.
  EXPECT_EQ(statement.parameterName(1), ":code");
  EXPECT_EQ(statement.parameterName(2), "");
  EXPECT_TRUE(statement.readOnly());
  // The statement is judged as soon as it is prepared; this delete is never run.
  EXPECT_FALSE(db_.prepare("DELETE FROM T").readOnly());
}

TEST_F(SqliteDbTest, AResetStatementRunsAgainWithNewValues) {
  auto insert = db_.prepare("INSERT INTO T (V) VALUES (?)");
  for (int i = 0; i < 3; ++i) {
    // A statement that has run must be reset before SQLite accepts new binds for it. In the first
    // round it has not run yet, and the reset changes nothing.
    insert.reset();
    insert.bind(1, i).run();
    EXPECT_EQ(db_.lastInsertRowId(), i + 1);
  }
  // The stored values are 0, 1 and 2. Two of them are above zero and become 2 and 3, which gives
  // two changes and a sum of 5.
  db_.prepare("UPDATE T SET V = V + 1 WHERE V > 0").run();
  EXPECT_EQ(db_.changes(), 2);
  EXPECT_EQ(count("SELECT sum(V) FROM T"), 0 + 2 + 3);
}

TEST_F(SqliteDbTest, PrepareLeavesTheRestOfAScript) {
  std::string_view rest;
  auto first = db_.prepare("SELECT 1; SELECT 2", &rest);
  EXPECT_TRUE(first);
  // The first statement ends with its semicolon, so the remainder begins with the space that
  // follows it. A caller can loop on this remainder until it is empty.
  EXPECT_EQ(rest, " SELECT 2");
  auto none = db_.prepare("  -- only a comment", &rest);
  // Text with nothing to run is no error: it gives a statement that tests false, which a loop over
  // a script has to skip.
  EXPECT_FALSE(none);
  EXPECT_TRUE(rest.empty());
}

// --- Errors ----------------------------------------------------------------------------------

TEST_F(SqliteDbTest, FailuresCarryTheLibrarysMessageAndCode) {
  struct Case {
    const char* sql;
    const char* message;
    int code;
  };
  const Case cases[] = {
      {"SELECT * FROM NO_SUCH", "no such table: NO_SUCH", 1},
      {"SELEKT 1", "near \"SELEKT\": syntax error", 1},
      // Prepared fine, fails when it runs: SQLITE_CONSTRAINT_PRIMARYKEY.
      {"INSERT INTO T (ID) VALUES (1), (1)", "UNIQUE constraint failed: T.ID", 1555},
  };
  for (const Case& c : cases) {
    // Preparing and running happen in the same call, so a row may fail at either stage. The last
    // code is SQLite's extended one, 1555 = 19 + 6 * 256, where 19 is the plain constraint error.
    EXPECT_EQ(errorOf([&] { db_.prepare(c.sql).run(); }),
              std::make_pair(c.code, std::string(c.message)))
        << c.sql;
  }
}

TEST_F(SqliteDbTest, AScriptStopsAtItsFirstFailingStatement) {
  // No transaction surrounds the script, so the first insert is kept when the second fails, and
  // the third is never reached. The sum is then 1, where it would be 4 had the script gone on.
  const auto script = [&] {
    db_.exec(
        "INSERT INTO T (V) VALUES (1); INSERT INTO NO_SUCH VALUES (2); "
        "INSERT INTO T (V) VALUES (3);");
  };
  EXPECT_EQ(errorOf(script).second, "no such table: NO_SUCH");
  EXPECT_EQ(count("SELECT sum(V) FROM T"), 1);
}

TEST_F(SqliteDbTest, ABindOutOfRangeFails) {
  // The statement has a single parameter, so index 2 does not exist.
  auto statement = db_.prepare("SELECT ?");
  EXPECT_THROW(statement.bind(2, 1), Error);
}

// --- Transactions ----------------------------------------------------------------------------

TEST_F(SqliteDbTest, AnUncommittedTransactionRollsBack) {
  {
    Transaction transaction(db_);
    db_.exec("INSERT INTO T (V) VALUES (1)");
    // A connection sees its own uncommitted row, so the count is 1 inside the scope. Leaving the
    // scope without a commit undoes the insert.
    EXPECT_EQ(count(), 1);
  }
  EXPECT_EQ(count(), 0);
}

TEST_F(SqliteDbTest, AnExceptionLeavingTheScopeRollsBack) {
  // The transaction is destroyed while the exception unwinds the block, before the macro catches
  // it, so the rollback is complete when the rows are counted.
  EXPECT_THROW(
      {
        Transaction transaction(db_);
        db_.exec("INSERT INTO T (V) VALUES (1)");
        throw std::runtime_error("leaves the scope");
      },
      std::runtime_error);
  EXPECT_EQ(count(), 0);
  // The connection is out of the transaction: a new one begins.
  Transaction again(db_);
  // SQLite does not nest transactions, so beginning this one would have thrown if the earlier one
  // were still open.
  again.commit();
}

TEST_F(SqliteDbTest, AFailingStatementInsideRollsBackWhatCameBefore) {
  // The second insert repeats the primary key 1 and throws, so the commit is never reached and the
  // first insert is undone with it.
  EXPECT_THROW(
      {
        Transaction transaction(db_);
        db_.exec("INSERT INTO T (ID, V) VALUES (1, 1)");
        db_.exec("INSERT INTO T (ID, V) VALUES (1, 2)");
        transaction.commit();
      },
      Error);
  EXPECT_EQ(count(), 0);
}

TEST_F(SqliteDbTest, ACommittedTransactionStaysAlsoForAnotherConnection) {
  {
    Transaction transaction(db_);
    db_.exec("INSERT INTO T (V) VALUES (1); INSERT INTO T (V) VALUES (2);");
    transaction.commit();
  }
  EXPECT_EQ(count(), 2);
  // A second connection sees only what has been committed, which the count on db_ alone could not
  // prove.
  auto other = Database::open(file_, OpenMode::ReadOnly);
  auto statement = other.prepare("SELECT count(*) FROM T");
  ASSERT_TRUE(statement.step());
  EXPECT_EQ(statement.column<int>(0), 2);
}

// --- Opening ---------------------------------------------------------------------------------

TEST_F(SqliteDbTest, ReadWriteNeverCreatesAFile) {
  // ReadWrite needs an existing file; of the modes used here, Create is the one that makes a new
  // one.
  const fs::path missing = dir_.path() / "missing.db";
  // 14 is SQLITE_CANTOPEN.
  EXPECT_EQ(errorOf([&] { Database::open(missing, OpenMode::ReadWrite); }),
            std::make_pair(14, std::string("unable to open database file")));
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(SqliteDbTest, ReadOnlyRefusesWrites) {
  // The open itself succeeds, and the refusal comes only when a statement tries to write.
  auto reader = Database::open(file_, OpenMode::ReadOnly);
  EXPECT_EQ(errorOf([&] { reader.exec("INSERT INTO T (V) VALUES (1)"); }).second,
            "attempt to write a readonly database");
}

TEST_F(SqliteDbTest, AFileThatIsNoDatabaseFailsAtItsFirstStatement) {
  const fs::path text = dir_.path() / "notes.db";
  std::ofstream(text) << "these are not the pages of a database, only a line of text\n";
  // Opening succeeds because SQLite does not read the file yet. The header is checked when the
  // first statement needs the schema, so code that wants an early error has to run a query after
  // opening.
  auto db = Database::open(text, OpenMode::ReadOnly);
  EXPECT_EQ(errorOf([&] { db.exec("SELECT count(*) FROM sqlite_master"); }).second,
            "file is not a database");
}

TEST_F(SqliteDbTest, AnInMemoryCopyReadsTheImageAndIsReadOnly) {
  // Outside a transaction the insert commits at once, which it must have done before the file's
  // bytes are read below.
  db_.exec("INSERT INTO T (V) VALUES ('kept')");
  std::ifstream in(file_, std::ios::binary);
  // The extra parentheses around the first argument keep this line from being parsed as the
  // declaration of a function.
  const Bytes image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  auto copy = Database::inMemoryCopy(image);
  auto read = copy.prepare("SELECT V FROM T");
  ASSERT_TRUE(read.step());
  EXPECT_EQ(read.column<std::string>(0), "kept");
  EXPECT_THROW(copy.exec("DELETE FROM T"), Error);

  // These bytes do not start with SQLite's file header. As with a file on disk, making the copy
  // succeeds and the first statement throws.
  const Bytes garbage(4096, 0x5a);
  auto broken = Database::inMemoryCopy(garbage);
  EXPECT_THROW(broken.exec("SELECT count(*) FROM sqlite_master"), Error);
}

}  // namespace
