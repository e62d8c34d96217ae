/*
 * Checks that bookmarked stops and services are kept in memory and written to a local store, and
 * come back from it after a restart. The fixture gives each test its own temporary folder and an
 * app runtime pointing at it, and resets the shared Bookmarks instance before and after. Tests
 * change bookmarks through that instance, then read the result either from it, from the store
 * opened separately, or from a fresh instance made by restart(). Some tests write the store
 * themselves first, to see how loading treats its contents. The last test runs without the
 * fixture, with no storage folder at all.
 */
#include "core/Bookmarks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/device/atomic_file.h"
#include "platform/device/directories.h"
#include "platform/device/local_store.h"
#include "platform/runtime/runtime.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"

namespace {

using nlohmann::json;

// The number, direction and stop make up the bookmark's key; the extra text lets two records share
// a key and still differ.
json service(const std::string& number, int direction, const std::string& stop,
             const std::string& extra = "") {
  return {{"SVC_NUM", number},          {"SVC_DIR", direction}, {"SVC_SEQ", 3},
          {"SVC_OP", "SBST"},           {"BS_CODE", stop},      {"SVC_BS_CODE_ST", "10009"},
          {"SVC_BS_CODE_END", "77009"}, {"SVC_CAT", "TRUNK"},   {"EXTRA", extra}};
}

class BookmarksTest : public testing::Test {
protected:
  // The reset comes after the runtime scope is in place, so an instance left by an earlier test is
  // gone before this one asks for its own.
  BookmarksTest()
      : directories_(dir_.path() / "install", dir_.path() / "storage"), scope_(services()) {
    Bookmarks::resetForTesting();
  }
  // The body runs before the members are destroyed, so the instance is dropped while its folder
  // and runtime scope still exist.
  ~BookmarksTest() override { Bookmarks::resetForTesting(); }

  // Called from the constructor's initialiser list, so it may use only directories_, which is
  // already built by then. The returned struct holds a pointer to it, not a copy.
  platform::Services services() {
    platform::Services s;
    s.directories = &directories_;
    return s;
  }
  // The name must be the one Bookmarks saves under, or the tests that look for this file would be
  // watching the wrong one.
  std::filesystem::path storeFile() const {
    return platform::LocalStore::fileFor(directories_.storageDir(), "bookmarks");
  }
  // Opens the store anew on each call, so an expectation on it sees what was saved and not what
  // the instance holds in memory.
  platform::LocalStore stored() const {
    return platform::LocalStore::open(directories_.storageDir(), "bookmarks");
  }
  // A restart: the next instance() loads the store from disk.
  Bookmarks& restart() {
    // A reference taken from instance() before this call should not be used after it; take the
    // returned one.
    Bookmarks::resetForTesting();
    return Bookmarks::instance();
  }

