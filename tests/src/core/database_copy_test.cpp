#include "core/DatabaseCopy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <random>

#include "platform/codec/zlib_stream.h"
#include "platform/sql/database_check.h"
#include "platform/sql/sqlite_db.h"
#include "tests/support/app_database.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readBytes;
using testing_support::TempDir;
using testing_support::writeAppDatabase;

constexpr std::uint32_t kRelease = 20240919;

void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Overwrites `length` bytes in the middle of file with random ones, as a failing disk might.
void scribbleInTheMiddle(const fs::path& file, std::size_t length) {
  auto bytes = readBytes(file);
  ASSERT_GT(bytes.size(), 2 * length);
  std::mt19937 random(380);
  const std::size_t from = bytes.size() / 2 - length / 2;
  for (std::size_t i = 0; i < length; ++i) bytes[from + i] = static_cast<std::uint8_t>(random());
  writeBytes(file, bytes);
}

std::int64_t count(const fs::path& file, const std::string& sql) {
  auto db = platform::sqlite::Database::open(file, platform::sqlite::OpenMode::ReadOnly);
  auto statement = db.prepare(sql);
  return statement.step() ? statement.column<std::int64_t>(0) : -1;
}

class DatabaseCopyTest : public ::testing::Test {
protected:
  void SetUp() override {
    writeAppDatabase(scratch_.path() / "plain.db", kRelease, 3000);
    shippedPlain_ = readBytes(scratch_.path() / "plain.db");
    writeBytes(shipped(), platform::codec::deflateZlib(shippedPlain_));
  }
  fs::path shipped() const { return install_.path() / "20150627b.db"; }
  fs::path copy() const { return storage_.path() / "20150627b.db"; }
  // A first start: the copy put in place, then a clean close.
  void firstRun() {
    ASSERT_FALSE(database_copy::putInPlace(shipped(), copy()));
    database_copy::closedCleanly(copy());
  }

  TempDir scratch_, install_, storage_;
  std::vector<std::uint8_t> shippedPlain_;
};

TEST_F(DatabaseCopyTest, TheShippedStampIsReadThroughItsCompressedForm) {
  EXPECT_EQ(platform::databaseReleaseStamp(shipped()), kRelease);
  EXPECT_EQ(platform::databaseReleaseStamp(scratch_.path() / "plain.db"), kRelease);
  writeBytes(scratch_.path() / "short", {'S', 'Q', 'L'});
  EXPECT_EQ(platform::databaseReleaseStamp(scratch_.path() / "short"), std::nullopt);
  EXPECT_EQ(platform::databaseReleaseStamp(scratch_.path() / "missing"), std::nullopt);
}

// Each of these copies opens with SQLite and holds tables, yet is not one the app can use.
TEST_F(DatabaseCopyTest, ACopyThatIsForeignOfAnotherReleaseOrMarkedIsReplaced) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"foreign, one table",
       [](const fs::path& f) {
         platform::sqlite::Database::open(f, platform::sqlite::OpenMode::Create)
             .exec("CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('x');");
       }},
      {"a column missing",
       [](const fs::path& f) {
         writeAppDatabase(
             f, kRelease, 2,
             "DROP INDEX BUS_STOPS_POSITION; ALTER TABLE BUS_STOPS DROP COLUMN BS_ROAD;");
       }},
      {"a table missing",
       [](const fs::path& f) { writeAppDatabase(f, kRelease, 2, "DROP TABLE LANDMARKS;"); }},
      {"an earlier release", [](const fs::path& f) { writeAppDatabase(f, kRelease - 1, 2); }},
      {"no stamp", [](const fs::path& f) { writeAppDatabase(f, 0, 2); }},
      {"a later release", [](const fs::path& f) { writeAppDatabase(f, kRelease + 1, 2); }},
      {"marked damaged",
       [](const fs::path& f) {
         writeAppDatabase(f, kRelease, 2);
         database_copy::markDamaged(f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(database_copy::replaceMarkerFor(copy()));
    c.make(copy());
    ASSERT_FALSE(database_copy::putInPlace(shipped(), copy()));
    EXPECT_EQ(readBytes(copy()), shippedPlain_);
    EXPECT_FALSE(fs::exists(database_copy::replaceMarkerFor(copy())));
    database_copy::closedCleanly(copy());
  }
}

// What the app wrote into its copy (remembered postal codes) and what a later build adds
// (tables, columns, indexes) survive a start of the same release.
TEST_F(DatabaseCopyTest, ACopyOfThisReleaseWithExtrasAndTheRidersRowsIsKept) {
  firstRun();
  {
    auto db = platform::sqlite::Database::open(copy(), platform::sqlite::OpenMode::ReadWrite);
    db.exec(
        "INSERT INTO POSTCODES VALUES ('640638', 1.34, 103.7);"
        "CREATE TABLE SERVICE_HOURS (SVC TEXT, FIRST TEXT);"
        "ALTER TABLE BUS_STOPS ADD COLUMN EXTRA TEXT;");
  }
  ASSERT_FALSE(database_copy::putInPlace(shipped(), copy()));
  EXPECT_EQ(count(copy(), "SELECT count(*) FROM POSTCODES WHERE POSTCODE = '640638'"), 1);
}

// Damage the header cannot show: only the quick check finds it. It runs once per release
// and after a run that did not close the copy; a clean start of a checked copy skips it.
TEST_F(DatabaseCopyTest, TheQuickCheckRunsForANewReleaseAndAfterAnUncleanExit) {
  ASSERT_FALSE(database_copy::putInPlace(shipped(), copy()));
  EXPECT_EQ(testing_support::readText(database_copy::checkedRecordFor(copy())),
            std::to_string(kRelease) + "\n");
  EXPECT_TRUE(fs::exists(database_copy::inUseMarkerFor(copy())));
  // The run ends without closing: the next start checks, finds the damage, replaces.
  scribbleInTheMiddle(copy(), 64 * 1024);
  ASSERT_FALSE(platform::databasePassesQuickCheck(copy()));
  ASSERT_FALSE(database_copy::putInPlace(shipped(), copy()));
  EXPECT_EQ(readBytes(copy()), shippedPlain_);
  database_copy::closedCleanly(copy());

  // A record of another release (or none) also calls for the check.
  for (const char* record : {"", "20150627\n"}) {
    SCOPED_TRACE(record);
    scribbleInTheMiddle(copy(), 64 * 1024);
    writeBytes(database_copy::checkedRecordFor(copy()),
               std::vector<std::uint8_t>(record, record + std::strlen(record)));
    ASSERT_FALSE(database_copy::putInPlace(shipped(), copy()));
    EXPECT_EQ(readBytes(copy()), shippedPlain_);
    database_copy::closedCleanly(copy());
  }
}

TEST_F(DatabaseCopyTest, WithNothingShippedACopyIsKeptAndNoneIsAnError) {
  firstRun();
  fs::remove(shipped());
  EXPECT_FALSE(database_copy::putInPlace(shipped(), copy()));
  fs::remove(copy());
  const auto error = database_copy::putInPlace(shipped(), copy());
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, platform::SqlError::kCantOpen);
}

