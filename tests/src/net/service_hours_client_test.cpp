// The service hours of API on the real shipped database: a stop's first and last buses, loaded
// once, and the holiday years they are read with.

#include <gtest/gtest.h>

#include <string>

#include "core/SQL.h"
#include "net/API.h"
#include "tests/src/net/api_runtime.h"

namespace {

using nlohmann::json;

class ServiceHoursClientTest : public ::testing::Test {
protected:
  void SetUp() override {
    runtime_.openDatabase();
    API::instance().setStatementObserver(
        [this](const std::string& text, const json&) { statements_ += text + "\n"; });
  }

  net_test::ApiRuntime runtime_;
  std::string statements_;
};

TEST_F(ServiceHoursClientTest, LoadsAStopsHoursOnceWithTheHolidays) {
  API& api = API::instance();
  int stored = 0;
  api.queryServiceHours("10499", [&] { ++stored; });
  // Asked again while on its way: nothing more goes out, and only the first caller is told.
  api.queryServiceHours("10499", [&] { ++stored; });
  ASSERT_TRUE(runtime_.pumpUntil([&] { return stored == 1; }));
  api.queryServiceHours("10499", [&] { ++stored; });
  ASSERT_TRUE(
      runtime_.pumpUntil([&] { return SQL::instance().isReady() && !SQL::instance().isBusy(); }));
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(statements_.find("FROM BUS_HOURS"), statements_.rfind("FROM BUS_HOURS"));
  EXPECT_EQ(statements_.find("FROM HOLIDAYS"), statements_.rfind("FROM HOLIDAYS"));

  // Service 12 direction 2 starts here (position 1): 05:55 to 24:00 on weekdays and
  // Saturdays, from 06:25 on Sundays, as BusRoutes.json gives them.
  const json row = {{"SVC_NUM", "12"}, {"SVC_DIR", 2}, {"SVC_SEQ", 1}, {"BS_CODE", "10499"}};
  const json* hours = api.serviceHoursOf(row);
  ASSERT_NE(hours, nullptr);
  EXPECT_EQ((*hours)["SH_WD_FIRST"], 355);
  EXPECT_EQ((*hours)["SH_WD_LAST"], 1440);
  EXPECT_EQ((*hours)["SH_SUN_FIRST"], 385);
  // The route screen's row of the same stop finds the same hours.
  const json routeRow = {
      {"SR_SVC_NUM", "12"}, {"SR_SVC_DIR", 2}, {"SR_ROUT_SEQ", 1}, {"SR_BS_CODE", "10499"}};
  EXPECT_EQ(api.serviceHoursOf(routeRow), hours);
  // Another position of the direction is not this stop.
  EXPECT_EQ(api.serviceHoursOf(
                json{{"SVC_NUM", "12"}, {"SVC_DIR", 2}, {"SVC_SEQ", 2}, {"BS_CODE", "10499"}}),
            nullptr);

  // The years the shipped holiday list covers, for the About page.
  EXPECT_EQ(api.knownHolidayYears(), "2015-2016, 2023-2027");
  EXPECT_TRUE(api.HOLIDAYS.contains("2024-12-25"));
}

}  // namespace
