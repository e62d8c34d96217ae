/*
 * Watches the estimates in the shared arrival cache for each armed stop and service, and raises a
 * toast and a notification once a bus is within the chosen lead. Each frame tick first judges a
 * new cached record, then ends an alert whose hour is up, then sends a query if one is due.
 * Replies go into the same cache and call the tick again, so an alert's own query and a screen's
 * query take one path. Alerts sit in a vector that firing, cancelling and expiry shrink, so work
 * that outlasts a call holds an alert's id, not its address.
 */
#include "core/ArrivalAlerts.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "com/quorvane/googleplay/AppExtension.h"
#include "net/API.h"
#include "net/ArrivalPacing.h"
#include "net/ArrivalTime.h"
#include "platform/device/clock.h"
#include "platform/display/event.h"
#include "platform/host/frame_loop.h"
#include "platform/runtime/runtime.h"

namespace {

// A bus whose estimate lies this far behind is taken as gone by (as on the arrival screens).
using arrival_time::kPassedMinutes;

std::unique_ptr<ArrivalAlerts>& alertsSlot() {
  static std::unique_ptr<ArrivalAlerts> alerts;
  return alerts;
}

double now() {
  return platform::Runtime::clock().nowMs();
}

void toast(const std::string& text) {
  AppExtension::getInstance().toast(text);
}

// Minutes until the first bus of a stored record not yet gone by; none without an estimate.
std::optional<double> minutesAway(const records::ServiceArrival& record, double nowMs) {
  // The second bus is tried when the first has no estimate (NaN or 0) or has already gone by, so a
  // passed bus cannot fire an alert.
  for (const std::optional<records::ArrivingBus>* bus : {&record.NextBus, &record.SubsequentBus}) {
    if (!*bus) continue;
    const double value = ArrivalTime::estimateValue(**bus);
    if (std::isnan(value) || value == 0) continue;
    const double minutes = ArrivalTime::minutesToArrival(record, **bus, nowMs);
    if (std::isnan(minutes) || minutes <= kPassedMinutes) continue;
    return minutes;
  }
  return std::nullopt;
}

// Gives "Name (01129)" when the stop's name is known, otherwise "stop 01129".
std::string stopName(const std::string& code) {
  const auto& stops = API::instance().BUS_STOP_INFO;
  if (auto stop = stops.find(code); stop != stops.end()) {
    const std::string name = stop->second.BS_NAME.value_or("");
    if (!name.empty()) return name + " (" + code + ")";
  }
  return "stop " + code;
}

}  // namespace

ArrivalAlerts& ArrivalAlerts::instance() {
  std::unique_ptr<ArrivalAlerts>& alerts = alertsSlot();
  // A private constructor, which make_unique cannot reach; the unique_ptr owns the object
  // from its first line.
  // NOLINTNEXTLINE(cppcoreguidelines-owning-memory)
  if (!alerts) alerts.reset(new ArrivalAlerts());
  return *alerts;
}

void ArrivalAlerts::resetForTesting() {
  alertsSlot().reset();
}

ArrivalAlerts::ArrivalAlerts() = default;

ArrivalAlerts::~ArrivalAlerts() {
  // The static slot may be destroyed at program exit, when the runtime or its frame loop may no
  // longer be there.
  if (listening_ && platform::Runtime::installed() && platform::Runtime::current().frameLoop)
    platform::Runtime::frameLoop().removeEventListeners(this);
}

void ArrivalAlerts::listen() {
  // One listener serves all alerts. It stays registered after the last one ends, and tick() then
  // returns at once.
  if (listening_) return;
  listening_ = true;
  platform::Runtime::frameLoop().addEventListener(platform::display::event_type::kTick, this,
                                                  [this](platform::display::Event&) { tick(); });
}

int ArrivalAlerts::nextLead(int lead) {
  const int* at = std::find(std::begin(LEADS), std::end(LEADS), lead);
  // A lead that is not in the list also starts over at the first: 1 gives 3, 5 gives 1, 4 gives 1.
  if (at == std::end(LEADS) || at + 1 == std::end(LEADS)) return LEADS[0];
  return *(at + 1);
}

std::string ArrivalAlerts::withNote(const std::optional<std::string>& note, const Alert& alert) {
  // The first letter is left off because its case depends on whether a note stands before it.
  const std::string mark = "lert " + std::to_string(alert.leadMinutes) + " min";
  return note ? *note + ", a" + mark : "A" + mark;
}

std::string ArrivalAlerts::firedText(const std::string& service, int minutes) {
  if (minutes <= 0) return "Bus " + service + " is arriving";
  return "Bus " + service + " is " + std::to_string(minutes) + " min away";
}

