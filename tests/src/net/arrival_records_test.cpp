#include "net/ArrivalRecords.h"

#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/paths.h"

namespace {

using nlohmann::json;

// The cache's JSON form, as the arrival fixtures hold it, reads into records and back
// unchanged: estimates as time values, the empty text for none, the entry's own members.
TEST(ArrivalRecords, TheCachesJsonFormReadsBackUnchanged) {
  const json before = json::parse(
      testing_support::readText(testing_support::testDataDir() / "arrivals" / "before.json"));
  const records::ArrivalInfo info = records::arrivalInfoFromJson(before);
  EXPECT_EQ(records::toJson(info), before);

  const records::StopArrivals& entry = info.at("83139");
  EXPECT_EQ(entry.status, "PENDING");
  EXPECT_EQ(entry.timestamp, 1435385040000.0);
  ASSERT_NE(entry.service("15"), nullptr);
  const records::ServiceArrival& service = *entry.service("15");
  EXPECT_EQ(service.ServiceNo, "15");
  EXPECT_EQ(service.Status, "In Operation");
  ASSERT_TRUE(service.NextBus && service.SubsequentBus);
  EXPECT_EQ(service.NextBus->EstimatedArrival, 1435385200000.0);
  EXPECT_EQ(service.NextBus->Load, "Seats Available");
  EXPECT_EQ(service.NextBus->Feature, "WAB");
  EXPECT_EQ(service.SubsequentBus->EstimatedArrival, 0.0);  // the empty text: no estimate
  EXPECT_EQ(service.TimeStamp, 1435385000000.0);
  EXPECT_EQ(service.ServerTime, 1435384990000.0);
  EXPECT_EQ(entry.service("999"), nullptr);
  EXPECT_EQ(info.at("96049").toJson(), json({{"__STATUS__", "ERROR"}}));
}

// A member of the wrong type is read as absent, and a record that is no object is no record:
// the readers never meet a value of another type.
TEST(ArrivalRecords, MembersOfTheWrongTypeAreLeftOut) {
  const json entry = {{"__STATUS__", 5},
                      {"__TIMESTAMP__", "soon"},
                      {"7", "not a record"},
                      {"15",
                       {{"Status", 1},
                        {"NextBus", {{"EstimatedArrival", "2015-06-27T14:06:00"}, {"Load", 2}}},
                        {"SubsequentBus", "x"},
                        {"TimeStamp", "then"}}}};
  const records::StopArrivals read = records::StopArrivals::fromJson(entry);
  EXPECT_FALSE(read.status);
  EXPECT_FALSE(read.timestamp);
  EXPECT_EQ(read.service("7"), nullptr);
  ASSERT_NE(read.service("15"), nullptr);
  const records::ServiceArrival& service = *read.service("15");
  EXPECT_EQ(service.ServiceNo, "15");  // the key it is stored under
  EXPECT_FALSE(service.Status);
  ASSERT_TRUE(service.NextBus);
  EXPECT_FALSE(service.NextBus->EstimatedArrival);  // a text that is no stored time value
  EXPECT_FALSE(service.NextBus->Load);
  EXPECT_FALSE(service.SubsequentBus);
  EXPECT_FALSE(service.TimeStamp);
  EXPECT_EQ(read.toJson(), json({{"15", {{"ServiceNo", "15"}, {"NextBus", json::object()}}}}));
}

}  // namespace
