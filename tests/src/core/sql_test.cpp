/*
 * Drives the app's statement queue against real SQLite files in temporary folders. A test puts a
 * database into an install folder, starts the app on it through AppStart, and pumps the main queue
 * until the callbacks have their answers. SQL is a single shared instance, so AppStart resets it
 * on the way in and out, and two AppStarts over the same storage folder stand for two runs of the
 * app. Answers are JSON with either a result or an error. Several tests damage or remove files to
 * check when the stored copy is replaced.
 */
#include "core/SQL.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "core/DatabaseCopy.h"
#include "platform/codec/zlib_stream.h"
#include "platform/device/directories.h"
#include "platform/device/main_queue.h"
#include "platform/runtime/runtime.h"
#include "platform/sql/sqlite_db.h"
#include "tests/support/app_database.h"
#include "tests/support/files.h"
#include "tests/support/main_queue_pump.h"
#include "tests/support/paths.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using testing_support::pumpFor;
using testing_support::pumpUntil;
using testing_support::TempDir;

constexpr const char* kFile = "20150627b.db";

void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A small database of the app's tables, two postal codes in it.
std::vector<std::uint8_t> smallDatabase(const TempDir& scratch) {
  fs::path file = scratch.path() / "small.db";
  testing_support::writeAppDatabase(file, 1, 0,
                                    "INSERT INTO POSTCODES VALUES ('018926', 1.2762, 103.8554);"
                                    "INSERT INTO POSTCODES VALUES ('238839', 1.3007, 103.8450);");
  auto bytes = testing_support::readBytes(file);
  fs::remove(file);
  return bytes;
}

// One start of the app: its runtime services, with the given install and storage folders.
class AppStart {
public:
  // The services point at queue_ and directories_, so scope_ is set up after them. SQL is reset
  // last, dropping what an earlier start left in the shared instance.
  AppStart(const fs::path& install, const fs::path& storage)
      : directories_(install, storage), scope_(services()) {
    SQL::resetForTesting();
  }
  // The body runs before the members are destroyed, so SQL is reset while the queue and the
  // services still exist.
  ~AppStart() { SQL::resetForTesting(); }

  platform::MainQueue& queue() { return queue_; }

  // Runs a statement and pumps until its callback has the answer.
  json answer(const std::string& text, json params = nullptr) {
    // An optional, since JSON null is itself a value and could not mark a missing answer.
    std::optional<json> got;
    SQL::instance().run(text, std::move(params), [&](const json& r) { got = r; });
    EXPECT_TRUE(pumpUntil(queue_, [&] { return got.has_value(); })) << text;
    return got.value_or(json());
  }

  void openAndWait() {
    SQL::instance().openAsync(kFile);
    // Waiting for either outcome lets a failed open end at once with its message instead of using
    // up the time limit. ASSERT leaves this function only; the test that called it goes on.
    ASSERT_TRUE(pumpUntil(
        queue_, [] { return SQL::instance().isReady() || !SQL::instance().error().is_null(); }));
    ASSERT_TRUE(SQL::instance().isReady()) << SQL::instance().error().dump();
  }

private:
  platform::Services services() {
    platform::Services s;
    s.queue = &queue_;
    s.directories = &directories_;
    return s;
  }

  platform::MainQueue queue_;
  platform::Directories directories_;
  platform::RuntimeScope scope_;
};

// Each test gets three folders: scratch_ for building databases, install_ for what is shipped and
// storage_ for the user's copy. storage_ starts empty, so a first open has to copy.
class SqlTest : public ::testing::Test {
protected:
  void ship(const std::vector<std::uint8_t>& bytes) { writeBytes(install_.path() / kFile, bytes); }

  TempDir scratch_;
  TempDir install_;
  TempDir storage_;
};

