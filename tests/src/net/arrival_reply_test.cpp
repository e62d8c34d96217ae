#include "net/ArrivalReply.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "net/ArrivalTime.h"
#include "tests/src/net/zone_guard.h"
#include "tests/support/files.h"
#include "tests/support/golden.h"
#include "tests/support/paths.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// 2015-06-27 14:05:00 Singapore time; the device took the reply 2 s later.
constexpr double kServer = 1435385100000.0;
constexpr double kReceipt = kServer + 2000;
const platform::HttpHeaders kHeaders = {{"Content-Type", "application/json"},
                                        {"Date", "Sat, 27 Jun 2015 06:05:00 GMT"}};

fs::path fixtures() {
  return testing_support::testDataDir() / "arrivals";
}

// The cache of before.json.
records::ArrivalInfo beforeCache() {
  return records::arrivalInfoFromJson(
      json::parse(testing_support::readText(fixtures() / "before.json")));
}

json summary(const ArrivalReply::Intake& in) {
  return {{"hadBody", in.hadBody},
          {"parsed", in.parsed},
          {"busStopId", in.busStopId ? json(*in.busStopId) : json()},
          {"hasServices", in.hasServices},
          {"smallestDelta", in.smallestDelta ? json(*in.smallestDelta) : json()},
          {"due", in.due},
          {"stored", in.servicesStored}};
}

// `wanted` with `changes` applied: stop -> key -> new value, null for a key removed.
json applied(json wanted, const json& changes) {
  for (const auto& [stop, entry] : changes.items()) {
    for (const auto& [key, value] : entry.items()) {
      if (value.is_null())
        wanted[stop].erase(key);
      else
        wanted[stop][key] = value;
    }
  }
  return wanted;
}

// What changed from `before` to `after`, in the form `applied` takes.
json changes(const json& before, const json& after) {
  json out = json::object();
  for (const auto& [stop, entry] : after.items()) {
    const json old = before.contains(stop) ? before[stop] : json::object();
    for (const auto& [key, value] : entry.items())
      if (!old.contains(key) || old[key] != value) out[stop][key] = value;
    for (const auto& [key, value] : old.items())
      if (!entry.contains(key)) out[stop][key] = nullptr;
  }
  return out;
}

// Each fixture NAME.in.json is a reply body; NAME.out.json, its golden, holds the intake and
// the entries the reply changes ("changes": stop -> key -> new value, null for a key
// removed), every other entry staying as it was in before.json.
class ArrivalReplyFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(ArrivalReplyFixture, ChangesExactlyWhatItShould) {
  net_test::ZoneGuard zone("Asia/Singapore");
  const json before = json::parse(testing_support::readText(fixtures() / "before.json"));
  records::ArrivalInfo cache = records::arrivalInfoFromJson(before);
  ArrivalReply::Intake intake = ArrivalReply::take(
      testing_support::readText(fixtures() / (GetParam() + ".in.json")), kHeaders, cache, kReceipt);
  const json after = records::toJson(cache);
  const json got = {{"intake", summary(intake)}, {"changes", changes(before, after)}};
  EXPECT_TRUE(testing_support::matchesGoldenJson(fixtures() / (GetParam() + ".out.json"), got));
  // The changes read back give the whole cache: no stop vanished from it.
  EXPECT_EQ(applied(before, got["changes"]), after);
}

INSTANTIATE_TEST_SUITE_P(Golden, ArrivalReplyFixture,
                         ::testing::ValuesIn(testing_support::fixtureNames(fixtures(), ".in.json")),
                         [](const auto& info) { return testing_support::testName(info.param); });

TEST(ArrivalReplyFixtures, TheTableIsThere) {
  EXPECT_GE(testing_support::fixtureNames(fixtures(), ".in.json").size(), 15u);
}

TEST(ArrivalReply, AnEmptyBodyEndsTheIntake) {
  records::ArrivalInfo cache = beforeCache();
  const records::ArrivalInfo before = cache;
  ArrivalReply::Intake intake = ArrivalReply::take("", kHeaders, cache, kReceipt);
  EXPECT_FALSE(intake.hadBody);
  EXPECT_FALSE(intake.parsed);
  EXPECT_EQ(records::toJson(cache), records::toJson(before));
}

