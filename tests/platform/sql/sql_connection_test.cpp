/*
 * Runs SqlConnection against a real SQLite file: opening, statements, reads beside the statements,
 * and closing. Completions are posted to a MainQueue and run only when the test's thread drains
 * it, by pumpUntil or drain(), so a test asks for work, pumps until its callbacks have filled in
 * local variables, and only then checks them. Statements are answered in the order asked, after
 * the open, while a read runs on a thread of its own beside them. Destroying the connection drops
 * the callbacks still to come.
 */
#include "platform/sql/sql_connection.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/device/main_queue.h"
#include "platform/sql/sqlite_db.h"
#include "tests/platform/sql/sql_fixture.h"
#include "tests/support/main_queue_pump.h"
#include "tests/support/paths.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using platform::SqlConnection;
using platform::SqlError;
using platform::SqlOutcome;
using platform::SqlResult;
using testing_support::pumpUntil;

// GoogleTest builds a new fixture for each test, so the database starts again with its three stops
// and a row inserted by one test is not seen by the next.
class SqlConnectionTest : public ::testing::Test {
protected:
  SqlConnectionTest() {
    file_ = dir_.path() / "stops.db";
    sql_test::createDatabase(file_, sql_test::kStopsScript);
  }

  // Opens the fixture's file and returns once the callback has run. The separate flag is needed
  // because an empty error means success, and so cannot also mean that no answer has come yet.
  void open(SqlConnection& connection) {
    bool done = false;
    std::optional<SqlError> error;
    connection.openAsync(file_, [&](std::optional<SqlError> e) {
      error = std::move(e);
      done = true;
    });
    ASSERT_TRUE(pumpUntil(queue_, [&] { return done; }));
    ASSERT_FALSE(error) << error->message;
  }

  testing_support::TempDir dir_;
  std::filesystem::path file_;
  platform::MainQueue queue_;  // outlives the connections of each test
};

TEST_F(SqlConnectionTest, ResultsArriveOnTheMainThreadInTheOrderAsked) {
  SqlConnection connection(queue_);
  open(connection);
  std::vector<std::string> order;
  std::vector<std::thread::id> threads;
  // The name is captured by value because the callback runs after record has returned, when its
  // parameter is gone. An insert returns no rows, hence "insert:0"; the select after it counts the
  // three original stops and the new one, hence "all:4".
  auto record = [&](std::string name) {
    return [&, name](SqlOutcome outcome) {
      threads.push_back(std::this_thread::get_id());
      auto* result = std::get_if<SqlResult>(&outcome);
      order.push_back(name + ":" + (result ? std::to_string(result->rows.size()) : "error"));
    };
  };
  connection.executeAsync("INSERT INTO BUS_STOPS (BS_CODE) VALUES (?)", json::array({"10009"}),
                          record("insert"));
  connection.executeAsync("SELECT * FROM BUS_STOPS", nullptr, record("all"));
  connection.executeAsync("SELECT * FROM BUS_STOPS WHERE BS_CODE = ?", json::array({"10009"}),
                          record("one"));
  ASSERT_TRUE(pumpUntil(queue_, [&] { return order.size() == 3; }));
  // The insert ran before the select that counts its row.
  EXPECT_EQ(order, (std::vector<std::string>{"insert:0", "all:4", "one:1"}));
  // Callbacks run on the thread that drains the queue, here the test's own, so they can touch its
  // locals without a lock.
  for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(SqlConnectionTest, NothingIsDeliveredUntilTheQueueIsDrained) {
  SqlConnection connection(queue_);
  open(connection);
  bool called = false;
  connection.executeAsync("SELECT 1", nullptr, [&](SqlOutcome) { called = true; });
  // Waiting only until something is posted, instead of pumping, leaves the completion in the queue
  // so that the next check can see it has not run.
  ASSERT_TRUE(queue_.waitFor(30s));
  EXPECT_FALSE(called);  // posted, but only a drain on this thread runs it
  queue_.drain();
  EXPECT_TRUE(called);
}

TEST_F(SqlConnectionTest, AStatementAskedWhileOpeningWaitsForTheOpen) {
  SqlConnection connection(queue_);
  std::vector<std::string> events;
  connection.openAsync(file_, [&](std::optional<SqlError> error) {
    events.push_back(error ? "open failed" : "opened");
  });
  // Asked without pumping for the open first. Both callbacks come in the order of the calls, and
  // the row shows that the statement ran on the opened file.
  connection.executeAsync("SELECT BS_CODE FROM BUS_STOPS WHERE BS_CODE = ?", json::array({"01013"}),
                          [&](SqlOutcome outcome) {
                            auto* result = std::get_if<SqlResult>(&outcome);
                            events.push_back(result && result->rows.size() == 1
                                                 ? result->rows[0]["BS_CODE"].get<std::string>()
                                                 : "no row");
                          });
  ASSERT_TRUE(pumpUntil(queue_, [&] { return events.size() == 2; }));
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "01013"}));
}