TEST_F(SqlTest, StatementsIssuedBeforeTheOpenRunInOrderOnceItCompletes) {
  ship(smallDatabase(scratch_));
  AppStart app(install_.path(), storage_.path());
  // run returns true when the statement starts at once and false when it does not; the callback
  // comes later in both cases.
  SQL& sql = SQL::instance();
  std::vector<std::string> order;
  // Before openAsync and while it is opening: all wait in the queue.
  EXPECT_FALSE(sql.run("SELECT 1 AS N", [&](const json&) { order.push_back("first"); }));
  sql.openAsync(kFile);
  EXPECT_FALSE(sql.isReady());
  EXPECT_FALSE(sql.run("SELECT 2 AS N", [&](const json&) { order.push_back("second"); }));
  EXPECT_FALSE(sql.run("SELECT POSTCODE FROM POSTCODES WHERE POSTCODE = ?", json::array({"238839"}),
                       [&](const json& r) {
                         // The third statement reports the value it read, which shows that
                         // parameters are kept with a waiting statement.
                         order.push_back(r["result"]["data"][0]["POSTCODE"].get<std::string>());
                       }));
  EXPECT_TRUE(order.empty());
  EXPECT_FALSE(sql.isBusy()) << "nothing runs before the open";
  EXPECT_TRUE(sql.hasWork()) << "yet answers are still to come";
  ASSERT_TRUE(pumpUntil(app.queue(), [&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "238839"}));
  EXPECT_TRUE(sql.isReady());
  EXPECT_FALSE(sql.isBusy());
  EXPECT_FALSE(sql.hasWork());
}

TEST_F(SqlTest, AReadAsideReadsTheCopyAndCountsAsWorkUntilItsAnswerIsIn) {
  ship(smallDatabase(scratch_));
  AppStart app(install_.path(), storage_.path());
  SQL& sql = SQL::instance();
  sql.openAsync(kFile);
  std::vector<std::string> codes;
  // The outer optional tells whether the completion was called, the inner one whether it brought
  // an error. A single optional could not tell success from no answer yet.
  std::optional<std::optional<platform::SqlError>> done;
  sql.readAside(
      [&](platform::sqlite::Database& db) {
        auto rows = db.prepare("SELECT POSTCODE FROM POSTCODES ORDER BY POSTCODE");
        while (rows.step()) codes.push_back(rows.column<std::string>(0));
      },
      [&](std::optional<platform::SqlError> error) { done = std::move(error); });
  // Already busy although the open has not been waited for, unlike the waiting statements of the
  // test above, which count as work but not as busy.
  EXPECT_TRUE(sql.isBusy());
  EXPECT_TRUE(sql.hasWork());
  ASSERT_TRUE(pumpUntil(app.queue(), [&] { return done.has_value(); }));
  EXPECT_FALSE(*done);
  EXPECT_EQ(codes, (std::vector<std::string>{"018926", "238839"}));
  EXPECT_FALSE(sql.isBusy());
  EXPECT_FALSE(sql.hasWork());
}

TEST_F(SqlTest, AReadAsideOfADatabaseThatCannotOpenGetsTheReason) {
  // Nothing shipped: the copy cannot be put in place.
  AppStart app(install_.path(), storage_.path());
  SQL& sql = SQL::instance();
  // The first pass reads when no open was ever asked for, the second after an open has failed. On
  // both, the reading function must not run and the completion must get an error with a message.
  for (bool opened : {false, true}) {
    SCOPED_TRACE(opened ? "after the open failed" : "before any open");
    if (opened) {
      sql.openAsync(kFile);
      ASSERT_TRUE(pumpUntil(app.queue(), [&] { return !sql.error().is_null(); }));
    }
    bool ran = false;
    std::optional<std::optional<platform::SqlError>> done;
    sql.readAside([&](platform::sqlite::Database&) { ran = true; },
                  [&](std::optional<platform::SqlError> error) { done = std::move(error); });
    ASSERT_TRUE(pumpUntil(app.queue(), [&] { return done.has_value(); }));
    EXPECT_FALSE(ran);
    ASSERT_TRUE(done->has_value());
    EXPECT_FALSE((*done)->message.empty());
    EXPECT_FALSE(sql.hasWork());
  }
}

