/*
 * Reads the trip tables in two ways and compares the planners built from them. One way goes
 * through the app's SQL connection: AppStart begins an asynchronous open, and load() pumps the
 * main queue until the planner is delivered. The other calls trip_tables::readFromFile and
 * TripNetwork::build directly on the database file. The remaining tests feed the readers a
 * database without routes, a path with no file, and rows holding values of the wrong type. SQL is
 * one shared instance, so AppStart resets it both on the way in and on the way out.
 */
#include "core/trip/TripTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "core/SQL.h"
#include "core/trip/TripNetwork.h"
#include "core/trip/TripPlan.h"
#include "platform/device/directories.h"
#include "platform/device/main_queue.h"
#include "platform/runtime/runtime.h"
#include "platform/sql/sqlite_db.h"
#include "tests/support/app_database.h"
#include "tests/support/main_queue_pump.h"
#include "tests/support/paths.h"

namespace {

namespace fs = std::filesystem;
using testing_support::pumpUntil;
using testing_support::TempDir;

// One start of the app: its queue and folders, with the shipped files of `install`.
class AppStart {
public:
  AppStart(const fs::path& install, const fs::path& storage)
      : directories_(install, storage), scope_(services()) {
    // The body runs once scope_ is built, so the queue and directories are in place before the
    // open begins.
    SQL::resetForTesting();
    SQL::instance().openAsync("20150627b.db");
  }
  // This body runs before the members are destroyed, so SQL is reset while its queue, directories
  // and scope still exist.
  ~AppStart() { SQL::resetForTesting(); }

  // The planner the app's connection gives, or null; false when no answer came.
  bool load(std::shared_ptr<const TripPlanner>& planner) {
    // A null planner is a valid answer, so a separate flag is needed to tell "answered with none"
    // from "not answered yet".
    bool answered = false;
    TripPlanner::loadAsync([&](std::shared_ptr<const TripPlanner> loaded) {
      planner = std::move(loaded);
      answered = true;
    });
    return pumpUntil(
        queue_, [&] { return answered; }, std::chrono::seconds(60));
  }

private:
  // The result points into this object, so queue_ and directories_ must exist before it is called
  // and must not move while scope_ is alive.
  platform::Services services() {
    platform::Services s;
    s.queue = &queue_;
    s.directories = &directories_;
    return s;
  }

