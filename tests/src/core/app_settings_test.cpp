/*
 * Checks how the settings map travels to the local store and back. Saving writes the JSON text
 * behind a two-byte length, deflates both with zlib and keeps them as the bytes entry "app";
 * loading undoes this. Each test has its own temporary directory, and the fixture's helpers go
 * round AppSettings to plant raw entries or read them back. Two rules run through the tests: what
 * cannot be read loads as an empty object, and a save that fails leaves the stored settings as
 * they were.
 */
#include "core/AppSettings.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>

#include <string>
#include <vector>

#include "platform/codec/zlib_stream.h"
#include "platform/device/directories.h"
#include "platform/device/local_store.h"
#include "platform/runtime/runtime.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using nlohmann::json;

class AppSettingsTest : public testing::Test {
protected:
  // A failed ASSERT leaves only this helper, not the calling test, which goes on with whatever the
  // store then holds.
  void storeEntry(Bytes bytes) {
    auto store = platform::LocalStore::open(dir_.path(), "app");
    store.setBytes("app", std::move(bytes));
    ASSERT_TRUE(store.flush());
  }
  std::optional<Bytes> storedEntry() {
    return platform::LocalStore::open(dir_.path(), "app").getBytes("app");
  }
  static Bytes prefixed(const std::string& text) {
    // High byte first: a text of 300 bytes starts with 0x01 0x2C, as 1 * 256 + 44 = 300. Two bytes
    // reach no further than 65535.
    Bytes bytes = {static_cast<std::uint8_t>(text.size() >> 8),
                   static_cast<std::uint8_t>(text.size() & 0xFF)};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
  }

  testing_support::TempDir dir_;
};

// Defaults are nothing to keep: no file (and no sync) at start, until a save.
TEST_F(AppSettingsTest, FirstRunGivesAnEmptyMapAndWritesTheStoreAtTheFirstSave) {
  // The flag is static and may be left over from another test; clearing it first shows that it is
  // the load that sets it.
  platform::LocalStore::setExcludedFromBackup(false);
  json appData = AppSettings::load(dir_.path());
  EXPECT_EQ(appData, json::object());
  for (const char* flag : {"NO_REFRESH", "HIDE_OFF_SERVICE", "HIDE_RAIN", "HIDE_SUBSEQUENT"})
    EXPECT_FALSE(AppSettings::flag(appData, flag)) << flag;
  EXPECT_TRUE(platform::LocalStore::excludedFromBackup());
  const auto file = platform::LocalStore::fileFor(dir_.path(), "app");
  EXPECT_FALSE(std::filesystem::exists(file));
  ASSERT_TRUE(AppSettings::save(dir_.path(), json{{"NO_REFRESH", true}}));
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(AppSettings::load(dir_.path()), json({{"NO_REFRESH", true}}));
}

TEST_F(AppSettingsTest, SavedSettingsComeBack) {
  json appData = {{"NO_REFRESH", true}, {"HIDE_RAIN", false}, {"HIDE_NEARBY", true}};
  ASSERT_TRUE(AppSettings::save(dir_.path(), appData));
  EXPECT_EQ(AppSettings::load(dir_.path()), appData);
}

TEST_F(AppSettingsTest, UncompressedEntryIsStillRead) {
  // Stored with its length but not deflated, so load has to accept both forms.
  storeEntry(prefixed(R"({"HIDE_SUBSEQUENT":true})"));
  json appData = AppSettings::load(dir_.path());
  EXPECT_TRUE(AppSettings::flag(appData, "HIDE_SUBSEQUENT"));
}

TEST_F(AppSettingsTest, TogglingTwiceStoresFalseExplicitly) {
  json appData = AppSettings::load(dir_.path());
  AppSettings::toggle(appData, "NO_REFRESH");
  ASSERT_TRUE(AppSettings::save(dir_.path(), appData));
  EXPECT_TRUE(AppSettings::flag(AppSettings::load(dir_.path()), "NO_REFRESH"));
  AppSettings::toggle(appData, "NO_REFRESH");
  ASSERT_TRUE(AppSettings::save(dir_.path(), appData));
  json reloaded = AppSettings::load(dir_.path());
  // flag() gives false for a missing key as well, so the key itself is looked up to tell a stored
  // false from one that was dropped.
  ASSERT_TRUE(reloaded.contains("NO_REFRESH"));
  EXPECT_EQ(reloaded["NO_REFRESH"], false);
}

TEST_F(AppSettingsTest, CorruptEntriesGiveTheEmptyMap) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  Bytes cutZlib = platform::codec::deflateZlib(prefixed(R"({"NO_REFRESH":true})"));
  // The last four bytes of a zlib stream are its Adler-32 checksum, so all the data is there but
  // the stream never ends properly.
  cutZlib.resize(cutZlib.size() - 4);
  // In the third case 0x00 0x10 announces 16 bytes while only two follow. In "zlib without the
  // length" the two braces stand where the length belongs and would read as 0x7B7D, or 31613.
  const Case cases[] = {
      {"empty", {}},
      {"random bytes", {0xde, 0xad, 0xbe, 0xef, 0x00, 0x11}},
      {"length beyond the bytes", Bytes{0x00, 0x10, 0x7B, 0x7D}},
      {"not JSON", platform::codec::deflateZlib(prefixed("{\"NO_REFRESH\":"))},
      {"JSON but no map", platform::codec::deflateZlib(prefixed("[true]"))},
      {"not UTF-8", platform::codec::deflateZlib(prefixed("{\"\xFF\":true}"))},
      {"zlib without the length", platform::codec::deflateZlib(Bytes{'{', '}'})},
      {"zlib cut short", cutZlib},
  };
  for (const auto& c : cases) {
    storeEntry(c.bytes);
    EXPECT_EQ(AppSettings::load(dir_.path()), json::object()) << c.what;
  }
  // A store file that is itself damaged.
  std::filesystem::resize_file(platform::LocalStore::fileFor(dir_.path(), "app"), 10);
  EXPECT_EQ(AppSettings::load(dir_.path()), json::object());
}

