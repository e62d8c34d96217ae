// The data refresh rehearsed offline: velombar-sim plays DataMall's list endpoints from the
// snapshot, scripts/refresh-data.sh fetches, imports and builds against it, and what comes
// out equals, table by table, the database the build shipped.
#include <gtest/gtest.h>

#include <httplib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tests/support/run_program.h"
#include "tests/support/sim_server.h"
#include "tests/tools/import_data/database_reader.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kKey = "refresh-rehearsal-key-9a8b";

class RefreshData : public ::testing::Test {
protected:
  void SetUp() override {
    if (!fs::is_directory(testing_support::sharedDataDir() / "datamall"))
      GTEST_SKIP() << "no transport data";
  }
  static sim::ServerOptions simOptions() {
    sim::ServerOptions options;
    options.database = testing_support::builtDatabase();
    options.datamall = testing_support::sharedDataDir() / "datamall";
    options.accountKey = kKey;
    return options;
  }
  testing_support::TempDir dir_;
};

// Every row of every table, in a fixed order, as text.
std::vector<json> rowsOf(const fs::path& db, const std::string& table) {
  return import_test::query(db, "SELECT * FROM \"" + table + "\" ORDER BY 1, 2, 3");
}

TEST_F(RefreshData, RebuildsTheShippedDatabaseFetchingEveryPageWithSkip) {
  testing_support::SimServer sim(simOptions());
  const fs::path out = dir_.path() / "out";
  auto run = testing_support::runProgram(
      testing_support::sourceDir() / "scripts" / "refresh-data.sh",
      {testing_support::buildDir().string(), sim.baseUrl() + "/ltaodataservice", out.string(),
       testing_support::sharedDataDir().string()},
      {{"DATAMALL_ACCOUNT_KEY", kKey}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find(kKey), std::string::npos) << "the key was printed";

  const fs::path fresh = out / "20150627b.plain.db";
  // The script builds at the tools' default day: the release's network, the build's own.
  const fs::path shipped = testing_support::currentDataDir() / "20150627b.db";
  std::vector<json> tables = import_test::query(
      shipped, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
  ASSERT_FALSE(tables.empty());
  EXPECT_EQ(import_test::query(fresh,
                               "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
            tables);
  for (const json& table : tables) {
    const std::string name = table["name"];
    EXPECT_TRUE(rowsOf(fresh, name) == rowsOf(shipped, name)) << "table " << name << " differs";
  }
  for (const char* resource : {"mrt_graph", "mrt_map"})
    EXPECT_EQ(testing_support::readText(out / resource),
              testing_support::readText(testing_support::currentInstallDir() / resource))
        << resource;

  // The simulator's log: each dataset page by page, $skip moving 500 records at a time up to
  // the first empty page.
  httplib::Client client("127.0.0.1", sim.port());
  const json log = json::parse(client.Get("/__sim/requests")->body);
  for (const auto& [dataset, records] : {std::pair{"BusStops", 5136}, std::pair{"BusServices", 724},
                                         std::pair{"BusRoutes", 25450}}) {
    std::vector<std::string> queries, expected;
    for (const json& request : log["recent"])
      if (request["path"] == std::string("/ltaodataservice/") + dataset)
        queries.push_back(request["query"]);
    expected.push_back("");
    for (int skip = 500; skip < records; skip += 500)
      expected.push_back("$skip=" + std::to_string(skip));
    expected.push_back("$skip=" + std::to_string(records));
    EXPECT_EQ(queries, expected) << dataset;
  }
}

TEST_F(RefreshData, AWrongKeyStopsBeforeAnythingIsWritten) {
  testing_support::SimServer sim(simOptions());
  const fs::path out = dir_.path() / "out";
  auto run = testing_support::runProgram(
      testing_support::sourceDir() / "scripts" / "refresh-data.sh",
      {testing_support::buildDir().string(), sim.baseUrl() + "/ltaodataservice", out.string(),
       testing_support::sharedDataDir().string()},
      {{"DATAMALL_ACCOUNT_KEY", "not-the-key"}});
  EXPECT_NE(run.exitCode, 0) << run.output;
  EXPECT_FALSE(fs::exists(out / "20150627b.db"));
}

}  // namespace