  // Keep this order: members are built as declared and destroyed in reverse, so scope_ comes last,
  // with its services ready, and goes first.
  platform::MainQueue queue_;
  platform::Directories directories_;
  platform::RuntimeScope scope_;
};

double tuesdayMorningMs() {
  using namespace std::chrono;
  // 10:00 at UTC+8 is 02:00 UTC on the same date, hence 10 - 8. The result is 1799114400000 ms
  // since the epoch, whatever time zone the machine is set to.
  const sys_days date = year_month_day{year{2027}, month{1}, day{5}};
  return static_cast<double>(
      duration_cast<milliseconds>((date + hours{10 - 8}).time_since_epoch()).count());
}

TEST(TripTables, TheAppsConnectionGivesTheSamePlannerAsTheFile) {
  TempDir storage;
  std::shared_ptr<const TripPlanner> planner;
  {
    // The inner block ends the app before the file is read. The planner outlives it through the
    // shared pointer.
    AppStart app(testing_support::currentInstallDir(), storage.path());
    ASSERT_TRUE(app.load(planner));
  }
  ASSERT_NE(planner, nullptr);
  auto tables = trip_tables::readFromFile(testing_support::currentDataDir() / "20150627b.db",
                                          testing_support::currentInstallDir());
  ASSERT_TRUE(tables.ok()) << tables.error();
  auto network = TripNetwork::build(*tables);
  ASSERT_TRUE(network.ok()) << network.error();
  const TripPlanner fromFile(std::make_shared<const TripNetwork>(std::move(*network)));
  // Equal table sizes alone don't prove equal contents, so a real query follows.
  EXPECT_EQ(planner->tableBytes(), fromFile.tableBytes());

  // Woodlands North to Gardens by the Bay: the same options either way.
  const TripQuery query{{1.44829245259621, 103.785692682441, "TE1", "Woodlands North"},
                        {1.27848725876303, 103.867454664421, "TE22", "Gardens by the Bay"},
                        tuesdayMorningMs()};
  const TripResult viaApp = planner->plan(query);
  const TripResult viaFile = fromFile.plan(query);
  // Two empty lists would agree with each other and the loop below would check nothing, so options
  // are required first.
  ASSERT_FALSE(viaApp.options.empty());
  ASSERT_EQ(viaApp.options.size(), viaFile.options.size());
  for (std::size_t i = 0; i < viaApp.options.size(); ++i) {
    EXPECT_DOUBLE_EQ(viaApp.options[i].arriveMs, viaFile.options[i].arriveMs);
    EXPECT_EQ(viaApp.options[i].fareCents, viaFile.options[i].fareCents);
    EXPECT_EQ(viaApp.options[i].legs.size(), viaFile.options[i].legs.size());
  }
}

TEST(TripTables, WithoutANetworkThereIsNoPlanner) {
  // The app's tables holding three stops and no route, and no rail resource beside them.
  TempDir install;
  TempDir storage;
  testing_support::writeAppDatabase(install.path() / "20150627b.db", 1, 3);
  // Starts non-null so that the final null check proves the callback stored a null, rather than
  // passing on an untouched variable.
  std::shared_ptr<const TripPlanner> planner = std::make_shared<const TripPlanner>(nullptr);
  {
    AppStart app(install.path(), storage.path());
    ASSERT_TRUE(app.load(planner));
  }
  EXPECT_EQ(planner, nullptr);
  EXPECT_FALSE(trip_tables::readRailGraph(install.path() / "mrt_graph").has_value());
}

TEST(TripTables, AMissingDatabaseIsAReasonNotACrash) {
  TempDir folder;
  // none.db is never created in the fresh folder, so the read has to end in an error value with a
  // reason.
  auto tables = trip_tables::readFromFile(folder.path() / "none.db", folder.path());
  EXPECT_FALSE(tables.ok());
  EXPECT_NE(tables.error().find("could not be opened"), std::string::npos) << tables.error();
}

TEST(TripTables, RowsTakeOnlyValuesOfTheirColumnsStorageType) {
  TempDir folder;
  const fs::path file = folder.path() / "rows.db";
  // Asks for no generated stops, so the tables' rows under test are those inserted here.
  testing_support::writeAppDatabase(
      file, 1, 0,
      "INSERT INTO BUS_STOPS VALUES ('01012', 'Victoria St', 'Hotel', 1.2968, 103.8525);"
      "INSERT INTO BUS_STOPS VALUES ('01013', NULL, NULL, 'north', 103.8532);"
      "INSERT INTO BUS_STOPS VALUES (X'3031', 'Victoria St', 'Coded in bytes', 1.29, 103.85);"
      "INSERT INTO BUS_SERVICES VALUES ('7', 1, NULL, NULL, 'SBST', 'TRUNK', '08-12', '10', "
      "'-', NULL);"
      "INSERT INTO BUS_ROUTES VALUES ('7', 1, 2, '01013', 1.5);"
      "INSERT INTO BUS_ROUTES VALUES ('7', 1, 1, '01012', 0);"
      "INSERT INTO BUS_HOURS VALUES ('7', 1, 1, '01012', 330, 1400, NULL, 1400, 'none', NULL);"
      "INSERT INTO MRT_STATIONS VALUES ('NS24/NE6/CC1', 'Dhoby Ghaut', 1.2990, 103.8455);"
      "INSERT INTO HOLIDAYS VALUES ('2027-01-01', 'New Year''s Day');");
  platform::sqlite::Database db =
      platform::sqlite::Database::open(file, platform::sqlite::OpenMode::ReadOnly);
  TripTables tables;
  trip_tables::readRows(db, tables);

  // Finds by name because one code is expected to come out empty, while the three names, one of
  // them blank, stay distinct. The pointer leads into tables.stops and holds only while that
  // vector is unchanged.
  auto stopNamed = [&](const std::string& name) {
    auto it = std::find_if(tables.stops.begin(), tables.stops.end(),
                           [&](const TripTables::Stop& stop) { return stop.BS_NAME == name; });
    return it == tables.stops.end() ? nullptr : &*it;
  };
  ASSERT_EQ(tables.stops.size(), 3U);
  ASSERT_NE(stopNamed("Hotel"), nullptr);
  EXPECT_EQ(stopNamed("Hotel")->BS_CODE, "01012");
  EXPECT_EQ(stopNamed("Hotel")->LATITUDE, 1.2968);
  // A text where a number belongs is no number, and bytes are no text.
  const TripTables::Stop* unnamed = stopNamed("");
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(unnamed->BS_CODE, "01013");
  EXPECT_FALSE(unnamed->LATITUDE.has_value());
  // An unusable value costs only its own field: the latitude 'north' is dropped, the longitude
  // beside it is kept.
  EXPECT_EQ(unnamed->LONGITUDE, 103.8532);
  ASSERT_NE(stopNamed("Coded in bytes"), nullptr);
  // The code was stored as a blob, so it reads as empty text, yet the row stays.
  EXPECT_EQ(stopNamed("Coded in bytes")->BS_CODE, "");

  ASSERT_EQ(tables.services.size(), 1U);
  const TripTables::Service& service = tables.services[0];
  EXPECT_EQ(service.SI_SVC_NUM, "7");
  EXPECT_EQ(service.SI_SVC_DIR, 1);
  EXPECT_EQ(service.SI_SVC_CAT, "TRUNK");
  EXPECT_EQ(service.SI_FREQ_AM_PK, "08-12");
  // A dash is text and is kept as it is, whereas the NULL in the next column becomes empty text.
  EXPECT_EQ(service.SI_FREQ_PM_PK, "-");
  EXPECT_EQ(service.SI_FREQ_PM_OF, "");

  // In route order, with the hours where the stop has them.
  ASSERT_EQ(tables.routes.size(), 2U);
  // The row with sequence 2 was inserted first, so finding 01012 here shows that the reader sorts.
  const TripTables::Route& first = tables.routes[0];
  EXPECT_EQ(first.K, "01012");
  EXPECT_EQ(first.KM, 0.0);
  EXPECT_TRUE(first.H);
  EXPECT_EQ(first.WF, 330.0);
  EXPECT_EQ(first.WL, 1400.0);
  EXPECT_FALSE(first.SF.has_value());
  EXPECT_EQ(first.SL, 1400.0);
  // The text 'none' in an hours column gives no value, just as NULL does, and the other hours of
  // the row survive.
  EXPECT_FALSE(first.UF.has_value());
  EXPECT_FALSE(first.UL.has_value());
  const TripTables::Route& second = tables.routes[1];
  EXPECT_EQ(second.N, "7");
  EXPECT_EQ(second.D, 1);
  EXPECT_EQ(second.K, "01013");
  EXPECT_EQ(second.KM, 1.5);
  // 01013 has no BUS_HOURS row: its route entry is kept, with H false and the hours empty.
  EXPECT_FALSE(second.H);
  EXPECT_FALSE(second.WF.has_value());

  ASSERT_EQ(tables.stations.size(), 1U);
  EXPECT_EQ(tables.stations[0].STN_CODE, "NS24/NE6/CC1");
  EXPECT_EQ(tables.stations[0].STN_NAME, "Dhoby Ghaut");
  EXPECT_EQ(tables.holidays, std::vector<std::string>{"2027-01-01"});
}

}  // namespace
