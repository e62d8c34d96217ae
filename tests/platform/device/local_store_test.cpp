/*
 * Drives a key-value store, kept in one checksummed file per name, through opening, changing,
 * flushing and reopening. Changes stay in memory until flush() writes a temporary file and renames
 * it over the old one, so the tests reopen a store to learn what was really saved. A file that
 * cannot be read is moved aside at opening, which frees its path for the next save. Injected
 * faults stop a save just before the rename, and inode numbers show whether a flush wrote at all.
 */
#include "platform/device/local_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "platform/device/atomic_file.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"

namespace {

using nlohmann::json;
using platform::LocalStore;

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // Writes directly to the path, past the store's own temporary file and rename, so a test can put
  // down bytes the store would not produce.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A store on disk holding one object under "k"; the state the failure tests start from.
void saveOne(const std::filesystem::path& dir, const json& value) {
  auto store = LocalStore::open(dir, "bookmarks");
  store.setObject("k", value);
  // A failed assertion in a helper returns from the helper alone: the test is marked as failed but
  // goes on.
  ASSERT_TRUE(store.flush()) << store.lastError();
}

TEST(LocalStore, MissingStoreOpensEmpty) {
  testing_support::TempDir dir;
  auto store = LocalStore::open(dir.path(), "app");
  EXPECT_TRUE(store.keys().empty());
  EXPECT_FALSE(store.getBytes("app"));
  EXPECT_FALSE(store.getObject("app"));
  EXPECT_FALSE(std::filesystem::exists(store.file())) << "opening must not create the file";
}

TEST(LocalStore, BytesSurviveAReopen) {
  testing_support::TempDir dir;
  std::vector<std::uint8_t> large(300000);
  // 7 is odd, so the products modulo 256 run through each byte value before they repeat.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7);
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases = {
      {"empty", {}},
      {"zeros and high bytes", {0, 0, 0xff, 0x80, 0}},
      {"large", large},
      {"", {1, 2, 3}},  // the empty key is a key like any other
  };
  {
    // The block ends the first store's life before the second is opened, so what is read back
    // comes from the file.
    auto store = LocalStore::open(dir.path(), "app");
    for (const auto& [key, bytes] : cases) store.setBytes(key, bytes);
    ASSERT_TRUE(store.flush()) << store.lastError();
  }
  auto reopened = LocalStore::open(dir.path(), "app");
  for (const auto& [key, bytes] : cases) {
    auto got = reopened.getBytes(key);
    ASSERT_TRUE(got) << "key '" << key << "'";
    EXPECT_EQ(*got, bytes) << "key '" << key << "'";
  }
}

TEST(LocalStore, ObjectsSurviveAReopenWithTheirKinds) {
  testing_support::TempDir dir;
  // The integer 9007199254740993 is 2^53 + 1, which a double cannot hold: it would come back as
  // 9007199254740992 if the store passed numbers through one.
  const std::vector<std::pair<std::string, json>> cases = {
      {"list of texts", json::array({"01012", "N1234", ""})},
      {"records", json::parse(R"({"12_1_01012": {"SVC_NUM": "12", "SVC_DIR": 1,
                                  "SVC_SEQ": 3, "BS_CODE": "01012", "X": null}})")},
      {"unicode text", "Orchard \xe2\x80\x94 \xe4\xb9\x8c\xe8\x8a\x82\xe8\xb7\xaf"},
      {"negative integer", -42},
      {"beyond double precision", 9007199254740993LL},
      {"real", 0.1},
      {"real with no fraction", 3.0},
      {"false", false},
      {"null", nullptr},
      {"empty map", json::object()},
  };
  {
    auto store = LocalStore::open(dir.path(), "bookmarks");
    for (const auto& [key, value] : cases) store.setObject(key, value);
    ASSERT_TRUE(store.flush()) << store.lastError();
  }
  auto reopened = LocalStore::open(dir.path(), "bookmarks");
  for (const auto& [key, value] : cases) {
    auto got = reopened.getObject(key);
    ASSERT_TRUE(got) << key;
    EXPECT_EQ(*got, value) << key;
    // The JSON library compares numbers by value, so 3 equals 3.0 and the check above would miss a
    // real that came back as an integer. The kinds are therefore compared as well.
    EXPECT_EQ(got->is_number_integer(), value.is_number_integer()) << key << ": " << *got;
    EXPECT_EQ(got->is_number_float(), value.is_number_float()) << key << ": " << *got;
  }
  // A stored null and a missing entry stay apart.
  EXPECT_TRUE(reopened.getObject("null")->is_null());
  EXPECT_FALSE(reopened.getObject("never set"));
}