  // The order of these three matters: directories_ is built from dir_, and scope_ from the address
  // of directories_. They are destroyed in reverse, so the folder goes last.
  testing_support::TempDir dir_;
  platform::Directories directories_;
  platform::RuntimeScope scope_;
};

// An empty store has nothing to keep: no file (and no sync) until the first change.
TEST_F(BookmarksTest, FirstUseStartsEmptyExcludesBackupsAndWritesAtTheFirstChange) {
  // Cleared first because the setting does not belong to one instance: the true expected below can
  // then only come from this first use.
  platform::LocalStore::setExcludedFromBackup(false);
  auto& bookmarks = Bookmarks::instance();
  EXPECT_EQ(bookmarks.getBusStops(), json::array());
  EXPECT_EQ(*bookmarks.getBusServices(), json::array());
  EXPECT_TRUE(platform::LocalStore::excludedFromBackup());
  EXPECT_FALSE(std::filesystem::exists(storeFile()));
  bookmarks.addBusStop("01012");
  ASSERT_TRUE(std::filesystem::exists(storeFile()));
  EXPECT_EQ(stored().getObject("bus_stops"), json::array({"01012"}));
}

TEST_F(BookmarksTest, AddingAStopTwiceKeepsOneCopyAndStillWrites) {
  auto& bookmarks = Bookmarks::instance();
  bookmarks.addBusStop("01012");
  // With the file gone, its return proves that the second add saved again even though the list did
  // not change.
  std::filesystem::remove(storeFile());
  bookmarks.addBusStop("01012");
  ASSERT_TRUE(std::filesystem::exists(storeFile())) << "written again";
  EXPECT_EQ(stored().getObject("bus_stops"), json::array({"01012"}));
  EXPECT_EQ(bookmarks.getBusStops(), json::array({"01012"}));
}

TEST_F(BookmarksTest, RemovingAnAbsentStopChangesNothingAndStillWrites) {
  auto& bookmarks = Bookmarks::instance();
  bookmarks.addBusStop("01012");
  bookmarks.addBusStop("01013");
  std::filesystem::remove(storeFile());
  bookmarks.removeBusStop("99999");
  ASSERT_TRUE(std::filesystem::exists(storeFile()));
  EXPECT_EQ(stored().getObject("bus_stops"), json::array({"01012", "01013"}));
  bookmarks.removeBusStop("01012");
  EXPECT_FALSE(bookmarks.hasBusStop("01012"));
  EXPECT_TRUE(bookmarks.hasBusStop("01013"));
  EXPECT_EQ(stored().getObject("bus_stops"), json::array({"01013"}));
}

TEST_F(BookmarksTest, GetBusStopsIsACopy) {
  auto& bookmarks = Bookmarks::instance();
  bookmarks.addBusStop("01012");
  json copy = bookmarks.getBusStops();
  // Changes both an element and the length, so a shared list would show up as a lost 01012 or as
  // an extra 05555.
  copy[0] = json{{"BS_CODE", "01012"}};  // the bookmarks screen swaps in row records
  copy.push_back("05555");
  EXPECT_TRUE(bookmarks.hasBusStop("01012"));
  EXPECT_FALSE(bookmarks.hasBusStop("05555"));
  EXPECT_EQ(bookmarks.getBusStops(), json::array({"01012"}));
}

TEST_F(BookmarksTest, ServiceKeyAndTheStoredRecord) {
  EXPECT_EQ(Bookmarks::serviceKey("12", 1, "01012"), "12_1_01012");
  auto& bookmarks = Bookmarks::instance();
  bookmarks.addBusService(service("12", 1, "01012"));
  EXPECT_TRUE(bookmarks.hasBusService("12", 1, "01012"));
  EXPECT_FALSE(bookmarks.hasBusService("12", 2, "01012"));
  EXPECT_FALSE(bookmarks.hasBusService("12", 1, "01013"));
  auto map = stored().getObject("bus_services");
  ASSERT_TRUE(map.has_value());
  EXPECT_EQ(*map, json({{"12_1_01012", service("12", 1, "01012")}}));
  // A direction stored as a real builds the same key.
  json realDirection = service("7", 2, "01012");
  // The key must come out as 7_2_01012, without a decimal part, or the lookup by whole number
  // below would miss it.
  realDirection["SVC_DIR"] = 2.0;
  bookmarks.addBusService(realDirection);
  EXPECT_TRUE(bookmarks.hasBusService("7", 2, "01012"));
}

TEST_F(BookmarksTest, AServiceRecordIsStoredAsItsRowAndReadsBackWhole) {
  auto& bookmarks = Bookmarks::instance();
  json row = service("12", 1, "01012");
  // The stored row is compared whole below, so the field that only the helper adds is taken out
  // first.
  row.erase("EXTRA");
  const records::StopService record = records::StopService::fromRow(row);
  ASSERT_TRUE(bookmarks.addBusService(record));
  EXPECT_TRUE(bookmarks.hasBusService("12", 1, "01012"));
  EXPECT_EQ(stored().getObject("bus_services"), json({{"12_1_01012", row}}));
  auto list = restart().getBusServices();
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ(records::StopService::fromRow((*list)[0]), record);
}

TEST_F(BookmarksTest, BookmarkingAServiceTwiceKeepsTheLaterRecord) {
  auto& bookmarks = Bookmarks::instance();
  bookmarks.addBusService(service("12", 1, "01012", "first"));
  bookmarks.addBusService(service("12", 1, "01012", "second"));
  auto list = bookmarks.getBusServices();
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0]["EXTRA"], "second");
}