TEST(ArrivalReply, HugeAndDeepBodiesAreRefusedWithoutParsing) {
  records::ArrivalInfo cache = beforeCache();
  const records::ArrivalInfo before = cache;

  // Well-formed, but far larger than any stop's reply.
  std::string huge = R"({"BusStopID":"83139","Services":[)";
  while (huge.size() <= ArrivalReply::MAX_BODY_BYTES)
    huge += R"({"ServiceNo":"15","Status":"In Operation"},)";
  huge += R"({"ServiceNo":"15"}]})";
  // Nesting that would drive a recursive parser or destructor off the stack.
  std::string deep = R"({"BusStopID":"83139","Services":[)" + std::string(200'000, '[') +
                     std::string(200'000, ']') + "]}";
  // Brackets inside texts do not count as nesting.
  std::string bracketsInText = R"({"BusStopID":"83139","Services":[{"ServiceNo":"15","Status":")" +
                               std::string(1000, '[') + R"(\"{{{"}]})";

  for (const std::string* body : {&huge, &deep}) {
    ArrivalReply::Intake intake = ArrivalReply::take(*body, kHeaders, cache, kReceipt);
    EXPECT_TRUE(intake.hadBody);
    EXPECT_FALSE(intake.parsed);
    EXPECT_EQ(records::toJson(cache), records::toJson(before));
  }
  ArrivalReply::Intake intake = ArrivalReply::take(bracketsInText, kHeaders, cache, kReceipt);
  EXPECT_TRUE(intake.parsed);
  EXPECT_EQ(intake.servicesStored, 1u);
}

// A bus's estimate is stored in one of three states, which the screens read apart: left out
// (no value: the headway shows), empty or without a date (0: the bus has passed), a date.
TEST(ArrivalReply, EachBusKeepsWhetherItsEstimateWasLeftOutEmptyOrDated) {
  net_test::ZoneGuard zone("Asia/Singapore");
  records::ArrivalInfo cache;
  const std::string body = R"({"BusStopID": "83139", "Services": [
    {"ServiceNo": "1", "NextBus": {"Load": "Seats Available"}, "SubsequentBus": {"EstimatedArrival": ""}},
    {"ServiceNo": "2", "NextBus": {"EstimatedArrival": "soon"},
     "SubsequentBus": {"EstimatedArrival": "2015-06-27T14:08:00+08:00", "Feature": "WAB"}}]})";
  const ArrivalReply::Intake intake = ArrivalReply::take(body, kHeaders, cache, kReceipt);
  ASSERT_EQ(intake.servicesStored, 2u);
  EXPECT_EQ(intake.smallestDelta, 180'000);
  EXPECT_FALSE(intake.due);

  const records::ServiceArrival& first = *cache["83139"].service("1");
  ASSERT_TRUE(first.NextBus && first.SubsequentBus);
  EXPECT_EQ(first.NextBus->EstimatedArrival, std::nullopt);
  EXPECT_EQ(first.NextBus->Load, "Seats Available");
  EXPECT_EQ(first.NextBus->Feature, std::nullopt);
  EXPECT_TRUE(std::isnan(ArrivalTime::minutesToArrival(first, *first.NextBus, kReceipt)));
  EXPECT_EQ(first.SubsequentBus->EstimatedArrival, 0);
  EXPECT_LT(ArrivalTime::minutesToArrival(first, *first.SubsequentBus, kReceipt), -1e6);

  const records::ServiceArrival& second = *cache["83139"].service("2");
  ASSERT_TRUE(second.NextBus && second.SubsequentBus);
  EXPECT_EQ(second.NextBus->EstimatedArrival, 0);
  EXPECT_EQ(second.SubsequentBus->Feature, "WAB");
  EXPECT_DOUBLE_EQ(ArrivalTime::minutesToArrival(second, *second.SubsequentBus, kReceipt), 3.0);
  // The cache's JSON form writes them as the service did: left out, or the empty text.
  EXPECT_EQ(first.toJson()["NextBus"], json({{"Load", "Seats Available"}}));
  EXPECT_EQ(second.toJson()["NextBus"], json({{"EstimatedArrival", ""}}));
}

