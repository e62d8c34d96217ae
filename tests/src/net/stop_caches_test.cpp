// The stop caches on the real shipped database: bus stop records loaded in batches, and the
// services that board at a stop.

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "core/SQL.h"
#include "net/API.h"
#include "tests/src/net/api_runtime.h"
#include "tests/support/record_rows.h"

namespace {

using nlohmann::json;

struct Statement {
  std::string text;
  json params;
};

class StopCachesTest : public ::testing::Test {
protected:
  void SetUp() override {
    runtime_.openDatabase();
    API::instance().setStatementObserver([this](const std::string& text, const json& params) {
      statements_.push_back({text, params});
    });
    API::instance().addEventListener(API::EVENT_BUS_INFO_UPDATED, this,
                                     [this](platform::display::Event&) { ++updates_; });
  }

  // Runs frames until the database has answered everything asked so far and no batch timer
  // waits (only the API uses this frame clock).
  bool settle() {
    for (int frames = 0; frames < 3000; ++frames) {
      runtime_.frame(1.0 / 30);
      if (SQL::instance().isReady() && !SQL::instance().isBusy() && runtime_.juggler.size() == 0)
        return true;
      runtime_.queue.waitFor(std::chrono::milliseconds(10));
    }
    return false;
  }

  // One statement on the database directly, for the facts a test relies on.
  json rows(const std::string& text, json params) {
    json out;
    bool done = false;
    SQL::instance().run(text, std::move(params), [&](const json& result) {
      if (result.contains("result")) out = result["result"].value("data", json::array());
      done = true;
    });
    EXPECT_TRUE(runtime_.pumpUntil([&] { return done; }));
    return out;
  }

  json servicesAt(const std::string& code) {
    json got;
    int calls = 0;
    API::queryBusRoutesAtBusStop(code, [&](const API::StopServices& list) {
      got = testing_support::rowsOf(list);
      ++calls;
    });
    EXPECT_TRUE(runtime_.pumpUntil([&] { return calls == 1; })) << code;
    return got;
  }

