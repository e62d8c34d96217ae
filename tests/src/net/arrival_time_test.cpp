#include "net/ArrivalTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/device/calendar.h"
#include "platform/device/clock.h"
#include "tests/src/net/zone_guard.h"

namespace {

using net_test::ZoneGuard;

// 2015-06-27T14:05:30+08:00 = 06:05:30Z
constexpr double kMoment = 1435385130000.0;
constexpr double kHour = 3'600'000.0;

// The service's own text of a moment: Singapore wall clock with its designator.
std::string serviceText(double epochMs) {
  // Adding 8 hours and splitting as UTC gives Singapore's wall clock whatever the device zone:
  // 06:05:30Z becomes 14:05:30.
  platform::CalendarTime f = platform::msToUtcCalendar(epochMs + 8 * kHour);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d+08:00", f.year, f.month, f.day,
                f.hour, f.minute, f.second);
  return text;
}

TEST(ParseDate, ReadsTheCalendarFieldsInTheDeviceZone) {
  struct Case {
    const char* zone;
    double expected;  // 27 June 2015 14:05:30 local time of that zone
  };
  // The text's own offset is ignored, so the expected value moves with the zone: 14:05:30 in New
  // York, 4 hours behind UTC in June, is 18:05:30Z, 12 hours after kMoment.
  for (const Case& c : {Case{"Asia/Singapore", kMoment}, Case{"UTC", kMoment + 8 * kHour},
                        Case{"America/New_York", kMoment + 12 * kHour}}) {
    ZoneGuard zone(c.zone);
    // Designators and fractions of a second are dropped, leading text is skipped, and a failed
    // match (14:05:3x) does not end the search for a later good one.
    for (const char* text :
         {"2015-06-27T14:05:30+08:00", "2015-06-27T14:05:30Z", "2015-06-27T14:05:30.987-05:00",
          "2015-06-27T14:05:30", "arrives 2015-06-27T14:05:30+08:00",
          "2015-06-27T14:05:3x 2015-06-27T14:05:30"}) {
      std::optional<double> value = ArrivalTime::parseDate(std::string(text));
      ASSERT_TRUE(value) << c.zone << " " << text;
      EXPECT_DOUBLE_EQ(*value, c.expected) << c.zone << " " << text;
    }
  }
}

TEST(ParseDate, GivesNoneWithoutAUsableDate) {
  EXPECT_FALSE(ArrivalTime::parseDate(std::nullopt));
  for (const char* text :
       {"", "2015-06-27", "2015-06-27 14:05:30", "2015-6-27T14:05:30", "2015-06-27T14:05",
        "2015/06/27T14:05:30", "2015-13-27T14:05:30", "2015-00-27T14:05:30", "2015-06-00T14:05:30",
        "2015-06-27T24:05:30", "2015-06-27T14:60:30",
        "\xd9\xa2\xd9\xa0\xd9\xa1\xd9\xa5-06-27T14:05:30", "not a date at all"}) {
    EXPECT_FALSE(ArrivalTime::parseDate(std::string(text))) << text;
  }
}

