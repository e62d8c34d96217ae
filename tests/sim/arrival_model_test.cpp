/*
 * Checks the simulator's bus arrival estimates step by step: reading headway texts, dividing the
 * day into bands, then what a model predicts for a stop at a moment. The clock is passed in as
 * milliseconds, so the results do not depend on when the tests run. ArrivalModelTest loads the
 * small fixture network and asks a model with seed 7, often sweeping the clock through a day and
 * counting what it meets. ArrivalHoursTest adds tables of first and last buses and of holidays to
 * that network, and checks that these hours then decide when a bus is predicted.
 */
#include "sim/arrival_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/sim/fixture.h"
#include "tests/support/files.h"

namespace {

using sim::ArrivalModel;
using sim::Period;
using sim::ServiceEstimate;
using sim_test::at;

// The order of the members matters: the database file is built first, data_ is loaded from it, and
// the model is made from data_.
class ArrivalModelTest : public ::testing::Test {
protected:
  sim_test::FixtureDatabase db_;
  sim::TransitData data_ = db_.load();
  ArrivalModel model_{data_, 7};

  // The result points into the list passed in, so a caller keeps that list in a variable while
  // using it. nullptr means the service is not listed, which differs from being listed but not in
  // operation.
  const ServiceEstimate* find(const std::vector<ServiceEstimate>& list, const std::string& no) {
    for (const ServiceEstimate& e : list)
      if (e.service && e.service->number == no) return &e;
    return nullptr;
  }
  // Keeps the list's order and any repeats, so comparing with an expected vector also shows that a
  // service is listed once and in its place.
  std::vector<std::string> numbers(const std::vector<ServiceEstimate>& list) {
    std::vector<std::string> out;
    for (const ServiceEstimate& e : list) out.push_back(e.service->number);
    return out;
  }
};

// No value means that no bus runs in the band, while unreadable text still gives a range. In
// "12-05" the upper end lies below the lower one, and both come out as 12.
TEST(HeadwayTest, ReadsTheHeadwayTexts) {
  struct Case {
    const char* text;
    bool runs;
    double lo, hi;
  } cases[] = {
      {"5-08", true, 5, 8},
      {"08-12", true, 8, 12},
      {"15", true, 15, 15},
      {" 7 ", true, 7, 7},
      {"12-05", true, 12, 12},
      {"08-288", true, 8, 60},  // a slip in the published data: capped at
                                // an hour
      {"00-00", false, 0, 0},   // no headway known: no buses in the band
      {"0", false, 0, 0},
      {"often", true, 10, 15},  // unreadable: a default
      {"-", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    auto h = sim::parseHeadway(c.text);
    ASSERT_EQ(h.has_value(), c.runs) << c.text;
    // A case that expects no value ends here, so its lo and hi are not compared.
    if (!h) continue;
    EXPECT_EQ(h->minMinutes, c.lo) << c.text;
    EXPECT_EQ(h->maxMinutes, c.hi) << c.text;
  }
}

// Both peaks include their last minute: 8:30 is minute 510 and still AmPeak, 511 is AmOffPeak;
// 19:00 is 1140 and still PmPeak, 1141 is PmOffPeak. Half past midnight already counts as
// AmOffPeak, not as the tail of the evening.
TEST(HeadwayTest, BandsOfTheSingaporeDay) {
  struct Case {
    int hour, minute;
    Period period;
  } cases[] = {
      {0, 30, Period::AmOffPeak},  {6, 29, Period::AmOffPeak},  {6, 30, Period::AmPeak},
      {7, 15, Period::AmPeak},     {8, 30, Period::AmPeak},     {8, 31, Period::AmOffPeak},
      {16, 59, Period::AmOffPeak}, {17, 0, Period::PmPeak},     {19, 0, Period::PmPeak},
      {19, 1, Period::PmOffPeak},  {23, 59, Period::PmOffPeak},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sim::periodAt(c.hour * 60 + c.minute), c.period) << c.hour << ":" << c.minute;
  // Service hours wrap past midnight: they open at minute 330 and minute 29 still belongs to them,
  // while 30 and 329 are night. A single test for start <= minute <= end could not express this.
  EXPECT_FALSE(sim::inServiceHours(0 * 60 + 30));
  EXPECT_FALSE(sim::inServiceHours(5 * 60 + 29));
  EXPECT_TRUE(sim::inServiceHours(5 * 60 + 30));
  EXPECT_TRUE(sim::inServiceHours(0 * 60 + 29));
}

// Being listed depends on the route, not on whether a bus runs: at 14:00 PK1 is outside its peaks
// and X9 never runs, yet both are expected at 90011.
TEST_F(ArrivalModelTest, ServicesBoardWhereTheAppListsThem) {
  struct Case {
    const char* stop;
    std::vector<std::string> services;
  } cases[] = {
      // 5 ends here in direction 1 and starts here in direction 2: listed once.
      {"90041", {"5"}},
      // PK1 ends here: no bus boards it.
      {"90031", {"5", "88"}},
      // The loop starts and ends here: listed once.
      {"90051", {"88"}},
      {"90011", {"5", "PK1", "X9"}},
      {"00000", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(numbers(model_.estimate(c.stop, at("2015-06-27T14:00:00"))), c.services) << c.stop;

  const auto& loop = data_.callsAt("90051");
  // There must be exactly one call before loop[0] is read. Of the loop's two visits to this stop
  // the one kept is the start, seq 1, where passengers can board.
  ASSERT_EQ(loop.size(), 1u);
  EXPECT_EQ(data_.services()[loop[0].service].route[loop[0].routeIndex].seq, 1);
}

// Asking by name does not bring back a service that only ends at the stop, so PK1 gives an empty
// list at 90031.
TEST_F(ArrivalModelTest, OnlyTheAskedService) {
  auto list = model_.estimate("90031", at("2015-06-27T14:00:00"), std::string_view("88"));
  EXPECT_EQ(numbers(list), std::vector<std::string>{"88"});
  EXPECT_TRUE(model_.estimate("90031", at("2015-06-27T14:00:00"), std::string_view("PK1")).empty());
}

// A service that is not running stays in the list, with inOperation false and no buses. The PK1
// rows tell bands from hours: 14:00 and 21:00 lie within service hours, but PK1 runs only in the
// peaks.
TEST_F(ArrivalModelTest, HoursAndBandsDecideWhatRuns) {
  struct Case {
    const char* when;
    const char* stop;
    const char* service;
    bool running;
  } cases[] = {
      {"2015-06-27T14:00:00", "90011", "5", true},
      {"2015-06-27T23:00:00", "90011", "5", true},
      {"2015-06-27T02:00:00", "90011", "5", false},  // night
      {"2015-06-27T00:30:00", "90011", "5", false},
      {"2015-06-27T05:29:00", "90011", "5", false},
      {"2015-06-27T07:45:00", "90011", "PK1", true},  // peak only
      {"2015-06-27T14:00:00", "90011", "PK1", false},
      {"2015-06-27T17:30:00", "90011", "PK1", true},
      {"2015-06-27T21:00:00", "90011", "PK1", false},
      {"2015-06-27T07:45:00", "90011", "X9", false},  // never
      {"2015-06-27T14:00:00", "90011", "X9", false},
  };
  for (const Case& c : cases) {
    auto list = model_.estimate(c.stop, at(c.when));
    const ServiceEstimate* e = find(list, c.service);
    ASSERT_NE(e, nullptr) << c.when << " " << c.service;
    EXPECT_EQ(e->inOperation, c.running) << c.when << " " << c.service;
    if (!e->inOperation) {
      EXPECT_FALSE(e->next) << c.when << " " << c.service;
      EXPECT_FALSE(e->subsequent) << c.when << " " << c.service;
    }
  }
}

// The model called again repeats model_'s seed, and other differs from it in the seed alone.
// Arrival times are compared exactly, without a tolerance.
TEST_F(ArrivalModelTest, SameSeedAndClockGiveTheSameEstimates) {
  ArrivalModel again(data_, 7), other(data_, 8);
  int differences = 0;
  // Steps of 37 minutes give 28 samples that fall on varied minutes of the hour.
  for (double t = at("2015-06-27T06:00:00"); t < at("2015-06-27T23:00:00"); t += 37 * 60'000.0) {
    auto a = model_.estimate("90031", t), b = again.estimate("90031", t),
         c = other.estimate("90031", t);
    ASSERT_EQ(a.size(), b.size());
    // i picks the same service in all three lists, which relies on the listing not depending on
    // the seed.
    for (std::size_t i = 0; i < a.size(); ++i) {
      ASSERT_EQ(a[i].inOperation, b[i].inOperation);
      ASSERT_EQ(a[i].next.has_value(), b[i].next.has_value());
      ASSERT_EQ(a[i].subsequent.has_value(), b[i].subsequent.has_value());
      if (a[i].next) {
        EXPECT_EQ(a[i].next->arrivalMs, b[i].next->arrivalMs);
        EXPECT_EQ(a[i].next->load, b[i].next->load);
        EXPECT_EQ(a[i].next->wheelchairAccessible, b[i].next->wheelchairAccessible);
      }
      if (a[i].subsequent) {
        EXPECT_EQ(a[i].subsequent->arrivalMs, b[i].subsequent->arrivalMs);
      }
      // Two seeds may agree at single moments, so differences are only counted here, and one is
      // enough at the end.
      if (a[i].next && c[i].next && a[i].next->arrivalMs != c[i].next->arrivalMs) ++differences;
    }
  }
  EXPECT_GT(differences, 0) << "another seed should move the buses";
}

// The sweep takes 160 moments, seven minutes apart, and crosses midnight while still inside
// service hours.
TEST_F(ArrivalModelTest, EstimatesLieAheadInOrder) {
  std::set<std::string> loads;
  int running = 0, wheelchair = 0, blank = 0;
  for (double t = at("2015-06-27T05:40:00"); t < at("2015-06-28T00:20:00"); t += 7 * 60'000.0) {
    for (const char* stop : {"90011", "90021", "90031", "90041", "90051"}) {
      for (const ServiceEstimate& e : model_.estimate(stop, t)) {
        if (!e.inOperation) continue;
        ++running;
        ASSERT_TRUE(e.next);
        // The 21 s of allowance let a bus whose predicted time has just passed still count as the
        // next one.
        EXPECT_GE(e.next->arrivalMs, t - 21'000) << stop;
        EXPECT_LE(e.next->arrivalMs, t + 3 * 3'600'000.0) << stop;
        loads.insert(e.next->load);
        if (e.next->wheelchairAccessible) ++wheelchair;
        // A missing second bus is allowed, but the check at the end keeps such blanks below a
        // fifth of the running estimates.
        if (!e.subsequent) {
          ++blank;
        } else {
          EXPECT_GE(e.subsequent->arrivalMs, e.next->arrivalMs) << stop;
        }
        // A bus may come without a position. One that is given must lie in a box of roughly 690 m
        // by 470 m.
        for (const auto& bus : {e.next, e.subsequent}) {
          if (!bus || !bus->position) continue;
          EXPECT_GE(bus->position->lat, 1.2999);
          EXPECT_LE(bus->position->lat, 1.3061);
          EXPECT_GE(bus->position->lng, 103.7999);
          EXPECT_LE(bus->position->lng, 103.8041);
          EXPECT_EQ(bus->visit, 1);
        }
      }
    }
  }
  // The shares below need enough samples to mean anything. With 400 running estimates, 301 to 399
  // must be wheelchair accessible and 1 to 79 must lack a second bus.
  ASSERT_GT(running, 300);
  EXPECT_EQ(loads, (std::set<std::string>{sim::kSeatsAvailable, sim::kStandingAvailable,
                                          sim::kLimitedStanding}));
  EXPECT_GT(wheelchair, running * 3 / 4);
  EXPECT_LT(wheelchair, running);
  EXPECT_GT(blank, 0);
  EXPECT_LT(blank, running / 5);
}

TEST_F(ArrivalModelTest, TheSameBusesCountDown) {
  // A bus predicted now is still predicted a minute later, at about the same time.
  int checked = 0;
  for (double t = at("2015-06-27T06:00:00"); t < at("2015-06-27T23:30:00"); t += 17 * 60'000.0) {
    auto before = model_.estimate("90021", t, std::string_view("88"));
    auto after = model_.estimate("90021", t + 60'000, std::string_view("88"));
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(after.size(), 1u);
    // Closer buses may have passed by the second query. One exactly 240 s away that shifts 181 s
    // earlier is due after 59 s, just about when that query is made, at 60 s.
    if (!before[0].next || before[0].next->arrivalMs < t + 4 * 60'000.0) continue;
    ++checked;
    double expected = before[0].next->arrivalMs;
    bool found = false;
    // The bus may change slots within the minute, so a match in either one counts.
    for (const auto& bus : {after[0].next, after[0].subsequent})
      if (bus && std::abs(bus->arrivalMs - expected) <= 181'000) found = true;
    EXPECT_TRUE(found) << sim::formatSingaporeIso(t);
  }
  // Without this the test would also pass if all 62 samples were skipped.
  EXPECT_GT(checked, 10);
}

TEST_F(ArrivalModelTest, HeadwaysSpaceTheBuses) {
  // At the loop's first stop the buses leave at the headway of the band.
  struct Band {
    const char* from;
    const char* to;
    double lo, hi;  // minutes
  } bands[] = {{"2015-06-27T09:00:00", "2015-06-27T16:00:00", 10, 12},
               {"2015-06-27T19:30:00", "2015-06-27T23:00:00", 12, 15}};
  // Both windows keep clear of a change of band: 16:00 is an hour before the evening peak begins,
  // and 19:30 is half an hour after it ends. The two buses compared therefore follow the same
  // headway.
  for (const Band& band : bands) {
    int pairs = 0;
    for (double t = at(band.from); t < at(band.to); t += 5 * 60'000.0) {
      auto list = model_.estimate("90051", t);
      ASSERT_EQ(list.size(), 1u);
      const ServiceEstimate& e = list[0];
      if (!e.next || !e.subsequent) continue;
      ++pairs;
      // In minutes, like the band: the evening's 12 to 15 accepts gaps from 10.4 to 16.6.
      double gap = (e.subsequent->arrivalMs - e.next->arrivalMs) / 60'000.0;
      // Each estimate may wobble by up to 10 s plus 5 % of its distance in time.
      EXPECT_GE(gap, band.lo - 1.6) << sim::formatSingaporeIso(t);
      EXPECT_LE(gap, band.hi + 1.6) << sim::formatSingaporeIso(t);
    }
    EXPECT_GT(pairs, 20) << band.from;
  }
}

}  // namespace

namespace {

// The fixture network with hours for both directions of service 5 at every stop: weekdays
// 05:00 to 23:00 at its first stop (two minutes later at each stop after it), no buses on
// Saturdays, Sundays and holidays 07:00 to 00:03. Christmas 2024 is a holiday (a Wednesday).
class ArrivalHoursTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string sql =
        testing_support::readText(testing_support::testDataDir() / "sim" / "network.sql");
    // Hours are minutes from the start of the service day and may pass 1440. At position 2, a
    // weekday starts at 298 + 4 = 302, which is 05:02, and a Sunday ends at 1441 + 4 = 1445, which
    // is 00:05 on Monday. NULL on Saturdays means no service.
    sql += R"(
CREATE TABLE BUS_HOURS (SH_SVC_NUM TEXT, SH_SVC_DIR INTEGER, SH_ROUT_SEQ INTEGER,
  SH_BS_CODE TEXT, SH_WD_FIRST INTEGER, SH_WD_LAST INTEGER, SH_SAT_FIRST INTEGER,
  SH_SAT_LAST INTEGER, SH_SUN_FIRST INTEGER, SH_SUN_LAST INTEGER);
INSERT INTO BUS_HOURS SELECT SR_SVC_NUM, SR_SVC_DIR, SR_ROUT_SEQ, SR_BS_CODE,
  298 + 2 * SR_ROUT_SEQ, 1378 + 2 * SR_ROUT_SEQ, NULL, NULL, 418 + 2 * SR_ROUT_SEQ,
  1441 + 2 * SR_ROUT_SEQ FROM BUS_ROUTES WHERE SR_SVC_NUM = '5';
CREATE TABLE HOLIDAYS (HOL_DATE TEXT, HOL_NAME TEXT);
INSERT INTO HOLIDAYS VALUES ('2024-12-25', 'Christmas Day');
)";
    const std::filesystem::path source = dir_.path() / "network.sql";
    // The unnamed stream is closed at the end of this statement, so the whole text is on disk
    // before the database is built from it.
    std::ofstream(source) << sql;
    // A failed ASSERT in SetUp keeps the test body from running, so no case is tried on data that
    // was not loaded.
    ASSERT_TRUE(testing_support::buildDatabaseFromSql(source, dir_.path() / "network.db"));
    std::string error;
    auto loaded = sim::TransitData::load(dir_.path() / "network.db", error);
    ASSERT_TRUE(loaded) << error;
    data_ = std::move(*loaded);
  }

  // The next bus of service 5 at 90021 (position 2 of direction 1, 3 of direction 2).
  std::optional<double> next(const char* iso) {
    // A new model with the same seed for each call makes the result depend on the moment alone,
    // not on earlier cases.
    ArrivalModel model(data_, 7);
    for (const ServiceEstimate& e : model.estimate("90021", at(iso), std::string_view("5"))) {
      if (e.next) return e.next->arrivalMs;
    }
    // Reached both when the service is listed without a next bus and when it is not listed.
    return std::nullopt;
  }

  testing_support::TempDir dir_;
  sim::TransitData data_;
};

// The lower bound is inclusive and the upper one is not. On a Sunday direction 1's first bus here
// is at minute 418 + 4 = 422, or 07:02, so with the minute of leeway nothing may come before
// 07:01.
TEST_F(ArrivalHoursTest, BusesRunWithinEachStopsHoursOfTheDayType) {
  struct Case {
    const char* name;
    const char* now;
    const char* notBefore;  // nullptr: no estimate at all
    const char* before;
  };
  // The two Wednesdays are asked at the same time of day, 06:00, and only 25 December is in
  // HOLIDAYS. One must give a bus within the half hour, the other none before 07:01.
  const Case cases[] = {
      // Direction 1's first bus here is at 05:02, direction 2's at 05:04: earlier than the
      // usual 05:30. A bus may come up to a minute before the published time.
      {"weekday before the first bus", "2024-09-19T04:55", "2024-09-19T05:01", "2024-09-19T05:30"},
      {"weekday after the last bus", "2024-09-19T23:30", nullptr, nullptr},
      {"saturday: no service", "2024-09-21T12:00", nullptr, nullptr},
      {"sunday before its later first bus", "2024-09-22T06:00", "2024-09-22T07:01",
       "2024-09-22T08:00"},
      // Sunday's last buses pass here at 00:05 and 00:07, Monday 23 September by the clock.
      {"sunday's night", "2024-09-22T23:50", "2024-09-22T23:49", "2024-09-23T00:09"},
      {"after sunday's last bus", "2024-09-23T00:20", nullptr, nullptr},
      {"a wednesday", "2024-12-18T06:00", "2024-12-18T06:00", "2024-12-18T06:30"},
      {"a holiday runs on sunday hours", "2024-12-25T06:00", "2024-12-25T07:01",
       "2024-12-25T08:00"},
  };
  for (const Case& c : cases) {
    const std::optional<double> bus = next(c.now);
    if (!c.notBefore) {
      EXPECT_FALSE(bus) << c.name;
      continue;
    }
    ASSERT_TRUE(bus) << c.name;
    EXPECT_GE(*bus, at(c.notBefore)) << c.name << ": " << sim::formatSingaporeIso(*bus);
    EXPECT_LT(*bus, at(c.before)) << c.name;
  }
}

}  // namespace