TEST_F(SqlTest, AStatementIssuedInsideACallbackRunsBeforeThoseAlreadyWaiting) {
  ship(smallDatabase(scratch_));
  AppStart app(install_.path(), storage_.path());
  app.openAndWait();
  SQL& sql = SQL::instance();
  std::vector<std::string> order;
  // This one starts at once and "waiting" queues behind it. By the time its answer arrives the
  // connection is idle again, so "inner" starts from within the callback and "waiting" goes after
  // it.
  ASSERT_TRUE(sql.run("SELECT 1", [&](const json&) {
    order.push_back("outer");
    EXPECT_FALSE(sql.isBusy());
    // Starts at once: not queued behind "waiting".
    EXPECT_TRUE(sql.run("SELECT 2", [&](const json&) { order.push_back("inner"); }));
  }));
  EXPECT_TRUE(sql.isBusy());
  EXPECT_FALSE(sql.run("SELECT 3", [&](const json&) { order.push_back("waiting"); }));
  ASSERT_TRUE(pumpUntil(app.queue(), [&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner", "waiting"}));
}

TEST_F(SqlTest, TheResultHoldsDataOnlyWhenRowsMatched) {
  ship(smallDatabase(scratch_));
  AppStart app(install_.path(), storage_.path());
  app.openAndWait();
  // With no match the result is an empty object without a data key, so a caller has to test for
  // the key and not for an empty list. With matches, the keys of a row are the names as selected,
  // the alias CODE included.
  json none = app.answer("SELECT * FROM POSTCODES WHERE POSTCODE = ?", json::array({"000000"}));
  EXPECT_EQ(none, json::parse(R"({"result": {}})"));
  json some = app.answer("SELECT POSTCODE AS CODE, LATITUDE FROM POSTCODES ORDER BY POSTCODE");
  EXPECT_EQ(some, json::parse(R"({"result": {"data": [
    {"CODE": "018926", "LATITUDE": 1.2762}, {"CODE": "238839", "LATITUDE": 1.3007}]}})"));
}

TEST_F(SqlTest, AnErrorReachesOnlyItsOwnCallbackAndTheQueueGoesOn) {
  ship(smallDatabase(scratch_));
  AppStart app(install_.path(), storage_.path());
  app.openAndWait();
  SQL& sql = SQL::instance();
  std::optional<json> bad, good;
  sql.run("SELECT * FROM NO_SUCH_TABLE", [&](const json& r) { bad = r; });
  // Waits behind the failing statement, so its answer proves that the failure did not stall the
  // queue.
  sql.run("SELECT count(*) AS N FROM POSTCODES", [&](const json& r) { good = r; });
  ASSERT_TRUE(pumpUntil(app.queue(), [&] { return bad && good; }));
  EXPECT_FALSE(bad->contains("result"));
  ASSERT_TRUE(bad->contains("error"));
  EXPECT_NE((*bad)["error"]["message"].get<std::string>().find("no such table"), std::string::npos);
  EXPECT_EQ(*good, json::parse(R"({"result": {"data": [{"N": 2}]}})"));
  EXPECT_TRUE(sql.error().is_null());  // a statement's error is not the connection's
}

TEST_F(SqlTest, ACallWithoutCallbackRunsAndTheQueueAdvances) {
  ship(smallDatabase(scratch_));
  AppStart app(install_.path(), storage_.path());
  SQL& sql = SQL::instance();
  sql.openAsync(kFile);
  // There is no callback to wait for. The select below is queued after the insert, so finding the
  // row proves both that the insert ran and that the queue moved on.
  sql.run("INSERT INTO POSTCODES (POSTCODE, LATITUDE, LONGITUDE) VALUES (?, ?, ?)",
          json::array({"520201", 1.35, 103.94}));
  json found =
      app.answer("SELECT LATITUDE FROM POSTCODES WHERE POSTCODE = ?", json::array({"520201"}));
  EXPECT_EQ(found, json::parse(R"({"result": {"data": [{"LATITUDE": 1.35}]}})"));
}

TEST_F(SqlTest, BoundTextIsNeverReadAsSql) {
  ship(smallDatabase(scratch_));
  AppStart app(install_.path(), storage_.path());
  app.openAndWait();
  // Pasted into the text, this value would make the condition POSTCODE = '0' OR '1'='1', which
  // matches both rows. Bound, it is one odd string that matches none.
  json typed =
      app.answer("SELECT * FROM POSTCODES WHERE POSTCODE = ?", json::array({"0' OR '1'='1"}));
  EXPECT_EQ(typed, json::parse(R"({"result": {}})"));
}

TEST_F(SqlTest, ASecondStartOpensTheStoredFileWithoutCopyingAndKeepsInsertedRows) {
  ship(smallDatabase(scratch_));
  {
    // The block ends the first start before the second begins. The insert has been answered by
    // then, so the row is already in the stored copy.
    AppStart first(install_.path(), storage_.path());
    first.openAndWait();
    first.answer("INSERT INTO POSTCODES VALUES (?, ?, ?)", json::array({"640638", 1.34, 103.7}));
  }
  // Were the shipped file copied again, the row would be lost; with it gone, a copy would fail.
  fs::remove(install_.path() / kFile);
  AppStart second(install_.path(), storage_.path());
  second.openAndWait();
  json found =
      second.answer("SELECT LONGITUDE FROM POSTCODES WHERE POSTCODE = ?", json::array({"640638"}));
  EXPECT_EQ(found, json::parse(R"({"result": {"data": [{"LONGITUDE": 103.7}]}})"));
}

TEST_F(SqlTest, ACompressedShippedFileIsInflatedOnceAndAPlainOneCopiedUnchanged) {
  const auto plain = smallDatabase(scratch_);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> shipped;
  };
  const Case cases[] = {{"compressed", platform::codec::deflateZlib(plain)}, {"plain", plain}};
  for (const Case& c : cases) {
    // Fresh folders for each case: a copy left in storage by the first would simply be opened
    // again, and the second shipped form would never be read.
    TempDir install, storage;
    writeBytes(install.path() / kFile, c.shipped);
    AppStart app(install.path(), storage.path());
    app.openAndWait();
    EXPECT_EQ(testing_support::readBytes(storage.path() / kFile), plain) << c.name;
    EXPECT_EQ(testing_support::readBytes(install.path() / kFile), c.shipped)
        << c.name;  // never changed
    json count = app.answer("SELECT count(*) AS N FROM POSTCODES");
    EXPECT_EQ(count, json::parse(R"({"result": {"data": [{"N": 2}]}})")) << c.name;
  }
}

