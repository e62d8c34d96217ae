#pragma once
// The device clock: wall time in milliseconds since the epoch, as a real. Nothing in the app
// reads the system time directly; tests install a FakeClock and move it by hand.
// Calendar fields of its readings are in platform/device/calendar.h.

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

}  // namespace platform