TEST_F(SqlConnectionTest, AStatementAskedBeforeAnyOpenFails) {
  SqlConnection connection(queue_);
  std::optional<SqlOutcome> outcome;
  // With no open asked for, the failure still comes through the callback and the queue, like any
  // other outcome.
  connection.executeAsync("SELECT 1", nullptr, [&](SqlOutcome o) { outcome = std::move(o); });
  ASSERT_TRUE(pumpUntil(queue_, [&] { return outcome.has_value(); }));
  ASSERT_TRUE(std::holds_alternative<SqlError>(*outcome));
  EXPECT_NE(std::get<SqlError>(*outcome).message.find("not open"), std::string::npos);
}

TEST_F(SqlConnectionTest, AnErrorReachesOnlyItsOwnCallback) {
  SqlConnection connection(queue_);
  open(connection);
  std::optional<SqlOutcome> bad, good;
  // The failing statement goes first, so that the good one also shows the connection still works
  // after an error.
  connection.executeAsync("SELECT * FROM NO_SUCH_TABLE", nullptr,
                          [&](SqlOutcome outcome) { bad = std::move(outcome); });
  connection.executeAsync("SELECT count(*) AS N FROM BUS_STOPS", nullptr,
                          [&](SqlOutcome outcome) { good = std::move(outcome); });
  ASSERT_TRUE(pumpUntil(queue_, [&] { return bad && good; }));
  ASSERT_TRUE(std::holds_alternative<SqlError>(*bad));
  EXPECT_NE(std::get<SqlError>(*bad).message.find("NO_SUCH_TABLE"), std::string::npos);
  ASSERT_TRUE(std::holds_alternative<SqlResult>(*good));
  EXPECT_EQ(std::get<SqlResult>(*good).rows.at(0)["N"], 3);
}