TEST(LocalStore, AnEntryHoldsOneKindAtATime) {
  testing_support::TempDir dir;
  auto store = LocalStore::open(dir.path(), "app");
  // Bytes and objects share one set of keys, so setting either kind under "app" has to drop the
  // other, in memory and in the saved file.
  store.setObject("app", json::array({1}));
  EXPECT_FALSE(store.getBytes("app"));
  store.setBytes("app", {9});
  EXPECT_FALSE(store.getObject("app"));
  ASSERT_TRUE(store.flush());
  auto reopened = LocalStore::open(dir.path(), "app");
  EXPECT_EQ(reopened.getBytes("app"), std::vector<std::uint8_t>{9});
  EXPECT_FALSE(reopened.getObject("app"));
}

TEST(LocalStore, RemovedEntriesStayRemovedAfterAFlush) {
  testing_support::TempDir dir;
  saveOne(dir.path(), "x");
  {
    auto store = LocalStore::open(dir.path(), "bookmarks");
    store.setObject("other", 1);
    store.remove("k");
    // Removing a key the store does not hold must have no effect on the save.
    store.remove("absent");
    ASSERT_TRUE(store.flush());
  }
  auto reopened = LocalStore::open(dir.path(), "bookmarks");
  EXPECT_EQ(reopened.keys(), std::vector<std::string>{"other"});
}

TEST(LocalStore, StoresOfDifferentNamesAreApart) {
  testing_support::TempDir dir;
  auto app = LocalStore::open(dir.path(), "app");
  // Both stores use the key "k", so a shared file or a mixed-up name would show as the wrong
  // value.
  app.setObject("k", "app");
  ASSERT_TRUE(app.flush());
  saveOne(dir.path(), "bookmarks");
  EXPECT_EQ(*LocalStore::open(dir.path(), "app").getObject("k"), "app");
  EXPECT_EQ(*LocalStore::open(dir.path(), "bookmarks").getObject("k"), "bookmarks");
}