TEST(ArrivalReplyServerTime, TakesTheLastDateHeader) {
  net_test::ZoneGuard zone("Asia/Singapore");
  const double first = 1435385100000.0;
  platform::HttpHeaders headers = {{"Date", "Sat, 27 Jun 2015 06:05:00 GMT"},
                                   {"X-Other", "1"},
                                   {"Date", "Sat, 27 Jun 2015 06:06:00 GMT"}};
  EXPECT_EQ(ArrivalReply::serverTime(headers), first + 60'000);
  // Header names are not case-sensitive in HTTP (and are lower case in HTTP/2).
  EXPECT_EQ(ArrivalReply::serverTime({{"date", "Sat, 27 Jun 2015 06:05:00 GMT"}}), first);
  EXPECT_EQ(ArrivalReply::serverTime({}), std::nullopt);
  EXPECT_EQ(ArrivalReply::serverTime({{"Dates", "Sat, 27 Jun 2015 06:05:00 GMT"}}), std::nullopt);
  EXPECT_EQ(ArrivalReply::serverTime({{"Date", "yesterday"}}), std::nullopt);
}

// Without a usable "Date" the device clock stands in, moved into the estimates' frame, so
// the minutes still come out right on a device whose clock is right.
TEST(ArrivalReplyServerTime, TheDeviceClockStandsInForAMissingDate) {
  for (const char* zoneName : {"Asia/Singapore", "UTC"}) {
    net_test::ZoneGuard zone(zoneName);
    records::ArrivalInfo cache;
    std::string body = testing_support::readText(fixtures() / "other_stop.in.json");
    // The device reads 14:05:00 Singapore time (06:05:00Z) when the reply comes in.
    const double deviceNow = 1435385100000.0;
    ArrivalReply::Intake intake = ArrivalReply::take(body, {}, cache, deviceNow);
    ASSERT_TRUE(intake.parsed);
    EXPECT_FALSE(intake.serverTimeFromHeader);
    const records::ServiceArrival* record = cache["96049"].service("2");
    ASSERT_TRUE(record && record->NextBus) << zoneName;
    EXPECT_DOUBLE_EQ(ArrivalTime::minutesToArrival(*record, *record->NextBus, deviceNow), 10.5)
        << zoneName;
  }
}

// The real samples of the service's replies, read where they lie.
TEST(ArrivalReplySamples, TheOldFormatIsTakenWhole) {
  net_test::ZoneGuard zone("Asia/Singapore");
  fs::path file =
      testing_support::sharedDataDir() / "samples" / "busarrival_v1_2017-05-20_stop96049.json";
  ASSERT_TRUE(fs::exists(file)) << file;
  std::string body = testing_support::readText(file);
  json reply = json::parse(body);
  records::ArrivalInfo cache;
  ArrivalReply::Intake intake =
      ArrivalReply::take(body, {{"Date", "Sat, 20 May 2017 06:55:00 GMT"}}, cache, kReceipt);
  ASSERT_TRUE(intake.parsed);
  ASSERT_EQ(intake.busStopId, "96049");
  EXPECT_TRUE(intake.hasServices);
  EXPECT_EQ(intake.servicesStored, reply["Services"].size());
  const records::StopArrivals& entry = cache["96049"];
  EXPECT_EQ(entry.status, "SUCCESS");
  for (const json& service : reply["Services"]) {
    const std::string number = service["ServiceNo"].get<std::string>();
    ASSERT_NE(entry.service(number), nullptr) << number;
    const records::ServiceArrival& stored = *entry.service(number);
    EXPECT_EQ(stored.Status, service["Status"].get<std::string>());
    for (auto [bus, kept] : {std::pair{"NextBus", &stored.NextBus},
                             std::pair{"SubsequentBus", &stored.SubsequentBus}}) {
      ASSERT_TRUE(kept->has_value()) << number << " " << bus;
      const std::string& text = service[bus]["EstimatedArrival"].get_ref<const std::string&>();
      // No estimate is the value 0 (the empty text in the cache's JSON form).
      EXPECT_EQ((*kept)->EstimatedArrival, text.empty() ? 0 : ArrivalTime::parseDate(text).value());
      EXPECT_EQ((*kept)->Load, service[bus]["Load"].get<std::string>());
    }
    EXPECT_EQ(stored.TimeStamp, kReceipt);
    EXPECT_TRUE(stored.ServerTime.has_value());
  }
}

// The newer formats name the stop "BusStopCode" and the buses "NextBus2"/"NextBus3": a reply
// in that shape names no stop of the cache and changes nothing.
TEST(ArrivalReplySamples, NewerFormatsChangeNothing) {
  for (const char* name :
       {"busarrival_v2_2017-08-02_stop96049.json", "busarrival_v3_2024-08-14_stop83139.json"}) {
    fs::path file = testing_support::sharedDataDir() / "samples" / name;
    ASSERT_TRUE(fs::exists(file)) << file;
    records::ArrivalInfo cache = beforeCache();
    const records::ArrivalInfo before = cache;
    ArrivalReply::Intake intake =
        ArrivalReply::take(testing_support::readText(file), kHeaders, cache, kReceipt);
    EXPECT_TRUE(intake.parsed) << name;
    EXPECT_FALSE(intake.busStopId) << name;
    EXPECT_EQ(records::toJson(cache), records::toJson(before)) << name;
  }
}

}  // namespace