// The pointer goes into alerts_, so arming or dropping an alert may leave it dangling.
const ArrivalAlerts::Alert* ArrivalAlerts::find(const std::string& code,
                                                const std::string& service) const {
  for (const Alert& alert : alerts_)
    if (alert.stop == code && alert.service == service) return &alert;
  return nullptr;
}

ArrivalAlerts::Alert* ArrivalAlerts::byId(unsigned long long id) {
  for (Alert& alert : alerts_)
    if (alert.id == id) return &alert;
  return nullptr;
}

ArrivalAlerts::Armed ArrivalAlerts::arm(const std::string& code, const std::string& service,
                                        int leadMinutes) {
  // Refused without a toast, so the caller has to act on the result.
  if (std::find(std::begin(LEADS), std::end(LEADS), leadMinutes) == std::end(LEADS) ||
      code.empty() || service.empty())
    return Armed::BadLead;
  const std::string what = "bus " + service + " is " + std::to_string(leadMinutes) + " min away";
  for (Alert& alert : alerts_) {
    if (alert.stop == code && alert.service == service) {
      // Only the lead changes: armedAtMs stays, so the hour is not started again.
      alert.leadMinutes = leadMinutes;
      toast("Alert changed: when " + what + ". " + ARMED_NOTE);
      dispatchEventWith(std::string(EVENT_CHANGED));
      // This may fire and erase the alert, so the reference must not be used afterwards.
      tick();
      return Armed::Changed;
    }
  }
  // Tested after the search above, so an existing alert can still be changed when the list is
  // full.
  if (alerts_.size() >= MAX_ARMED) {
    toast(FULL);
    return Armed::Full;
  }
  Alert alert;
  alert.stop = code;
  alert.service = service;
  alert.leadMinutes = leadMinutes;
  alert.armedAtMs = now();
  // Makes the first query due in the tick() below.
  alert.nextQueryMs = alert.armedAtMs;
  alert.id = nextId_++;
  alerts_.push_back(alert);
  listen();
  toast("Alert set: when " + what + ". " + ARMED_NOTE);
  dispatchEventWith(std::string(EVENT_CHANGED));
  tick();
  return Armed::Armed;
}

void ArrivalAlerts::cycle(const std::string& code, const std::string& service) {
  const Alert* alert = find(code, service);
  // Successive holds give 3, 5, 1 and then no alert: 5 wraps round to 1, and a lead of 1 is the
  // end of the round.
  if (!alert) {
    arm(code, service, DEFAULT_LEAD);
  } else if (alert->leadMinutes == LEADS[0]) {
    cancel(code, service);
  } else {
    arm(code, service, nextLead(alert->leadMinutes));
  }
}

bool ArrivalAlerts::cancel(const std::string& code, const std::string& service) {
  const Alert* alert = find(code, service);
  if (!alert) return false;
  const std::string text = "Alert for bus " + service + " cancelled";
  drop(alert->id);
  toast(text);
  return true;
}

// Takes the id by value, since a reference into the erased alert would dangle. Listeners are told
// after the removal and so see the shortened list.
void ArrivalAlerts::drop(unsigned long long id) {
  std::erase_if(alerts_, [id](const Alert& alert) { return alert.id == id; });
  dispatchEventWith(std::string(EVENT_CHANGED));
}

void ArrivalAlerts::tick() {
  if (alerts_.empty()) return;
  const double nowMs = now();
  // Ids, since firing or ending changes the list.
  std::vector<unsigned long long> ids;
  for (const Alert& alert : alerts_) ids.push_back(alert.id);
  for (unsigned long long id : ids) {
    Alert* alert = byId(id);
    if (!alert) continue;
    // Looked at before the age test, so a fresh estimate can still fire an alert whose hour has
    // just run out.
    if (look(*alert, nowMs)) continue;
    if (nowMs - alert->armedAtMs >= LIFETIME_MS) {
      const std::string text = "Alert for bus " + alert->service + " ended after an hour: no bus " +
                               std::to_string(alert->leadMinutes) + " min away";
      drop(id);
      toast(text);
      continue;
    }
    if (!alert->inFlight && nowMs >= alert->nextQueryMs) send(*alert);
  }
}