// Rewrites the checksum after a deliberate change, so the change itself is what is rejected.
void resealed(std::vector<std::uint8_t>& bytes) {
  // The checksum is a CRC-32 of everything but the last four bytes, and it is stored in those four
  // with the highest byte first: i = 0 shifts by 24, i = 3 by 0. The buffer must hold at least
  // four bytes, or the size below would wrap around.
  auto crc =
      static_cast<std::uint32_t>(::crc32(0L, bytes.data(), static_cast<uInt>(bytes.size() - 4)));
  for (int i = 0; i < 4; ++i)
    bytes[bytes.size() - 4 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
}

// A checksummed store of one object entry "k" whose value is `cbor`, whatever it holds.
std::vector<std::uint8_t> storeHolding(const std::vector<std::uint8_t>& cbor) {
  // Eight magic bytes come first, then four-byte numbers with the highest byte first: version 1 at
  // 8 to 11 and entry count 1 at 12 to 15. The entry follows with kind 2 at 16, key length 1 at 17
  // to 20 and the key at 21. The value's length goes in at 22 to 25, so the value starts at 26.
  std::vector<std::uint8_t> out = {'V', 'L', 'B', 'S', 'T', 'O', 'R', 'E', 0, 0, 0,
                                   1,   0,   0,   0,   1,   2,   0,   0,   0, 1, 'k'};
  const auto size = static_cast<std::uint32_t>(cbor.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(size >> (24 - 8 * i)));
  out.insert(out.end(), cbor.begin(), cbor.end());
  // Makes room for the checksum, which resealed() expects to be there already.
  out.resize(out.size() + 4);
  resealed(out);
  return out;
}

TEST(LocalStore, ADamagedFileOpensEmptyAndCanBeSavedAgain) {
  testing_support::TempDir dir;
  saveOne(dir.path(), json::array({"01012", "01013"}));
  const auto file = LocalStore::fileFor(dir.path(), "bookmarks");
  const auto good = testing_support::readBytes(file);
  // The file should have 43 bytes: 26 before the value, 13 of CBOR (one for the array, six for
  // each text) and 4 of checksum. The cuts and fixed positions below rely on it being long enough.
  ASSERT_GT(good.size(), 30u);

  struct Damage {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Damage> damages;
  damages.push_back({"empty file", {}});
  damages.push_back({"cut in the header", {good.begin(), good.begin() + 10}});
  damages.push_back({"cut before the checksum", {good.begin(), good.end() - 4}});
  damages.push_back({"cut by one byte", {good.begin(), good.end() - 1}});
  auto flipped = good;
  // Byte 21 of the 43 is the key, so "k" turns into "j" and the file stays well formed. The
  // checksum is left as it was on purpose, since it alone can reveal this change.
  flipped[good.size() / 2] ^= 0x01;
  damages.push_back({"one bit flipped", flipped});
  auto longer = good;
  longer.push_back(0);
  damages.push_back({"a byte too many", longer});
  auto magic = good;
  magic[0] = 'X';
  resealed(magic);
  damages.push_back({"another magic", magic});
  auto version = good;
  // Index 11 is the lowest byte of the version. In the same way, 15 below is the lowest byte of
  // the entry count and 16 is the kind of the first entry.
  version[11] = 2;
  resealed(version);
  damages.push_back({"a later version", version});
  auto count = good;
  count[15] += 1;
  resealed(count);
  damages.push_back({"more entries counted than held", count});
  auto kind = good;
  kind[16] = 7;
  resealed(kind);
  damages.push_back({"an unknown entry kind", kind});
  auto cbor = good;
  ASSERT_EQ(cbor[26], 0x82);  // after kind, key and length: the CBOR array of two
  cbor[26] = 0x83;            // now it claims three and runs out
  resealed(cbor);
  damages.push_back({"an object that does not decode", cbor});
  std::string text = R"({"k": ["01012"]})";
  damages.push_back({"another format", {text.begin(), text.end()}});
  // Well checksummed, but crafted: an array declaring 2^32 items, and one nested 100,000 deep.
  damages.push_back({"a huge array declared", storeHolding({0x9B, 0, 0, 0, 1, 0, 0, 0, 0, 0x00})});
  // 0x81 opens an array of one item, so each byte adds a level and the final 0x00 is the innermost
  // integer. This is well-formed CBOR that must be refused for its depth, since a decoder that
  // calls itself once a level could run out of stack.
  std::vector<std::uint8_t> deep(100'000, 0x81);
  deep.push_back(0x00);
  damages.push_back({"nested 100,000 deep", storeHolding(deep)});
  // 0x7B announces a text with an eight-byte length, here 2^32, while one byte follows. Reserving
  // memory by the declared length would ask for 4 GiB.
  damages.push_back({"a huge text declared", storeHolding({0x7B, 0, 0, 0, 1, 0, 0, 0, 0, 'a'})});
  damages.push_back(
      {"larger than any store", std::vector<std::uint8_t>(LocalStore::kMaxFileBytes + 1, 0)});

  for (const auto& damage : damages) {
    writeBytes(file, damage.bytes);
    auto store = LocalStore::open(dir.path(), "bookmarks");
    EXPECT_TRUE(store.keys().empty()) << damage.what;
    // Never written over: the unreadable file is kept aside as it was.
    EXPECT_TRUE(store.unreadable()) << damage.what;
    ASSERT_FALSE(store.setAsideFile().empty()) << damage.what;
    EXPECT_FALSE(std::filesystem::exists(file)) << damage.what;
    EXPECT_EQ(testing_support::readBytes(store.setAsideFile()), damage.bytes) << damage.what;
    // Clears this round's copy, so the next round starts with nothing but its own damaged file.
    std::filesystem::remove(store.setAsideFile());
    // The path is free again after the move, so the opened store can be used and saved as if it
    // were new.
    store.setObject("k", damage.what);
    ASSERT_TRUE(store.flush()) << damage.what;
    EXPECT_EQ(*LocalStore::open(dir.path(), "bookmarks").getObject("k"), damage.what);
  }
}

TEST(LocalStore, AFailedSaveLeavesThePreviousContentsReadable) {
  for (auto fault :
       {platform::SaveFault::kFailBeforeRename, platform::SaveFault::kCrashBeforeRename}) {
    SCOPED_TRACE(fault == platform::SaveFault::kFailBeforeRename ? "failure" : "crash");
    testing_support::TempDir dir;
    saveOne(dir.path(), "old");
    const auto file = LocalStore::fileFor(dir.path(), "bookmarks");
    const auto before = testing_support::readBytes(file);

    auto store = LocalStore::open(dir.path(), "bookmarks");
    store.setObject("k", "new");
    store.setObject("added", true);
    {
      // The fault lasts as long as this object, so the block has to end before the save that is
      // meant to succeed.
      platform::SaveFaultScope scope(fault);
      EXPECT_FALSE(store.flush());
      EXPECT_FALSE(store.lastError().empty());
    }
    // Comparing raw bytes also catches a rewrite that would decode to the same entries.
    EXPECT_EQ(testing_support::readBytes(file), before);
    // A save that fails while the process lives on removes its temporary file. A simulated crash
    // leaves the file behind, as nothing would be running to clean up.
    EXPECT_EQ(std::filesystem::exists(platform::temporaryPathFor(file)),
              fault == platform::SaveFault::kCrashBeforeRename);

    auto reopened = LocalStore::open(dir.path(), "bookmarks");
    EXPECT_EQ(*reopened.getObject("k"), "old");
    EXPECT_FALSE(reopened.getObject("added"));

    // The in-memory store still holds the change, and the next save succeeds.
    EXPECT_EQ(*store.getObject("k"), "new");
    // In the crash round a leftover temporary file is still there under the name this process
    // uses, so this save has to get past it and leave none behind.
    ASSERT_TRUE(store.flush()) << store.lastError();
    EXPECT_EQ(*LocalStore::open(dir.path(), "bookmarks").getObject("k"), "new");
    EXPECT_FALSE(std::filesystem::exists(platform::temporaryPathFor(file)));
  }
}

TEST(LocalStore, TheTemporaryFileOfACrashedSaveIsIgnored) {
  testing_support::TempDir dir;
  const auto file = LocalStore::fileFor(dir.path(), "bookmarks");
  // A crash during the very first save: only a complete-looking temporary file exists.
  {
    auto store = LocalStore::open(dir.path(), "bookmarks");
    store.setObject("k", "never committed");
    platform::SaveFaultScope scope(platform::SaveFault::kCrashBeforeRename);
    EXPECT_FALSE(store.flush());
  }
  ASSERT_TRUE(std::filesystem::exists(platform::temporaryPathFor(file)));
  ASSERT_FALSE(std::filesystem::exists(file));
  // The temporary file may hold a complete store, but without the rename it was never committed,
  // so opening must not take it up.
  EXPECT_TRUE(LocalStore::open(dir.path(), "bookmarks").keys().empty());

  // Over an existing store, a leftover temporary file (even a torn one) changes nothing.
  saveOne(dir.path(), "committed");
  writeBytes(platform::temporaryPathFor(file), {'V', 'L', 'B'});
  EXPECT_EQ(*LocalStore::open(dir.path(), "bookmarks").getObject("k"), "committed");
}

TEST(LocalStore, NamesThatAreNotPlainFileNamesNeverSave) {
  testing_support::TempDir dir;
  auto inside = dir.path() / "inside";
  std::filesystem::create_directory(inside);
  // The names would climb out of the folder, reach into a subfolder, hide the file or put a line
  // break in its name. "/abs" matters because joining an absolute path to a folder discards the
  // folder.
  for (const char* name : {"", "../escape", "a/b", ".hidden", "/abs", "x\ny"}) {
    auto store = LocalStore::open(inside, name);
    store.setObject("k", 1);
    EXPECT_EQ(*store.getObject("k"), 1) << "the store still works in memory: " << name;
    EXPECT_FALSE(store.flush()) << name;
    EXPECT_FALSE(store.lastError().empty()) << name;
  }
  std::vector<std::filesystem::path> created;
  // The walk starts one level above the store's folder, so a file written through "../escape"
  // would be found too.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    if (entry.path() != inside) created.push_back(entry.path());
  }
  // The message is evaluated only when the check fails, and then the list has a first element.
  EXPECT_TRUE(created.empty()) << created.front();
}

TEST(LocalStore, AFlushIntoAMissingFolderFails) {
  testing_support::TempDir dir;
  // Opening accepts a folder that does not exist. The failure comes at the flush, with the path in
  // its message.
  auto store = LocalStore::open(dir.path() / "gone", "app");
  store.setBytes("app", {1});
  EXPECT_FALSE(store.flush());
  EXPECT_NE(store.lastError().find("gone"), std::string::npos) << store.lastError();
}

TEST(LocalStore, TheBackupSwitchKeepsItsSetting) {
  // The switch is static and so shared by the whole process. The old value is put back at the end
  // for the tests that follow.
  const bool before = LocalStore::excludedFromBackup();
  LocalStore::setExcludedFromBackup(true);
  EXPECT_TRUE(LocalStore::excludedFromBackup());
  LocalStore::setExcludedFromBackup(false);
  EXPECT_FALSE(LocalStore::excludedFromBackup());
  LocalStore::setExcludedFromBackup(before);
}

}  // namespace

namespace {

TEST(LocalStore, AFolderInThePlaceOfTheFileIsSetAside) {
  testing_support::TempDir dir;
  const auto file = LocalStore::fileFor(dir.path(), "bookmarks");
  // The folder is not empty, so it cannot be replaced by a rename or removed as a plain file. It
  // has to be moved aside whole, with its contents.
  std::filesystem::create_directories(file / "inside");
  auto store = LocalStore::open(dir.path(), "bookmarks");
  EXPECT_TRUE(store.unreadable());
  EXPECT_TRUE(std::filesystem::is_directory(store.setAsideFile() / "inside"));
  store.setObject("k", 1);
  EXPECT_TRUE(store.flush()) << store.lastError();
}

TEST(LocalStore, AGoodOrMissingFileIsNotSetAside) {
  testing_support::TempDir dir;
  EXPECT_FALSE(LocalStore::open(dir.path(), "bookmarks").unreadable());
  saveOne(dir.path(), json::array({"01012"}));
  auto store = LocalStore::open(dir.path(), "bookmarks");
  EXPECT_FALSE(store.unreadable());
  EXPECT_TRUE(store.setAsideFile().empty());
}

// Two processes saving into one folder each write a temporary file of their own.
TEST(LocalStore, TemporaryFilesAreNamedPerProcess) {
  // The path need not exist, as the temporary name is worked out from the text of the path and the
  // process id.
  const auto target = std::filesystem::path("/x/bookmarks.store");
  const auto temporary = platform::temporaryPathFor(target).filename().string();
  EXPECT_EQ(temporary, "bookmarks.store.tmp-" + std::to_string(::getpid()));
}

TEST(LocalStore, RemnantsOfDeadProcessesAreCleared) {
  testing_support::TempDir dir;
  const auto file = LocalStore::fileFor(dir.path(), "bookmarks");
  // No process has a pid this large.
  const auto remnant = dir.path() / "bookmarks.store.tmp-999999999";
  writeBytes(remnant, {1, 2, 3});
  // A living process's file (this one's parent) stays.
  const auto living = dir.path() / ("bookmarks.store.tmp-" + std::to_string(::getppid()));
  writeBytes(living, {1, 2, 3});
  // The returned store is dropped, because opening is the step that clears the remnants.
  LocalStore::open(dir.path(), "bookmarks");
  EXPECT_FALSE(std::filesystem::exists(remnant));
  EXPECT_TRUE(std::filesystem::exists(living));
  (void)file;
}

}  // namespace

namespace {

ino_t inodeOf(const std::filesystem::path& file) {
  struct stat info {};
  // A save that renames a new file into place changes the inode number, so an equal number means
  // that no such save took place. This holds even where two writes fall within one tick of the
  // file's timestamp. A file that cannot be examined gives 0, so the first number is asserted to
  // be nonzero.
  return ::lstat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A flush with nothing new for the file writes (and syncs) nothing; one whose file changed
// or went away since this store saw it, or that holds other entries, writes.
TEST(LocalStore, AFlushWritesOnlyWhatTheFileDoesNotHold) {
  testing_support::TempDir dir;
  {
    auto empty = LocalStore::open(dir.path(), "app");
    // A flush with no entries and no file succeeds without creating one. The end of this test
    // shows the other case, where a file with no entries is written.
    ASSERT_TRUE(empty.flush()) << empty.lastError();
    EXPECT_FALSE(std::filesystem::exists(empty.file())) << "no entries: nothing to keep";
  }
  saveOne(dir.path(), json{{"a", 1}});
  const auto file = LocalStore::fileFor(dir.path(), "bookmarks");
  const ino_t first = inodeOf(file);
  ASSERT_NE(first, 0u);

  auto store = LocalStore::open(dir.path(), "bookmarks");
  ASSERT_TRUE(store.flush()) << store.lastError();
  EXPECT_EQ(inodeOf(file), first) << "the same entries: not rewritten";
  // Calling setObject is not enough to cause a write: an equal value leaves the file as it is.
  store.setObject("k", json{{"a", 1}});
  ASSERT_TRUE(store.flush());
  EXPECT_EQ(inodeOf(file), first) << "set to what it held: not rewritten";

  store.setObject("k", json{{"a", 2}});
  ASSERT_TRUE(store.flush());
  const ino_t second = inodeOf(file);
  EXPECT_NE(second, first) << "a change is written";
  ASSERT_TRUE(store.flush());
  EXPECT_EQ(inodeOf(file), second) << "and only once";

  // Another writer's file is not the one this store saw: this store's entries go in again.
  saveOne(dir.path(), json{{"b", 3}});
  // Both writers use the key "k" and the last flush wins: {"a": 2} replaces {"b": 3}, with no
  // merging. This store has made no change since its last save, so it has to notice that the file
  // is a different one.
  ASSERT_TRUE(store.flush());
  EXPECT_EQ(LocalStore::open(dir.path(), "bookmarks").getObject("k"), json({{"a", 2}}));

  // A file gone is written again, entries or none once there were some.
  std::filesystem::remove(file);
  ASSERT_TRUE(store.flush());
  EXPECT_EQ(LocalStore::open(dir.path(), "bookmarks").getObject("k"), json({{"a", 2}}));
  // Removing the last entry still has to be written. If the flush were skipped because the store
  // is empty, the old entry would come back at the next opening.
  store.remove("k");
  ASSERT_TRUE(store.flush());
  ASSERT_TRUE(std::filesystem::exists(file)) << "the file held an entry: now it holds none";
  EXPECT_TRUE(LocalStore::open(dir.path(), "bookmarks").keys().empty());
}

}  // namespace