TEST_F(BookmarksTest, ServiceListIsCachedUntilAChange) {
  auto& bookmarks = Bookmarks::instance();
  bookmarks.addBusService(service("12", 1, "01012"));
  bookmarks.addBusService(service("7", 1, "01012"));
  auto first = bookmarks.getBusServices();
  auto again = bookmarks.getBusServices();
  EXPECT_EQ(first.get(), again.get()) << "the same list object";
  // The list is shared with its holder, so sorting it here reorders what the next call returns.
  // Numbers compare as text: "7" is greater than "12", so 7 moves ahead of 12, which was added
  // first.
  std::sort(first->begin(), first->end(),
            [](const json& a, const json& b) { return a["SVC_NUM"] > b["SVC_NUM"]; });
  EXPECT_EQ((*bookmarks.getBusServices())[0]["SVC_NUM"], "7") << "an in-place sort persists";

  bookmarks.addBusService(service("851", 1, "01012"));
  auto afterAdd = bookmarks.getBusServices();
  EXPECT_NE(afterAdd.get(), first.get());
  EXPECT_EQ(afterAdd->size(), 3u);
  EXPECT_EQ(first->size(), 2u) << "an old list stays usable by whoever holds it";

  bookmarks.removeBusService("12", 1, "01012");
  auto afterRemove = bookmarks.getBusServices();
  EXPECT_NE(afterRemove.get(), afterAdd.get());
  EXPECT_EQ(afterRemove->size(), 2u);
  EXPECT_FALSE(bookmarks.hasBusService("12", 1, "01012"));
  EXPECT_EQ(stored().getObject("bus_services")->size(), 2u);
}

TEST_F(BookmarksTest, RestartBringsBackStopsInOrderAndServices) {
  auto& bookmarks = Bookmarks::instance();
  for (const char* code : {"83139", "01012", "96049", "10009"}) bookmarks.addBusStop(code);
  // Removing and adding again moves a stop to the end: 96049 goes from third place to last, behind
  // 10009.
  bookmarks.removeBusStop("96049");
  bookmarks.addBusStop("96049");
  bookmarks.addBusService(service("12", 1, "01012"));
  auto& reloaded = restart();
  EXPECT_EQ(reloaded.getBusStops(), json::array({"83139", "01012", "10009", "96049"}));
  EXPECT_TRUE(reloaded.hasBusService("12", 1, "01012"));
  EXPECT_EQ(*reloaded.getBusServices(), json::array({service("12", 1, "01012")}));
}

TEST_F(BookmarksTest, AKillDuringASaveLosesNothingSavedBefore) {
  auto& bookmarks = Bookmarks::instance();
  bookmarks.addBusStop("01012");
  bookmarks.addBusService(service("12", 1, "01012"));
  for (auto fault :
       {platform::SaveFault::kCrashBeforeRename, platform::SaveFault::kFailBeforeRename}) {
    {
      // The fault ends with this block, before the restart, so the reload runs normally and shows
      // what the failed saves left on disk. Both an add and a removal are tried: the stop must be
      // missing and the service still there.
      platform::SaveFaultScope crash(fault);
      Bookmarks::instance().addBusStop("83139");
      Bookmarks::instance().removeBusService("12", 1, "01012");
      EXPECT_TRUE(Bookmarks::instance().hasBusStop("83139")) << "the model keeps the change";
    }
    auto& reloaded = restart();
    EXPECT_EQ(reloaded.getBusStops(), json::array({"01012"}));
    EXPECT_TRUE(reloaded.hasBusService("12", 1, "01012"));
  }
  // Saving works again once the fault is gone.
  Bookmarks::instance().addBusStop("83139");
  EXPECT_EQ(restart().getBusStops(), json::array({"01012", "83139"}));
}