TEST_F(DatabaseCopyTest, ADamagedShippedFileIsAnErrorAndNeverOpened) {
  auto damaged = shippedPlain_;
  for (std::size_t i = damaged.size() / 2; i < damaged.size() / 2 + 64 * 1024; ++i)
    damaged[i] = static_cast<std::uint8_t>(i * 31);
  writeBytes(shipped(), damaged);
  const auto error = database_copy::putInPlace(shipped(), copy());
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, platform::SqlError::kCorrupt);
  EXPECT_FALSE(fs::exists(database_copy::inUseMarkerFor(copy())));
}

// A copy this start inflates from the shipped stream holds exactly the bytes the stream's
// checksum covers, which the build checked before shipping: it is put in place without a
// second check. A stream that is cut short or fails its checksum gives no copy at all.
TEST_F(DatabaseCopyTest, AStreamThatInflatesToItsChecksumIsTrustedAndNoOtherIs) {
  // Damage only the quick check would find, shipped as a sound stream: trusted, as the
  // build's own stream is (the build does not ship a file that fails the check).
  const fs::path plainDamaged = scratch_.path() / "damaged.db";
  writeBytes(plainDamaged, shippedPlain_);
  scribbleInTheMiddle(plainDamaged, 64 * 1024);
  ASSERT_FALSE(platform::databasePassesQuickCheck(plainDamaged));
  const auto damaged = readBytes(plainDamaged);
  writeBytes(shipped(), platform::codec::deflateZlib(damaged));
  ASSERT_FALSE(database_copy::putInPlace(shipped(), copy()));
  EXPECT_EQ(readBytes(copy()), damaged);
  EXPECT_EQ(testing_support::readText(database_copy::checkedRecordFor(copy())),
            std::to_string(kRelease) + "\n");
  // Found again by a start after a run that did not close it: checked, and replaced.
  writeBytes(shipped(), platform::codec::deflateZlib(shippedPlain_));
  ASSERT_FALSE(database_copy::putInPlace(shipped(), copy()));
  EXPECT_EQ(readBytes(copy()), shippedPlain_);
  database_copy::closedCleanly(copy());

  const std::vector<std::uint8_t> stream = platform::codec::deflateZlib(shippedPlain_);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  auto wrongSum = stream;
  wrongSum.back() ^= 0x01;  // the last byte of the Adler-32 trailer
  const Case cases[] = {
      {"cut short",
       {stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(stream.size() / 2)}},
      {"a wrong checksum", wrongSum},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(copy());
    writeBytes(shipped(), c.bytes);
    const auto error = database_copy::putInPlace(shipped(), copy());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, platform::SqlError::kCantOpen);
    EXPECT_FALSE(fs::exists(copy()));
    EXPECT_FALSE(fs::exists(database_copy::inUseMarkerFor(copy())));
  }
}

TEST(DatabaseCopyDamage, OnlyDamageCodesMarkTheCopy) {
  struct Case {
    int code;
    bool damage;
  };
  // SQLITE_CORRUPT, its extended forms (VTAB 267, SEQUENCE 523, INDEX 779), SQLITE_NOTADB;
  // not CANTOPEN, a plain error, BUSY, FULL or READONLY.
  const Case cases[] = {{11, true},  {267, true}, {523, true}, {779, true}, {26, true},
                        {14, false}, {1, false},  {5, false},  {13, false}, {8, false}};
  for (const Case& c : cases) EXPECT_EQ(database_copy::isDamage({c.code, "x"}), c.damage) << c.code;
}

}  // namespace