  net_test::ApiRuntime runtime_;
  std::vector<Statement> statements_;
  int updates_ = 0;
};

const std::vector<std::string> kTenStops = {"01012", "01013", "01019", "01029", "01039",
                                            "01059", "01109", "01112", "01113", "01119"};

TEST_F(StopCachesTest, TenMissesInOnePassMakeOneStatementAndOneUpdate) {
  API& api = API::instance();
  for (const std::string& code : kTenStops) EXPECT_FALSE(api.getBusStopInfo(code));
  // Asked again within the same pass: queued once.
  for (const std::string& code : kTenStops) EXPECT_FALSE(api.getBusStopInfo(code));
  EXPECT_TRUE(statements_.empty());  // nothing before the pass is over

  ASSERT_TRUE(settle());
  ASSERT_EQ(statements_.size(), 1u);
  EXPECT_EQ(statements_[0].params, json(kTenStops));
  EXPECT_NE(statements_[0].text.find("IN (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), std::string::npos)
      << statements_[0].text;
  EXPECT_EQ(updates_, 1);

  for (const std::string& code : kTenStops) {
    std::optional<records::Stop> record = api.getBusStopInfo(code);
    ASSERT_TRUE(record) << code;
    EXPECT_EQ(record->BS_CODE, code);
    EXPECT_TRUE(record->BS_ROAD && record->BS_NAME && record->LATITUDE && record->LONGITUDE)
        << code << " " << record->toRow().dump();
  }
  EXPECT_EQ(api.getBusStopInfo("01012").value().BS_NAME, "Hotel Grand Pacific");
  ASSERT_TRUE(settle());
  EXPECT_EQ(statements_.size(), 1u);  // all cached: no more statements
}

TEST_F(StopCachesTest, OneMissIsOneCodeAndUnknownCodesAreNeverCached) {
  API& api = API::instance();
  EXPECT_FALSE(api.getBusStopInfo("83139"));
  EXPECT_FALSE(api.getBusStopInfo(""));  // never queued
  ASSERT_TRUE(settle());
  ASSERT_EQ(statements_.size(), 1u);
  EXPECT_EQ(statements_[0].params, json::array({"83139"}));
  EXPECT_NE(statements_[0].text.find("BS_CODE = ?"), std::string::npos);
  EXPECT_EQ(updates_, 1);

  // A code the database lacks: no update, nothing cached, asked again by the next miss.
  EXPECT_FALSE(api.getBusStopInfo("N0000"));
  ASSERT_TRUE(settle());
  EXPECT_EQ(updates_, 1);
  EXPECT_FALSE(api.getBusStopInfo("N0000"));
  ASSERT_TRUE(settle());
  EXPECT_EQ(statements_.size(), 3u);
  EXPECT_FALSE(api.BUS_STOP_INFO.contains("N0000"));

  // Purged records are loaded again when asked for.
  api.purgeBusStopInfo("83139");
  EXPECT_FALSE(api.getBusStopInfo("83139"));
  ASSERT_TRUE(settle());
  EXPECT_TRUE(api.getBusStopInfo("83139"));
  EXPECT_EQ(updates_, 2);
}

TEST_F(StopCachesTest, CodesAskedWhileTheStatementRunsGoNext) {
  API& api = API::instance();
  api.getBusStopInfo("01012");
  runtime_.frame(1.0 / 30);  // the batch is queued on the database
  ASSERT_EQ(statements_.size(), 1u);
  api.getBusStopInfo("01013");
  api.getBusStopInfo("01019");
  ASSERT_TRUE(settle());
  ASSERT_EQ(statements_.size(), 2u);
  EXPECT_EQ(statements_[1].params, json::array({"01013", "01019"}));
  EXPECT_TRUE(api.getBusStopInfo("01019"));
}

TEST_F(StopCachesTest, AServiceEndingAtTheStopIsNotListed) {
  // Service 3 runs 75009 -> 65009 in direction 1 and back in direction 2.
  json ends = rows(
      "SELECT SI_SVC_NUM FROM BUS_SERVICES WHERE SI_SVC_NUM = '3' AND SI_SVC_DIR = 1 "
      "AND SI_BS_CODE_END = '65009' AND SI_BS_CODE_ST <> '65009'",
      json::array());
  ASSERT_EQ(ends.size(), 1u);

  json list = servicesAt("65009");
  ASSERT_FALSE(list.empty());
  std::set<std::pair<std::string, int>> seen;
  for (const json& row : list) {
    EXPECT_EQ(row["BS_CODE"], "65009");
    // Nobody boards a service at its last stop, unless that stop is also its first.
    if (row["SVC_BS_CODE_END"] == "65009") {
      EXPECT_EQ(row["SVC_BS_CODE_ST"], "65009") << row.dump();
      EXPECT_EQ(row["SVC_SEQ"], 1) << row.dump();
    }
    EXPECT_TRUE(seen.insert({row["SVC_NUM"], row["SVC_DIR"].get<int>()}).second)
        << "listed twice: " << row.dump();
  }
  EXPECT_FALSE(seen.contains({"3", 1}));
  EXPECT_TRUE(seen.contains({"3", 2}));
}

TEST_F(StopCachesTest, ALoopServiceIsListedOnceFromItsFirstStop) {
  json list = servicesAt("65009");
  int loops = 0;
  for (const json& row : list) {
    if (row["SVC_NUM"] != "34") continue;
    ++loops;
    EXPECT_EQ(row["SVC_SEQ"], 1);
    EXPECT_EQ(row["SVC_DIR"], 1);
    EXPECT_EQ(row["SVC_BS_CODE_ST"], "65009");
    EXPECT_EQ(row["SVC_BS_CODE_END"], "65009");
    EXPECT_EQ(row["SVC_OP"], "GAS");
    EXPECT_EQ(row["SVC_CAT"], "TRUNK");
  }
  EXPECT_EQ(loops, 1);
  // The database does hold the loop's stop twice.
  EXPECT_EQ(rows("SELECT SR_ROUT_SEQ FROM BUS_ROUTES WHERE SR_SVC_NUM = '34' AND SR_SVC_DIR = 1 "
                 "AND SR_BS_CODE = '65009'",
                 json::array())
                .size(),
            2u);
}

int leadingNumber(const std::string& number) {
  int value = 0;
  for (char c : number) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

TEST_F(StopCachesTest, RowsComeInTheIntegerOrderOfTheServiceNumber) {
  json list = servicesAt("65009");
  ASSERT_GT(list.size(), 10u);
  std::vector<std::string> numbers;
  for (const json& row : list) numbers.push_back(row["SVC_NUM"]);
  for (std::size_t i = 1; i < numbers.size(); ++i)
    EXPECT_LE(leadingNumber(numbers[i - 1]), leadingNumber(numbers[i]))
        << numbers[i - 1] << " before " << numbers[i];
  // As texts "117" would come before "34"; by value it comes after.
  auto at = [&](const std::string& n) {
    return std::find(numbers.begin(), numbers.end(), n) - numbers.begin();
  };
  EXPECT_LT(at("34"), at("117"));
  EXPECT_LT(at("3"), at("34A"));
}

TEST_F(StopCachesTest, ServicesAreCachedAndTheirEndStopsAsked) {
  json list = servicesAt("83139");
  ASSERT_FALSE(list.empty());
  std::optional<API::StopServices> cached = API::GetBusRoutesAtBusStop("83139");
  ASSERT_TRUE(cached);
  EXPECT_EQ(testing_support::rowsOf(*cached), list);
  EXPECT_FALSE(API::GetBusRoutesAtBusStop(""));

  // The first and last stops of every service were asked for in one batch.
  ASSERT_TRUE(settle());
  for (const json& row : list) {
    EXPECT_TRUE(API::instance().BUS_STOP_INFO.contains(row["SVC_BS_CODE_ST"].get<std::string>()));
    EXPECT_TRUE(API::instance().BUS_STOP_INFO.contains(row["SVC_BS_CODE_END"].get<std::string>()));
  }
  std::size_t batches = 0;
  for (const Statement& s : statements_)
    batches += s.text.find("FROM BUS_STOPS") != std::string::npos;
  EXPECT_EQ(batches, 1u);
  EXPECT_EQ(updates_, 1);
}

TEST_F(StopCachesTest, AStopWithoutServicesCachesNothingAndCallsNothing) {
  int calls = 0;
  API::queryBusRoutesAtBusStop("N0000", [&](const API::StopServices&) { ++calls; });
  ASSERT_TRUE(settle());
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(API::GetBusRoutesAtBusStop("N0000"));
  EXPECT_FALSE(API::instance().BUS_SERVICES_AT_BUS_STOP.contains("N0000"));
}

}  // namespace
