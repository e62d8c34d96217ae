// The rain nowcast of API: one fetch per clock hour at most, and the rain answer for a
// position.

#include <cmath>

#include "net/API.h"
#include "platform/device/calendar.h"
#include "platform/device/clock.h"
#include "platform/net/http_client.h"
#include "platform/runtime/runtime.h"

bool API::sameClockHour(double fetchedMs, double nowMs) {
  // The markers -1 and 0 are moments at the start of the epoch: never today's date.
  if (!std::isfinite(fetchedMs) || !std::isfinite(nowMs)) return false;
  const platform::CalendarTime fetched = platform::msToLocalCalendar(fetchedMs);
  const platform::CalendarTime now = platform::msToLocalCalendar(nowMs);
  return fetched.year == now.year && fetched.month == now.month && fetched.day == now.day &&
         fetched.hour == now.hour;
}

bool API::hasFreshNowCast() {
  return nowCastXML.has_value() &&
         sameClockHour(nowCastTimestamp, platform::Runtime::clock().nowMs());
}

void API::checkNowCast() {
  if (hasFreshNowCast()) return;
  if (nowCastTimestamp == NOWCAST_IN_FLIGHT) return;
  const std::optional<platform::HttpRequest>& request = nowcastRequest();
  if (!request) {
    // Without a feed to ask there is nothing to wait for: the same as a failed fetch.
    nowCastTimestamp = NOWCAST_FAILED;
    return;
  }
  nowCastTimestamp = NOWCAST_IN_FLIGHT;
  const platform::Lifetime::Token life = alive_.token();
  platform::HttpHandlers handlers;
  handlers.onComplete = [this, life](const platform::HttpReply& reply) {
    if (life.alive()) onNowCast(reply.body.text());
  };
  handlers.onFailure = [this, life](const platform::HttpFailure&) {
    if (life.alive()) nowCastTimestamp = NOWCAST_FAILED;
  };
  platform::Runtime::http().send(*request, std::move(handlers));
}

void API::onNowCast(std::string_view body) {
  std::optional<NowCastFeed> feed = NowCastFeed::parse(body);
  if (!feed) {
    // A feed held from before stays, but stale.
    nowCastTimestamp = NOWCAST_FAILED;
    return;
  }
  nowCastXML = std::move(feed);
  nowCastTimestamp = platform::Runtime::clock().nowMs();
}

bool API::getRain(double lat, double lng) {
  if (!hasFreshNowCast()) return false;
  return nowCastXML->rainNear(lat, lng, RAIN_RADIUS_METRES);
}