TEST_F(SqlConnectionTest, AFailedOpenIsReportedAndTheFileIsNotCreated) {
  SqlConnection connection(queue_);
  auto missing = dir_.path() / "missing.db";
  // The outer optional tells whether the callback has run, the inner one whether the open failed.
  // Empty outside means no answer yet; set outside but empty inside would mean the open succeeded.
  std::optional<std::optional<SqlError>> reported;
  connection.openAsync(missing, [&](std::optional<SqlError> error) { reported = error; });
  std::optional<SqlOutcome> statement;
  // A statement queued behind a failed open is answered with an error, not dropped, so its caller
  // is not left waiting.
  connection.executeAsync("SELECT 1", nullptr,
                          [&](SqlOutcome outcome) { statement = std::move(outcome); });
  ASSERT_TRUE(pumpUntil(queue_, [&] { return reported && statement; }));
  ASSERT_TRUE(reported->has_value());
  EXPECT_NE((*reported)->message.find("missing.db"), std::string::npos);
  EXPECT_TRUE(std::holds_alternative<SqlError>(*statement));
  // SQLite can create a missing database when it opens one; here a wrong path must leave nothing
  // behind on disk.
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(SqlConnectionTest, CompletionsOfAClosedConnectionAreNeverDelivered) {
  // Declared outside the block, since it is read after the connection is gone and a callback
  // delivered late would write to it.
  int calls = 0;
  {
    SqlConnection connection(queue_);
    open(connection);
    connection.executeAsync("SELECT 1", nullptr, [&](SqlOutcome) { ++calls; });
    ASSERT_TRUE(queue_.waitFor(30s));  // the completion is posted, not yet drained
  }
  queue_.drain();
  EXPECT_EQ(calls, 0);
}

// Gives -1 when no row comes back, which cannot be mistaken for a count. It is called from inside
// reads, on the database handed to them.
int countStops(platform::sqlite::Database& db) {
  platform::sqlite::Statement count = db.prepare("SELECT count(*) FROM BUS_STOPS");
  return count.step() ? count.column<int>(0) : -1;
}

TEST_F(SqlConnectionTest, AReadBesideTheStatementsNeitherWaitsForThemNorHoldsThemUp) {
  SqlConnection connection(queue_);
  open(connection);
  // Set by the statement's callback on this thread and awaited by the read on its own, which makes
  // the read outlast the statement.
  std::promise<void> answered;
  std::future<void> statementAnswered = answered.get_future();
  bool sawAnswer = false;
  int rows = -1;
  std::thread::id readThread;
  std::optional<std::optional<SqlError>> readDone;
  // The read holds on until the statement asked after it has been answered on this thread:
  // were the two on one worker, the statement would never run and the read would give up.
  connection.readAsync(
      [&](platform::sqlite::Database& db) {
        readThread = std::this_thread::get_id();
        // The wait has a limit so that a shared worker shows up as a false sawAnswer instead of a
        // test that hangs.
        sawAnswer = statementAnswered.wait_for(30s) == std::future_status::ready;
        rows = countStops(db);
      },
      [&](std::optional<SqlError> error) { readDone = std::move(error); });
  std::optional<SqlOutcome> statement;
  connection.executeAsync("SELECT count(*) AS N FROM BUS_STOPS", nullptr, [&](SqlOutcome o) {
    statement = std::move(o);
    answered.set_value();
  });
  // The limit of 60 seconds is longer than the read's own 30, so a read that gave up can still
  // report back. The variables the read writes are looked at only after its completion has arrived
  // here.
  ASSERT_TRUE(pumpUntil(
      queue_, [&] { return readDone.has_value(); }, 60s));
  ASSERT_TRUE(statement.has_value());
  EXPECT_TRUE(std::holds_alternative<SqlResult>(*statement));
  EXPECT_TRUE(sawAnswer);
  EXPECT_FALSE(*readDone);
  EXPECT_EQ(rows, 3);
  EXPECT_NE(readThread, std::this_thread::get_id());
}

TEST_F(SqlConnectionTest, AReadCannotWriteAndItsErrorReachesItsCallback) {
  SqlConnection connection(queue_);
  open(connection);
  std::optional<std::optional<SqlError>> readDone;
  connection.readAsync(
      [](platform::sqlite::Database& db) {
        db.exec("INSERT INTO BUS_STOPS (BS_CODE) VALUES ('10009')");
      },
      [&](std::optional<SqlError> error) { readDone = std::move(error); });
  ASSERT_TRUE(pumpUntil(queue_, [&] { return readDone.has_value(); }));
  ASSERT_TRUE(readDone->has_value());
  // SQLite's extended codes keep the primary code in the low byte, so the mask accepts any kind of
  // read-only error: 264, for example, is 256 + 8 and gives 8.
  EXPECT_EQ((*readDone)->code & 0xff, 8) << (*readDone)->message;  // read-only
  std::optional<SqlOutcome> count;
  // Counted again through the statements' side: still three, so the refused insert left no row.
  connection.executeAsync("SELECT count(*) AS N FROM BUS_STOPS", nullptr,
                          [&](SqlOutcome o) { count = std::move(o); });
  ASSERT_TRUE(pumpUntil(queue_, [&] { return count.has_value(); }));
  EXPECT_EQ(std::get<SqlResult>(*count).rows.at(0)["N"], 3);
}

TEST_F(SqlConnectionTest, AReadWaitsForTheOpenAndFailsWithIt) {
  struct Case {
    bool fileThere;
    bool readRuns;
  };
  // The read is asked for before the open has been answered. With the file there it counts three
  // stops; with it missing its function does not run, so rows stays at -1, yet its completion
  // still comes, carrying an error.
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.fileThere ? "the file is there" : "the file is missing");
    SqlConnection connection(queue_);
    connection.openAsync(c.fileThere ? file_ : dir_.path() / "missing.db",
                         [](std::optional<SqlError>) {});
    int rows = -1;
    std::optional<std::optional<SqlError>> readDone;
    connection.readAsync([&](platform::sqlite::Database& db) { rows = countStops(db); },
                         [&](std::optional<SqlError> error) { readDone = std::move(error); });
    ASSERT_TRUE(pumpUntil(queue_, [&] { return readDone.has_value(); }));
    EXPECT_EQ(readDone->has_value(), !c.readRuns);
    EXPECT_EQ(rows, c.readRuns ? 3 : -1);
  }
}

TEST_F(SqlConnectionTest, ReadsOfAClosedConnectionAreNeverDelivered) {
  // The connection closes straight after the read is asked for, however far the read has got. The
  // queue is then drained until 100 ms pass with nothing posted, to give a stray completion time
  // to show itself.
  int calls = 0;
  {
    SqlConnection connection(queue_);
    open(connection);
    connection.readAsync([](platform::sqlite::Database& db) { countStops(db); },
                         [&](std::optional<SqlError>) { ++calls; });
  }
  while (queue_.waitFor(100ms)) queue_.drain();
  EXPECT_EQ(calls, 0);
}

}  // namespace
