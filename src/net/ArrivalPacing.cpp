/*
 * Decides how long arrival queries and refreshes wait. Clock times come in as milliseconds and
 * waits go out as seconds. stampTimedQuery() sets the timestamp from which secondsUntilAllowed()
 * measures the minimum gap, while pullUpdate() reuses a call already waiting instead of adding
 * another.
 */
#include "net/ArrivalPacing.h"

#include <algorithm>

#include "net/ArrivalTime.h"
#include "platform/runtime/runtime.h"

std::optional<double> ArrivalPacing::secondsUntilAllowed(const records::StopArrivals& entry,
                                                         double nowMs) {
  // No value means a query may go now, as for an entry without a timestamp.
  if (!entry.timestamp) return std::nullopt;
  const double last = *entry.timestamp;
  if (nowMs - last >= MIN_QUERY_GAP_MS) return std::nullopt;
  return (last + MIN_QUERY_GAP_MS - nowMs) / 1000;
}

void ArrivalPacing::stampTimedQuery(records::StopArrivals& entry, double nowMs) {
  entry.timestamp = ArrivalTime::minuteStamp(nowMs);
}

void ArrivalPacing::pullUpdate(platform::display::AnimationId& pending, double delay,
                               std::function<void()> update, const Schedule& schedule) {
  platform::display::Juggler& juggler = platform::Runtime::juggler();
  if (pending != platform::display::kNoAnimation) {
    if (std::optional<double> left = juggler.remainingTime(pending)) {
      // A waiting call is only brought forward: with 50 s left and a delay of 20 it moves to 20,
      // with 10 left it runs at once. The new update is dropped either way.
      if (*left > delay) {
        juggler.reschedule(pending, delay);
      } else {
        juggler.fireNow(pending);
      }
      return;
    }
    pending = platform::display::kNoAnimation;
  }
  pending = schedule(std::move(update), delay);
}

std::optional<double> ArrivalPacing::replyRefreshSeconds(const ArrivalReply::Intake& intake,
                                                         double leadSeconds, double minSeconds,
                                                         double maxSeconds) {
  if (!intake.smallestDelta) return std::nullopt;
  if (intake.due) return 60;
  // A bus 200,000 ms away with a 60 s lead gives 140 before the limits; minSeconds must not exceed
  // maxSeconds.
  return std::clamp(*intake.smallestDelta / 1000 - leadSeconds, minSeconds, maxSeconds);
}

double ArrivalPacing::alertRefreshSeconds(double minutesAway, int leadMinutes) {
  // A little past the moment the bus should reach the lead, so that the estimate then is
  // within it, not on its edge, where a few seconds of drift would put off the alert a minute.
  return std::clamp((minutesAway - leadMinutes) * 60 + ALERT_MARGIN_SECONDS,
                    MIN_QUERY_GAP_MS / 1000, 300.0);
}