TEST_F(SqlTest, NoShippedFileSetsTheErrorAndEveryStatementGetsIt) {
  AppStart app(install_.path(), storage_.path());
  SQL& sql = SQL::instance();
  std::vector<json> answers;
  sql.run("SELECT 1", [&](const json& r) { answers.push_back(r); });
  sql.openAsync(kFile);
  ASSERT_TRUE(pumpUntil(app.queue(), [&] { return !sql.error().is_null(); }));
  EXPECT_FALSE(sql.isReady());
  EXPECT_NE(sql.error()["message"].get<std::string>().find(kFile), std::string::npos);
  // Queued before the failure and issued after it: each answered with the error.
  EXPECT_FALSE(sql.run("SELECT 2", [&](const json& r) { answers.push_back(r); }));
  ASSERT_TRUE(pumpUntil(app.queue(), [&] { return answers.size() == 2; }));
  for (const json& answer : answers) {
    EXPECT_FALSE(answer.contains("result"));
    EXPECT_EQ(answer["error"], sql.error());
  }
  EXPECT_FALSE(fs::exists(storage_.path() / kFile));  // opening never creates the file
}

// A damaged copy in storage is replaced from the install folder before the open.
TEST_F(SqlTest, ADamagedCopyIsReplacedFromTheInstallFolder) {
  const auto plain = smallDatabase(scratch_);
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
  };
  // The cases defeat different checks. The half file still has a good header, the zeroed and
  // garbage ones still have the right size, and the folder holds a child, so a plain remove would
  // fail on it.
  const Case cases[] = {
      {"cut short",
       [&](const fs::path& f) {
         writeBytes(f, {plain.begin(), plain.begin() + static_cast<long>(plain.size() / 2)});
       }},
      {"zeroed",
       [&](const fs::path& f) { writeBytes(f, std::vector<std::uint8_t>(plain.size())); }},
      {"garbage",
       [&](const fs::path& f) {
         std::vector<std::uint8_t> junk(plain.size());
         for (std::size_t i = 0; i < junk.size(); ++i)
           junk[i] = static_cast<std::uint8_t>(i * 7 + 3);
         writeBytes(f, junk);
       }},
      {"empty", [&](const fs::path& f) { writeBytes(f, {}); }},
      {"a folder", [&](const fs::path& f) { fs::create_directories(f / "x"); }},
  };
  for (const Case& c : cases) {
    TempDir install, storage;
    writeBytes(install.path() / kFile, platform::codec::deflateZlib(plain));
    c.damage(storage.path() / kFile);
    AppStart app(install.path(), storage.path());
    app.openAndWait();
    EXPECT_EQ(testing_support::readBytes(storage.path() / kFile), plain) << c.name;
    json count = app.answer("SELECT count(*) AS N FROM POSTCODES");
    EXPECT_EQ(count, json::parse(R"({"result": {"data": [{"N": 2}]}})")) << c.name;
  }
}

