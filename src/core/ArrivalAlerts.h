#pragma once
// The rider's arrival alerts: "tell me when bus 7 is 3 min away from stop 01129". An alert
// owns its arrival queries, so it goes on after the screen that armed it is left and while the
// app is in the background: it is the one piece of work no screen cancels. It is ticked by the
// frame loop's "tick" (the frame clock stands still in the background) and keeps its own times
// on the device clock.
//
// Its queries are timed queries of the stop (ArrivalPacing: a minute apart per stop, whoever
// asked last) for its service only (its own rate-limit key). An estimate taken into the
// arrival cache by any reply counts, the screens' too. An alert ends when it fires (a toast and
// a desktop notification), when the rider cancels it, or after an hour, when a toast says it
// ended without firing. Alerts live in memory: a restart drops them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/lifetime.h"
#include "platform/display/event_dispatcher.h"
#include "platform/ext/notifier.h"
#include "platform/net/http_request.h"

class ArrivalAlerts : public platform::display::EventDispatcher {
public:
  // Dispatched when an alert is armed, changed or ended.
  static constexpr std::string_view EVENT_CHANGED = "ALERTS_CHANGED";
  static constexpr std::size_t MAX_ARMED = 3;
  static constexpr double LIFETIME_MS = 60 * 60'000.0;
  // The lead times a rider may choose, in minutes.
  static constexpr int LEADS[] = {1, 3, 5};
  static constexpr int DEFAULT_LEAD = 3;
  // A query after a failed one, or after a reply without an estimate of the service.
  static constexpr double RETRY_SECONDS = 60;

  static constexpr const char* ARMED_NOTE = "It is lost if the app closes.";
  static constexpr const char* FULL =
      "3 alerts are set already: cancel one on the bookmarks screen";

  struct Alert {
    std::string stop;
    std::string service;
    int leadMinutes = DEFAULT_LEAD;
    double armedAtMs = 0;
    double nextQueryMs = 0;  // device clock
    bool inFlight = false;
    int queries = 0;
    double seenStamp = 0;  // the "TimeStamp" of the last record looked at
    unsigned long long id = 0;
  };

  enum class Armed { Armed, Changed, Full, BadLead };

  static ArrivalAlerts& instance();
  // Test-only: drops every alert and its pending work (a restart).
  static void resetForTesting();
  ~ArrivalAlerts() override;
  ArrivalAlerts(const ArrivalAlerts&) = delete;
  ArrivalAlerts& operator=(const ArrivalAlerts&) = delete;

  // Arms an alert for `service` at stop `code`, or changes the lead of the one armed there;
  // toasts what happened.
  Armed arm(const std::string& code, const std::string& service, int leadMinutes);
  // The arrival screens' hold on a service: arms it at the default lead, then steps the lead
  // through LEADS, and after the last lead cancels it.
  void cycle(const std::string& code, const std::string& service);
  // Cancels the alert; false when none was armed there.
  bool cancel(const std::string& code, const std::string& service);
  const Alert* find(const std::string& code, const std::string& service) const;
  const std::vector<Alert>& armed() const { return alerts_; }
  // Every notification shown in this run, in order.
  const std::vector<platform::ext::Notification>& shown() const { return shown_; }

  // The next of LEADS after `lead` (wrapping round).
  static int nextLead(int lead);
  // A row's note with the alert's mark added: "Alert 3 min", "No live times, alert 3 min".
  static std::string withNote(const std::optional<std::string>& note, const Alert& alert);
  // "Bus 7 is 3 min away", "Bus 7 is arriving".
  static std::string firedText(const std::string& service, int minutes);

  // One look at every alert: ends the expired ones, fires on a fresh estimate within the lead,
  // sends the queries that are due.
  void tick();

private:
  ArrivalAlerts();
  void listen();
  void send(Alert& alert);
  void onReply(unsigned long long id, const std::string& body,
               const platform::HttpHeaders& headers);
  void onError(unsigned long long id, const std::string& error);
  // Looks at the service's stored record; true when the alert fired (and is gone).
  bool look(Alert& alert, double nowMs);
  void fire(const Alert& alert, int minutes);
  void drop(unsigned long long id);
  Alert* byId(unsigned long long id);

  std::vector<Alert> alerts_;
  std::vector<platform::ext::Notification> shown_;
  unsigned long long nextId_ = 1;
  bool listening_ = false;
  platform::Lifetime life_;
};
