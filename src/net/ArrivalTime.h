#pragma once
// Times of the bus-arrival service and the minute arithmetic the arrival screens share.
//
// The service writes its estimates as Singapore wall-clock text ("2015-06-27T14:05:30+08:00").
// parseDate reads those calendar fields as if they were the device's own local time and drops
// the zone designator, so every estimate lives in one frame: "Singapore wall clock, read in
// the device's zone". Under TZ=Asia/Singapore that frame is plain epoch time; elsewhere it is
// shifted by the difference of the two zones. Any other moment that is compared with an
// estimate (the server's "Date", the device clock) is moved into the same frame with
// fromInstant, so differences come out right whatever zone the device is in.

#include <optional>
#include <string_view>

#include "net/ArrivalRecords.h"

class ArrivalTime {
public:
  static constexpr double MINUTE_MS = 60'000.0;
  // The first "YYYY-MM-DDTHH:MM:SS" in the text, as that local date and time of the device's
  // zone with milliseconds 0; whatever follows the seconds is not read. None for none, for a
  // text without the pattern, and for fields out of range (month 13, hour 24, ...).
  static std::optional<double> parseDate(std::optional<std::string_view> str);

  // A moment (ms since the epoch) as the time value parseDate gives for the service's own
  // clock text of that moment.
  static double fromInstant(double epochMs);

  // Whether estimate value `estimate` lies before the device clock `deviceNowMs`: the bus stop
  // screen's check that drops a second bus already gone by the device's own clock. Both sides
  // are compared in the estimates' frame, so the device's zone does not matter.
  static bool isBeforeDeviceClock(double estimate, double deviceNowMs) {
    return estimate < fromInstant(deviceNowMs);
  }

  // The device clock cut down to a whole multiple of a minute.
  static double minuteStamp(double ms);

  // The time value of a stored bus's "EstimatedArrival": the value itself, 0 for no estimate,
  // NaN when the reply left it out.
  static double estimateValue(const records::ArrivingBus& bus);

  // Minutes until bus `bus` of stored service record `record` arrives, at frame time `nowMs`:
  // the service's clock at the reply is the reference, and only the device time passed since
  // the reply comes from the device clock. NaN when a value is missing.
  static double minutesToArrival(const records::ServiceArrival& record,
                                 const records::ArrivingBus& bus, double nowMs);
};

namespace arrival_time {

// A bus this many minutes late has gone by (about 10 s).
inline constexpr double kPassedMinutes = -0.167;

}  // namespace arrival_time