// Damaged and nothing to replace it with: the error, and every statement answered.
TEST_F(SqlTest, ADamagedCopyWithoutShippedFileAnswersWithTheError) {
  writeBytes(storage_.path() / kFile, std::vector<std::uint8_t>(4096));
  AppStart app(install_.path(), storage_.path());
  // openAndWait would fail here, since it insists on a ready connection; answer() is content with
  // any reply, an error included.
  SQL::instance().openAsync(kFile);
  json answer = app.answer("SELECT 1");
  EXPECT_TRUE(answer.contains("error")) << answer.dump();
  EXPECT_FALSE(SQL::instance().error().is_null());
}

// A page found damaged while running: the rider is told once, the copy serves no more
// answers from that page, and the next start replaces it with the shipped one.
TEST_F(SqlTest, AStatementMeetingADamagedPageMarksTheCopyForTheNextStart) {
  fs::path built = scratch_.path() / "many.db";
  // The 4000 bus stops written here are counted again by the third start, and they make the file
  // large enough to be damaged in its middle.
  testing_support::writeAppDatabase(built, 7, 4000);
  const auto plain = testing_support::readBytes(built);
  ship(platform::codec::deflateZlib(plain));
  { AppStart(install_.path(), storage_.path()).openAndWait(); }
  // The disk fails under the stored copy between two runs.
  auto damaged = plain;
  // The first and last 4096 bytes are kept, and so is the length. The file therefore still opens,
  // and the damage is met when a statement reads into the middle.
  for (std::size_t i = 4096; i < damaged.size() - 4096; ++i)
    damaged[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
  writeBytes(storage_.path() / kFile, damaged);
  {
    AppStart second(install_.path(), storage_.path());
    int told = 0;
    // Set after AppStart, whose constructor resets SQL, and before the open, so that no report is
    // missed.
    SQL::instance().setDamageListener([&] { ++told; });
    second.openAndWait();
    // Two failing statements but one report: the second still gets its error, without the rider
    // being told again.
    for (int i = 0; i < 2; ++i) {
      json answer = second.answer("SELECT count(*) AS N, max(BS_NAME) FROM BUS_STOPS");
      EXPECT_TRUE(answer.contains("error")) << answer.dump();
    }
    EXPECT_EQ(told, 1);
    // The marker file carries the news from one run to the next, since SQL itself is reset between
    // them. After the third start the full count is back and the marker is gone, so the copy is
    // not replaced again and again.
    EXPECT_TRUE(fs::exists(database_copy::replaceMarkerFor(storage_.path() / kFile)));
  }
  AppStart third(install_.path(), storage_.path());
  third.openAndWait();
  EXPECT_EQ(third.answer("SELECT count(*) AS N FROM BUS_STOPS"),
            json::parse(R"({"result": {"data": [{"N": 4000}]}})"));
  EXPECT_FALSE(fs::exists(database_copy::replaceMarkerFor(storage_.path() / kFile)));
}

TEST_F(SqlTest, TheShippedReleaseDatabaseOpensAndAnswers) {
  if (!fs::exists(testing_support::installDir() / kFile)) GTEST_SKIP() << "no shipped database";
  AppStart app(testing_support::installDir(), storage_.path());
  app.openAndWait();
  // The build ships it compressed; the user's copy is a plain database.
  auto header = testing_support::readBytes(storage_.path() / kFile);
  // A SQLite file starts with this text and a zero byte, 16 bytes in all, of which the 15
  // characters are compared. The length check keeps the reads inside the buffer.
  ASSERT_GT(header.size(), 16u);
  EXPECT_EQ(std::string(header.begin(), header.begin() + 15), "SQLite format 3");
  json tables = app.answer("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?",
                           json::array({"BUS_STOPS"}));
  EXPECT_EQ(tables, json::parse(R"({"result": {"data": [{"name": "BUS_STOPS"}]}})"));
}

}  // namespace
