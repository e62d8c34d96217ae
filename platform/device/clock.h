#pragma once
// The device clock: wall time in milliseconds since the epoch, as a real. Nothing in the app
// reads the system time directly; tests install a FakeClock and move it by hand.
// The device's time zone is the process's (TZ), so a test can pin it.

namespace platform {

class DeviceClock {
public:
  virtual ~DeviceClock() = default;
  virtual double nowMs() const = 0;
};

class SystemClock final : public DeviceClock {
public:
  double nowMs() const override;
};

class FakeClock final : public DeviceClock {
public:
  explicit FakeClock(double startMs = 0) : nowMs_(startMs) {}
  double nowMs() const override { return nowMs_; }
  void setMs(double ms) { nowMs_ = ms; }
  void advanceMs(double ms) { nowMs_ += ms; }

private:
  double nowMs_;
};

// Calendar fields of a moment; month 1..12.
struct CalendarTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Conversions in the device's own zone (follows TZ) and in UTC.
double localCalendarToMs(const CalendarTime& fields);
CalendarTime msToLocalCalendar(double ms);
double utcCalendarToMs(const CalendarTime& fields);
CalendarTime msToUtcCalendar(double ms);
// Local time minus UTC at that moment, in ms (+8 h in Singapore).
double localZoneOffsetMs(double ms);

}  // namespace platform
