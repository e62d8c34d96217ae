// The simulator on the database the build imports from the real transport data.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/sql/sqlite_db.h"
#include "sim/arrival_model.h"
#include "tests/sim/fixture.h"

namespace {

using sim_test::at;

// Holds the imported database twice: loaded as the simulator's own data, and as a read-only SQL
// connection that supplies answers to compare with. A skip or failed ASSERT in SetUp keeps the
// test body from running, so the bodies use data_ and db_ without checking them.
class RealDataTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto path = testing_support::builtDatabase();
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no imported database at " << path;
    std::string error;
    auto data = sim::TransitData::load(path, error);
    ASSERT_TRUE(data) << error;
    if (data->stops().empty()) GTEST_SKIP() << "the imported database is empty (no data folder)";
    data_ = std::make_unique<sim::TransitData>(std::move(*data));
    db_.emplace(platform::sqlite::Database::open(path, platform::sqlite::OpenMode::ReadOnly));
  }

  // The service numbers the app's services-at-a-stop statement lists for a stop.
  std::set<std::string> appServices(const std::string& stop) {
    // A service is left out at the stop where its direction ends, unless that row is the first of
    // the route. The exception keeps a loop service, whose first and last stop are the same.
    auto stmt = db_->prepare(
        "SELECT SR_SVC_NUM FROM BUS_ROUTES JOIN BUS_SERVICES ON "
        "SR_SVC_NUM = SI_SVC_NUM AND SR_SVC_DIR = SI_SVC_DIR "
        "WHERE SR_BS_CODE = ? AND (SR_ROUT_SEQ = 1 OR SR_BS_CODE <> SI_BS_CODE_END)");
    stmt.bind(1, stop);
    // The set merges the two directions of a service into one number, as the test does with the
    // model's estimates.
    std::set<std::string> out;
    while (stmt.step()) out.insert(stmt.column<std::string>(0));
    return out;
  }

  std::unique_ptr<sim::TransitData> data_;
  std::optional<platform::sqlite::Database> db_;
};

TEST_F(RealDataTest, RepliesListTheServicesTheAppLists) {
  sim::ArrivalModel model(*data_, 1);
  int compared = 0;
  // Samples one stop in 37 to keep the run short. More than 100 comparisons need at least 3,701
  // stops, so a database cut down by a bad import fails below.
  for (std::size_t i = 0; i < data_->stops().size(); i += 37) {
    const std::string& code = data_->stops()[i].code;
    std::set<std::string> listed;
    for (const auto& e : model.estimate(code, at("2015-06-27T14:00:00")))
      listed.insert(e.service->number);
    EXPECT_EQ(listed, appServices(code)) << code;
    ++compared;
  }
  EXPECT_GT(compared, 100);
}

TEST_F(RealDataTest, NightAndBandsWithoutBuses) {
  sim::ArrivalModel model(*data_, 1);
  int day = 0, offBand = 0, checked = 0;
  // The same sampled stops are asked at 2:00, when no service may run, and at 14:00, when most
  // should.
  for (std::size_t i = 0; i < data_->stops().size(); i += 53) {
    const std::string& code = data_->stops()[i].code;
    for (const auto& e : model.estimate(code, at("2015-06-27T02:00:00")))
      EXPECT_FALSE(e.inOperation) << code << " " << e.service->number;
    for (const auto& e : model.estimate(code, at("2015-06-27T14:00:00"))) {
      ++checked;
      // parseHeadway gives no value for a band without buses. The band read here has to be the one
      // that 14:00 falls in, or offBand counts the wrong services.
      bool band = sim::parseHeadway(e.service->headways[static_cast<int>(sim::Period::AmOffPeak)])
                      .has_value();
      if (e.inOperation) ++day;
      // A direction without a headway in the band runs only if another direction does.
      if (!band && !e.inOperation) ++offBand;
    }
  }
  // With 1,000 estimates checked, more than 750 must be running. With none checked, 0 > 0 fails,
  // so the test can't pass on nothing.
  EXPECT_GT(day, checked * 3 / 4);
  EXPECT_GT(offBand, 0) << "some services run in the peaks only";
}

}  // namespace