// A store that reads cleanly but holds what this version never writes is not written over:
// it is set aside like an unreadable one, and the bookmarks start empty.
TEST_F(BookmarksTest, EntriesOfTheWrongTypesSetTheStoreAside) {
  // Each case puts one bad value under one key, and the other key stays sound. Both lists must
  // still come out empty: with the services stored as a text, the valid stop 01012 is not loaded
  // either.
  struct Case {
    const char* name;
    const char* key;
    json value;
  };
  const Case cases[] = {
      {"stops as a map", "bus_stops", json{{"not", "a list"}}},
      {"whole-number codes", "bus_stops", json::array({"01012", 5})},
      {"services as a list", "bus_services", json::array({1, 2})},
      {"a service that is no record", "bus_services", json{{"7_1_01012", nullptr}}},
      {"services as a text", "bus_services", "12_1_01012"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Also clears away the file set aside by the case before, so each case starts with its own
    // store only.
    std::filesystem::remove_all(directories_.storageDir());
    std::filesystem::create_directories(directories_.storageDir());
    {
      auto store = stored();
      store.setObject("bus_stops", json::array({"01012"}));
      store.setObject("bus_services", json{{"5_1_01012", service("5", 1, "01012")}});
      store.setObject(c.key, c.value);
      ASSERT_TRUE(store.flush());
    }
    // Read before the restart, because loading is what sets the file aside; the bytes must match
    // it exactly afterwards.
    const auto written = testing_support::readBytes(storeFile());
    auto& bookmarks = restart();
    EXPECT_EQ(bookmarks.getBusStops(), json::array());
    EXPECT_EQ(*bookmarks.getBusServices(), json::array());
    ASSERT_FALSE(bookmarks.setAsideFile().empty());
    EXPECT_EQ(testing_support::readBytes(bookmarks.setAsideFile()), written);
    // Saving must go to a new store and leave the file set aside untouched.
    EXPECT_TRUE(bookmarks.addBusStop("83139"));
    EXPECT_EQ(testing_support::readBytes(bookmarks.setAsideFile()), written);
    EXPECT_EQ(restart().getBusStops(), json::array({"83139"}));
  }
}

TEST_F(BookmarksTest, EmptyRecordsAndRepeatedCodesCountAsNothing) {
  {
    // Nothing has asked for the instance yet in this test, so the restart below is the first load
    // and meets exactly these entries.
    auto store = stored();
    store.setObject("bus_stops", json::array({"01012", "01012", "01013"}));
    store.setObject("bus_services",
                    json{{"12_1_01012", json::object()}, {"5_1_01012", service("5", 1, "01012")}});
    ASSERT_TRUE(store.flush());
  }
  auto& again = restart();
  // Unlike a null record, an empty one does not condemn the store: it is skipped, and a repeated
  // code keeps one place in the list.
  EXPECT_TRUE(again.setAsideFile().empty());
  EXPECT_EQ(again.getBusStops(), json::array({"01012", "01013"}));
  EXPECT_FALSE(again.hasBusService("12", 1, "01012"));
  EXPECT_TRUE(again.hasBusService("5", 1, "01012"));
  EXPECT_EQ(*again.getBusServices(), json::array({service("5", 1, "01012")}));
}

TEST(BookmarksWithoutStorage, WorkInMemoryAndWriteNothing) {
  testing_support::TempDir dir;
  auto cwd = std::filesystem::current_path();
  // A file written to a relative path would land in this empty folder, where the last check would
  // find it.
  std::filesystem::current_path(dir.path());
  Bookmarks::resetForTesting();
  {
    // These services name no directories, so there is no storage folder to load from or save to.
    platform::RuntimeScope scope(platform::Services{});
    Bookmarks::instance().addBusStop("01012");
    EXPECT_TRUE(Bookmarks::instance().hasBusStop("01012"));
  }
  // Drops the instance that has no storage, so a later test does not inherit it.
  Bookmarks::resetForTesting();
  // Restored before the temporary folder is removed at the end of the test, and for the tests that
  // follow in the same process.
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
