#pragma once
// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus), called with GIO's GDBus directly. A
// Notify call is one synchronous method call on a private connection (GDBus answers it on its
// own worker thread), so it fits the SDL frame loop: no GLib main loop, no registered
// application, no toolkit loaded.

#include <memory>
#include <string>

#include "platform/ext/notifier.h"

namespace platform::ext {

class DbusNotifier : public Notifier {
public:
  static constexpr int CALL_TIMEOUT_MS = 2000;

  // A connection to the session bus; none when there is no session bus (`error` says why).
  static std::unique_ptr<DbusNotifier> connect(std::string appName, std::string* error = nullptr);
  ~DbusNotifier() override;
  DbusNotifier(const DbusNotifier&) = delete;
  DbusNotifier& operator=(const DbusNotifier&) = delete;

  // False when the service is not there or refused; lastError() says why.
  bool show(const Notification& notification) override;
  const std::string& lastError() const { return lastError_; }

private:
  struct Connection;
  DbusNotifier(std::unique_ptr<Connection> connection, std::string appName);

  std::unique_ptr<Connection> connection_;
  std::string appName_;
  std::string lastError_;
};

}  // namespace platform::ext
