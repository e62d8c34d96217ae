#include "core/trip/TripTables.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "core/SQL.h"
#include "core/trip/TripNetwork.h"
#include "core/trip/TripPlan.h"
#include "platform/device/directories.h"
#include "platform/device/main_queue.h"
#include "platform/runtime/runtime.h"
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
    SQL::resetForTesting();
    SQL::instance().openAsync("20150627b.db");
  }
  ~AppStart() { SQL::resetForTesting(); }

  // The planner the app's connection gives, or null; false when no answer came.
  bool load(std::shared_ptr<const TripPlanner>& planner) {
    bool answered = false;
    TripPlanner::loadAsync([&](std::shared_ptr<const TripPlanner> loaded) {
      planner = std::move(loaded);
      answered = true;
    });
    return pumpUntil(
        queue_, [&] { return answered; }, std::chrono::seconds(60));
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

double tuesdayMorningMs() {
  using namespace std::chrono;
  const sys_days date = year_month_day{year{2027}, month{1}, day{5}};
  return static_cast<double>(
      duration_cast<milliseconds>((date + hours{10 - 8}).time_since_epoch()).count());
}

TEST(TripTables, TheAppsConnectionGivesTheSamePlannerAsTheFile) {
  TempDir storage;
  std::shared_ptr<const TripPlanner> planner;
  {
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
  EXPECT_EQ(planner->tableBytes(), fromFile.tableBytes());

  // Woodlands North to Gardens by the Bay: the same options either way.
  const TripQuery query{{1.44829245259621, 103.785692682441, "TE1", "Woodlands North"},
                        {1.27848725876303, 103.867454664421, "TE22", "Gardens by the Bay"},
                        tuesdayMorningMs()};
  const TripResult viaApp = planner->plan(query);
  const TripResult viaFile = fromFile.plan(query);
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
  auto tables = trip_tables::readFromFile(folder.path() / "none.db", folder.path());
  EXPECT_FALSE(tables.ok());
  EXPECT_NE(tables.error().find("could not be opened"), std::string::npos) << tables.error();
}

}  // namespace
