#pragma once
// The refresh pacing that the arrival screens share through a stop's arrival entry: at most
// one timed update pending per screen, pulled nearer by later requests, and never a timed
// query sooner than a minute after the entry's timestamp ("__TIMESTAMP__"), whichever screen
// set it.

#include <functional>
#include <optional>

#include "net/ArrivalRecords.h"
#include "net/ArrivalReply.h"
#include "platform/display/juggler.h"

class ArrivalPacing {
public:
  static constexpr double MIN_QUERY_GAP_MS = 60'000;

  // Seconds a timed query must still wait after the entry's "__TIMESTAMP__"; none when it
  // may go now.
  static std::optional<double> secondsUntilAllowed(const records::StopArrivals& entry,
                                                   double nowMs);
  // Marks a timed query sent at `nowMs`: "__TIMESTAMP__" becomes its minute stamp.
  static void stampTimedQuery(records::StopArrivals& entry, double nowMs);

  // Schedules a call on the frame clock for the screen, so that leaving it cancels the call.
  using Schedule =
      std::function<platform::display::AnimationId(std::function<void()> call, double seconds)>;

  // Makes the update `pending` happen within `delay` seconds on the frame clock: one pending
  // for longer is moved to `delay`, one due sooner fires at once (inside this call; `update`
  // itself forgets `pending`), and with none pending `update` is scheduled as `pending`.
  static void pullUpdate(platform::display::AnimationId& pending, double delay,
                         std::function<void()> update, const Schedule& schedule);

  // The refresh a reply asks for, in seconds: 60 when a bus is due now, else the smallest
  // delta less `leadSeconds`, kept within [minSeconds, maxSeconds]; none without a bus after
  // the server time.
  static std::optional<double> replyRefreshSeconds(const ArrivalReply::Intake& intake,
                                                   double leadSeconds, double minSeconds,
                                                   double maxSeconds);

  // An arrival alert's next query, in seconds, with its bus `minutesAway` and a lead of
  // `leadMinutes`: ALERT_MARGIN_SECONDS after the bus should have come within the lead, kept
  // within [60, 300].
  static constexpr double ALERT_MARGIN_SECONDS = 15;
  static double alertRefreshSeconds(double minutesAway, int leadMinutes);
};
