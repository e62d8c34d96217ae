/*
 * Shows desktop notifications by calling the session bus's notification service and waiting for
 * its answer. A notifier exists only once a bus address was found and the connection succeeded, so
 * show() can use the connection without checking it. Failures come back as text, through the error
 * argument while connecting and through lastError_ afterwards.
 */
#include "platform/ext/dbus_notifier.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <gio/gio.h>

namespace platform::ext {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

// Takes ownership of the error: the message is copied out before the free, and the caller must not
// use the pointer again. Null gives a generic text.
std::string taken(GError* error) {
  std::string text = error && error->message ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

}  // namespace

// Owns one reference to the bus connection; copying is barred because a second owner would release
// it twice.
struct DbusNotifier::Connection {
  explicit Connection(GDBusConnection* c) : bus(c) {}
  ~Connection() {
    if (bus) g_object_unref(bus);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  GDBusConnection* bus;
};

std::unique_ptr<DbusNotifier> DbusNotifier::connect(std::string appName, std::string* error) {
  GError* failure = nullptr;
  // The address from the environment or the user's runtime folder only: GLib's own lookup
  // would otherwise start dbus-launch on an X display without a bus.
  std::string address;
  // The environment's address wins. Otherwise a runtime folder of /run/user/1000 gives
  // unix:path=/run/user/1000/bus, but only if a socket exists there.
  if (const char* given = std::getenv("DBUS_SESSION_BUS_ADDRESS"); given && *given) {
    address = given;
  } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    std::error_code ignored;
    const std::filesystem::path socket = std::filesystem::path(runtime) / "bus";
    if (std::filesystem::is_socket(socket, ignored)) address = "unix:path=" + socket.string();
  }
  if (address.empty()) {
    if (error) *error = "no session bus";
    return nullptr;
  }
  // A connection of our own, so the bus going away never ends the process (the shared one
  // of g_bus_get exits on close).
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &failure);
  if (!bus) {
    const std::string why = taken(failure);
    if (error) *error = why;
    return nullptr;
  }
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<DbusNotifier>(
      new DbusNotifier(std::make_unique<Connection>(bus), std::move(appName)));
}

DbusNotifier::DbusNotifier(std::unique_ptr<Connection> connection, std::string appName)
    : connection_(std::move(connection)), appName_(std::move(appName)) {}

// Defined here because destroying the unique_ptr needs the complete Connection type.
DbusNotifier::~DbusNotifier() = default;

bool DbusNotifier::show(const Notification& notification) {
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(1));
  // Building the tuple consumes both builders, and the call below consumes the floating tuple, so
  // none of them is freed here. The 0 asks for a new notification instead of replacing one, and -1
  // leaves the expiry to the service.
  GVariant* args =
      g_variant_new("(susssasa{sv}i)", appName_.c_str(), 0u, "", notification.summary.c_str(),
                    notification.body.c_str(), &actions, &hints, -1);
  GError* failure = nullptr;
  // Blocks the calling thread for up to CALL_TIMEOUT_MS. Without auto-start, a service that is not
  // running makes the call fail instead of being launched.
  GVariant* reply = g_dbus_connection_call_sync(
      connection_->bus, kService, kPath, kService, "Notify", args, G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, CALL_TIMEOUT_MS, nullptr, &failure);
  if (!reply) {
    lastError_ = taken(failure);
    return false;
  }
  g_variant_unref(reply);
  lastError_.clear();
  return true;
}

}  // namespace platform::ext