// The "Date" header and the device clock go through fromInstant; whatever the device zone,
// a moment and the service's own text of it must land on the same value, or the minutes to
// arrival would be off by the difference of the zones.
TEST(FromInstant, AgreesWithParseDateInEveryZone) {
  for (const char* zone : {"Asia/Singapore", "UTC", "America/New_York", "Asia/Kolkata",
                           "Australia/Adelaide", "Pacific/Kiritimati"}) {
    ZoneGuard guard(zone);
    // The second moment, 23:06:29Z, is already the next day in Singapore, and the third falls in
    // the new year there, when New York and Adelaide have other offsets than in June.
    for (double moment : {kMoment, kMoment + 17 * kHour + 59'000, 1704067199000.0 /* NYE */}) {
      std::optional<double> parsed = ArrivalTime::parseDate(serviceText(moment));
      ASSERT_TRUE(parsed) << zone;
      EXPECT_DOUBLE_EQ(ArrivalTime::fromInstant(moment), *parsed) << zone << " " << moment;
    }
    // Differences between moments survive the move into the frame.
    EXPECT_DOUBLE_EQ(
        ArrivalTime::fromInstant(kMoment + 300'000) - ArrivalTime::fromInstant(kMoment), 300'000)
        << zone;
  }
}

TEST(FromInstant, IsTheIdentityOnASingaporeDevice) {
  ZoneGuard zone("Asia/Singapore");
  EXPECT_DOUBLE_EQ(ArrivalTime::fromInstant(kMoment), kMoment);
  EXPECT_DOUBLE_EQ(ArrivalTime::fromInstant(kMoment + 123), kMoment + 123);
}

TEST(IsBeforeDeviceClock, ComparesAnEstimateWithTheDeviceClockInAnyZone) {
  for (const char* zone : {"Asia/Singapore", "UTC", "America/New_York"}) {
    ZoneGuard guard(zone);
    // On a UTC device this estimate equals kMoment + 8 h, so comparing it unconverted with the
    // clock would call a bus one second past still to come.
    double estimate = *ArrivalTime::parseDate(std::string("2015-06-27T14:05:30+08:00"));
    EXPECT_FALSE(ArrivalTime::isBeforeDeviceClock(estimate, kMoment - 1000)) << zone;
    EXPECT_FALSE(ArrivalTime::isBeforeDeviceClock(estimate, kMoment)) << zone;
    EXPECT_TRUE(ArrivalTime::isBeforeDeviceClock(estimate, kMoment + 1000)) << zone;
  }
}

TEST(MinuteStamp, CutsDownToTheClockMinute) {
  EXPECT_DOUBLE_EQ(ArrivalTime::minuteStamp(kMoment), kMoment - 30'000);
  EXPECT_DOUBLE_EQ(ArrivalTime::minuteStamp(kMoment + 29'999), kMoment - 30'000);
  EXPECT_DOUBLE_EQ(ArrivalTime::minuteStamp(kMoment + 30'000), kMoment + 30'000);
  EXPECT_DOUBLE_EQ(ArrivalTime::minuteStamp(0), 0);
}

TEST(MinutesToArrival, CountsFromTheServerClockAndTheDeviceTimeSinceTheReply) {
  const double server = kMoment;
  const double receipt = 1'000'000.0;  // a device clock far off the server's
  const records::ServiceArrival record{.TimeStamp = receipt, .ServerTime = server};
  const records::ArrivingBus bus{.EstimatedArrival = server + 5 * 60'000.0};

  EXPECT_DOUBLE_EQ(ArrivalTime::minutesToArrival(record, bus, receipt), 5.0);
  EXPECT_DOUBLE_EQ(ArrivalTime::minutesToArrival(record, bus, receipt + 90'000), 3.5);
  EXPECT_DOUBLE_EQ(ArrivalTime::minutesToArrival(record, bus, receipt + 310'000), -1.0 / 6);

  // No estimate: the value 0, far in the past; the cache's JSON form writes it as the empty text.
  const records::ArrivingBus none{.EstimatedArrival = 0};
  EXPECT_LT(ArrivalTime::minutesToArrival(record, none, receipt), -1e6);
  EXPECT_EQ(records::ArrivingBus::fromJson({{"EstimatedArrival", ""}}), none);

  // Nothing to count from: a bus without an estimate, or whose stored estimate is no time value.
  EXPECT_TRUE(std::isnan(ArrivalTime::minutesToArrival(record, records::ArrivingBus{}, receipt)));
  for (const nlohmann::json& stored : {nlohmann::json::object(), nlohmann::json(),
                                       nlohmann::json{{"EstimatedArrival", "2015-06-27T14:05:30"}}})
    EXPECT_TRUE(std::isnan(
        ArrivalTime::minutesToArrival(record, records::ArrivingBus::fromJson(stored), receipt)))
        << stored;
  EXPECT_TRUE(std::isnan(
      ArrivalTime::minutesToArrival(records::ServiceArrival{.TimeStamp = receipt}, bus, receipt)));
}

}  // namespace