bool ArrivalAlerts::look(Alert& alert, double nowMs) {
  const records::ArrivalInfo& info = API::instance().BUS_ARRIVAL_INFO;
  auto entry = info.find(alert.stop);
  if (entry == info.end()) return false;
  const records::ServiceArrival* record = entry->second.service(alert.service);
  if (!record || !record->TimeStamp) return false;
  // A record up to a minute older than the arming is accepted: armed at 10:05:30, one from
  // 10:04:40 counts and one from 10:04:20 does not.
  const double taken = *record->TimeStamp;
  // Only an estimate taken since the alert was armed or last looked at counts.
  if (taken <= alert.seenStamp || taken < alert.armedAtMs - ArrivalTime::MINUTE_MS) return false;
  // Marked before it is judged, so later ticks skip the same record.
  alert.seenStamp = taken;
  const std::optional<double> minutes = minutesAway(*record, taken);
  if (!minutes) {
    // The later time wins, so a wait already set is not shortened.
    alert.nextQueryMs = std::max(alert.nextQueryMs, taken + RETRY_SECONDS * 1000);
    return false;
  }
  if (*minutes <= alert.leadMinutes) {
    // Rounded down and never below 0: 2.7 is announced as 2 min, and 0.4 as arriving.
    fire(alert, static_cast<int>(std::floor(std::max(0.0, *minutes))));
    return true;
  }
  // Replaces the retry time set by onReply() with one paced by how far off the bus is.
  alert.nextQueryMs =
      taken + ArrivalPacing::alertRefreshSeconds(*minutes, alert.leadMinutes) * 1000;
  (void)nowMs;
  return false;
}

void ArrivalAlerts::fire(const Alert& alert, int minutes) {
  // Built before drop(), which erases the alert this reference points to.
  const platform::ext::Notification notification{firedText(alert.service, minutes),
                                                 "At " + stopName(alert.stop)};
  drop(alert.id);
  shown_.push_back(notification);
  toast(notification.summary);
  if (platform::ext::Notifier* notifier = platform::Runtime::current().notifier)
    notifier->show(notification);
}

void ArrivalAlerts::send(Alert& alert) {
  API& api = API::instance();
  // Creates the stop's cache entry when there is none, so that the query time can be stamped on
  // it.
  records::StopArrivals& entry = api.BUS_ARRIVAL_INFO[alert.stop];
  const double nowMs = now();
  if (std::optional<double> wait = ArrivalPacing::secondsUntilAllowed(entry, nowMs)) {
    alert.nextQueryMs = nowMs + *wait * 1000;
    return;
  }
  ArrivalPacing::stampTimedQuery(entry, nowMs);
  // Set before the call, because a refused query may be answered before it returns.
  alert.inFlight = true;
  ++alert.queries;
  // The callbacks look the alert up by id, as it may have moved or ended by then; the lifetime
  // token covers the loss of the whole object.
  const unsigned long long id = alert.id;
  api.queryBusArrivalInfo(
      alert.stop, alert.service,
      [this, id, life = life_.token()](const std::string& body,
                                       const platform::HttpHeaders& headers) {
        if (life.alive()) onReply(id, body, headers);
      },
      [this, id, life = life_.token()](const std::string& error) {
        if (life.alive()) onError(id, error);
      });
}

void ArrivalAlerts::onReply(unsigned long long id, const std::string& body,
                            const platform::HttpHeaders& headers) {
  API& api = API::instance();
  const ArrivalReply::Intake intake = api.takeArrivalReply(body, headers);
  if (intake.hadBody && intake.parsed && intake.hasServices && intake.busStopId)
    api.BUS_ARRIVAL_INFO[*intake.busStopId].timestamp = intake.receiptTime;
  Alert* alert = byId(id);
  if (!alert) return;  // cancelled meanwhile: the reply only fills the cache
  alert->inFlight = false;
  // Set before tick(), which would otherwise find the old due time and could query again at once.
  alert->nextQueryMs = now() + RETRY_SECONDS * 1000;
  tick();
}

void ArrivalAlerts::onError(unsigned long long id, const std::string& error) {
  Alert* alert = byId(id);
  if (!alert) return;
  if (error != API::RATE_LIMITED) {
    // The rows of the stop say so ("No live times"), as after a screen's own failed query.
    API::instance().BUS_ARRIVAL_INFO[alert->stop].status = std::string(API::BUS_ARRIVAL_ERROR);
  }
  alert->inFlight = false;
  // A refused query is answered at once; the next try waits for the next clock minute.
  const double nowMs = now();
  // Refused at 10:05:42, the next try is at 10:06:00; after another failure it is at 10:06:42.
  alert->nextQueryMs = error == API::RATE_LIMITED
                           ? ArrivalTime::minuteStamp(nowMs) + ArrivalTime::MINUTE_MS
                           : nowMs + RETRY_SECONDS * 1000;
}
