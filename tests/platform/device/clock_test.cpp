#include "platform/device/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

class ZoneGuard {
public:
  explicit ZoneGuard(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old, had_ = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (had_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

private:
  std::string saved_;
  bool had_ = false;
};

// 2015-06-27T06:05:30Z
constexpr double kMoment = 1435385130000.0;

TEST(DeviceZone, FollowsTheProcessZone) {
  struct Case {
    const char* zone;
    double offsetHours;
    int localHour;
  };
  for (const Case& c :
       {Case{"Asia/Singapore", 8, 14}, Case{"UTC", 0, 6}, Case{"America/New_York", -4, 2}}) {
    ZoneGuard guard(c.zone);
    EXPECT_DOUBLE_EQ(platform::localZoneOffsetMs(kMoment), c.offsetHours * 3600000.0) << c.zone;
    platform::CalendarTime local = platform::msToLocalCalendar(kMoment);
    EXPECT_EQ(local.hour, c.localHour) << c.zone;
    EXPECT_DOUBLE_EQ(platform::localCalendarToMs(local), kMoment) << c.zone;
  }
}

TEST(DeviceZone, UtcFieldsRoundTripWithMilliseconds) {
  platform::CalendarTime utc = platform::msToUtcCalendar(kMoment + 250);
  EXPECT_EQ(utc.year, 2015);
  EXPECT_EQ(utc.month, 6);
  EXPECT_EQ(utc.day, 27);
  EXPECT_EQ(utc.hour, 6);
  EXPECT_EQ(utc.minute, 5);
  EXPECT_EQ(utc.second, 30);
  EXPECT_EQ(utc.millisecond, 250);
  EXPECT_DOUBLE_EQ(platform::utcCalendarToMs(utc), kMoment + 250);
}

TEST(FakeClock, MovesOnlyWhenTold) {
  platform::FakeClock clock(1000);
  EXPECT_DOUBLE_EQ(clock.nowMs(), 1000);
  clock.advanceMs(60000);
  EXPECT_DOUBLE_EQ(clock.nowMs(), 61000);
  clock.setMs(5);
  EXPECT_DOUBLE_EQ(clock.nowMs(), 5);
}

}  // namespace