// An entry that reads cleanly as a store but is no settings map is kept for the rider, set
// aside like an unreadable file, and never written over by the next save.
TEST_F(AppSettingsTest, AnEntryOfTheWrongTypeSetsTheStoreAside) {
  struct Case {
    const char* what;
    std::function<void(platform::LocalStore&)> put;
  };
  const Case cases[] = {
      {"an array",
       [&](auto& s) { s.setBytes("app", platform::codec::deflateZlib(prefixed("[1]"))); }},
      {"an object where bytes belong",
       [](auto& s) {
         s.setObject("app", json{{"NO_REFRESH", true}});
       }},
      {"a number",
       [&](auto& s) { s.setBytes("app", platform::codec::deflateZlib(prefixed("7"))); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // The block ends this store object before load opens the same file.
      auto store = platform::LocalStore::open(dir_.path(), "app");
      c.put(store);
      ASSERT_TRUE(store.flush());
    }
    const auto file = platform::LocalStore::fileFor(dir_.path(), "app");
    // Read before the load, which sets the store aside, so the copy can be compared byte for byte
    // with what was written.
    const auto written = testing_support::readBytes(file);
    std::filesystem::path setAside;
    EXPECT_EQ(AppSettings::load(dir_.path(), &setAside), json::object());
    ASSERT_FALSE(setAside.empty());
    EXPECT_EQ(testing_support::readBytes(setAside), written);
    ASSERT_TRUE(AppSettings::save(dir_.path(), json{{"NO_REFRESH", true}}));
    EXPECT_EQ(testing_support::readBytes(setAside), written);
    std::filesystem::path none;
    // The save has put a good entry in place, so this load sets nothing aside and leaves the path
    // empty.
    EXPECT_EQ(AppSettings::load(dir_.path(), &none), json({{"NO_REFRESH", true}}));
    EXPECT_TRUE(none.empty());
    std::filesystem::remove(setAside);
  }
}

TEST_F(AppSettingsTest, StoredBytesFollowTheDocumentedLayout) {
  json appData = {{"HIDE_OFF_SERVICE", true}};
  ASSERT_TRUE(AppSettings::save(dir_.path(), appData));
  auto stored = storedEntry();
  ASSERT_TRUE(stored.has_value());
  // Inflate with zlib itself, not the app's own helper.
  Bytes out(4096);
  // In and out: uncompress takes the room available, here 4096, and leaves the number of bytes it
  // wrote.
  uLongf size = out.size();
  ASSERT_EQ(uncompress(out.data(), &size, stored->data(), stored->size()), Z_OK);
  out.resize(size);
  ASSERT_GE(out.size(), 2u);
  std::size_t length = (std::size_t{out[0]} << 8) | out[1];
  ASSERT_EQ(length, out.size() - 2);
  std::string text(out.begin() + 2, out.end());
  EXPECT_EQ(json::parse(text), appData);
}

TEST_F(AppSettingsTest, SettingsThatCannotBeStoredLeaveTheStoredOnes) {
  json before = {{"NO_REFRESH", true}};
  ASSERT_TRUE(AppSettings::save(dir_.path(), before));
  // 70000 characters are more than the 65535 that the two length bytes can express.
  json tooLong = {{"NO_REFRESH", false}, {"PADDING", std::string(70000, 'x')}};
  EXPECT_FALSE(AppSettings::save(dir_.path(), tooLong));
  // The byte 0xFF occurs nowhere in valid UTF-8, so this map cannot be written as JSON text.
  json notUtf8 = {{"NO_REFRESH", false}, {"BAD", "\xFF"}};
  EXPECT_FALSE(AppSettings::save(dir_.path(), notUtf8));
  // Both refused maps held false for NO_REFRESH, so a write that got through would show here.
  EXPECT_EQ(AppSettings::load(dir_.path()), before);
}

TEST_F(AppSettingsTest, RuntimeStorageDirectoryIsUsedWithoutAnArgument) {
  platform::Directories directories(dir_.path() / "install", dir_.path() / "storage");
  platform::Services services;
  services.directories = &directories;
  platform::RuntimeScope scope(services);
  ASSERT_TRUE(AppSettings::save(json{{"HIDE_RAIN", true}}));
  // Naming the storage directory outright proves where the save without an argument went; the next
  // line checks that load finds the same place by itself.
  EXPECT_TRUE(AppSettings::flag(AppSettings::load(dir_.path() / "storage"), "HIDE_RAIN"));
  EXPECT_TRUE(AppSettings::flag(AppSettings::load(), "HIDE_RAIN"));
}

TEST(AppSettingsFlag, OnlyTrueIsTrue) {
  json appData = {{"A", true}, {"B", false}, {"C", 1}, {"D", nullptr}};
  EXPECT_TRUE(AppSettings::flag(appData, "A"));
  // Neither the number 1 nor null counts as true, and "E" is not in the map at all.
  for (const char* name : {"B", "C", "D", "E"}) EXPECT_FALSE(AppSettings::flag(appData, name));
  // Settings that are not an object give false as well.
  EXPECT_FALSE(AppSettings::flag(json::array(), "A"));
}

}  // namespace
