// The real notification path: the notifier's Notify call over a private session bus
// (dbus-run-session) to a stand-in notification service of the test's own. The test runs
// itself under its own bus, so a desktop's real service is never reached.

#include "platform/ext/dbus_notifier.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gio/gio.h>

#include "tests/support/run_program.h"

namespace {

using platform::ext::DbusNotifier;
using platform::ext::Notification;

// Environment variable that marks a child copy of this test program. Tests look for it to tell
// whether to start a child or do the real work; without it a child would start children of its
// own.
constexpr const char* kOwnBus = "VELOMBAR_TEST_OWN_BUS";

// GDBus checks incoming calls against this description, so onCall() can read its arguments without
// testing their types. The out argument "u" has to agree with the "(u)" reply given there.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
  </interface>
</node>)";

// Holds copies of the strings, because the pointers onCall() reads belong to the message and do
// not outlive it.
struct Received {
  std::string app;
  std::string summary;
  std::string body;
};

// org.freedesktop.Notifications on the session bus, answering Notify on a thread of its own.
class StandInService {
public:
  // Blocks until run() has reported whether the name was obtained, so a test can call Notify as
  // soon as the constructor returns. The wait also keeps the local promise alive while the thread
  // still needs it.
  StandInService() {
    std::promise<bool> ready;
    std::future<bool> owned = ready.get_future();
    thread_ = std::thread([this, &ready] { run(ready); });
    ok_ = owned.get();
  }
  ~StandInService() {
    if (loop_) g_main_loop_quit(loop_);
    // run() and onCall() use the members, so the thread must end before they are destroyed.
    // Destroying a std::thread that is still joinable would also terminate the program.
    thread_.join();
  }
  bool ok() const { return ok_; }
  // Returns a copy made under the lock, since onCall() appends from the service's thread.
  std::vector<Received> received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

private:
  static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                     const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                     gpointer self) {
    auto* service = static_cast<StandInService*>(self);
    if (std::string(method) != "Notify") {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.example.Unknown", method);
      return;
    }
    const gchar* app = nullptr;
    const gchar* summary = nullptr;
    const gchar* body = nullptr;
    // The "&s" format borrows the string from parameters instead of allocating, so nothing is
    // freed here. Arguments 1, 2 and 5 to 7 are not looked at.
    g_variant_get_child(parameters, 0, "&s", &app);
    g_variant_get_child(parameters, 3, "&s", &summary);
    g_variant_get_child(parameters, 4, "&s", &body);
    {
      std::lock_guard<std::mutex> lock(service->mutex_);
      service->received_.push_back({app, summary, body});
    }
    // The reply goes out after the call is recorded, so a caller that has waited for its answer
    // will find the entry in received().
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 7u));
  }

  // Body of the service thread: connects, registers the object, asks for the name, reports through
  // ready, then serves calls until the loop is quit. A failure on the way skips the loop and goes
  // straight to the cleanup.
  void run(std::promise<bool>& ready) {
    GMainContext* context = g_main_context_new();
    // GDBus delivers method calls in the context that was the thread's default when the object was
    // registered. The push must therefore come before the registration, or the calls would not
    // reach this loop.
    g_main_context_push_thread_default(context);
    loop_ = g_main_loop_new(context, FALSE);
    GDBusConnection* bus = nullptr;
    guint registration = 0;
    bool owned = false;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (address) {
      // Opens a connection of its own instead of the process-wide shared one, so closing it at the
      // end does not disturb other users of the bus in this process.
      bus = g_dbus_connection_new_for_address_sync(
          address,
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, nullptr);
      g_free(address);
    }
    if (bus) {
      g_dbus_connection_set_exit_on_close(bus, FALSE);
      GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
      static const GDBusInterfaceVTable vtable = {&StandInService::onCall, nullptr, nullptr, {}};
      // The object is registered before the name is requested, so whoever sees the name owned also
      // finds something to answer Notify. The registration keeps its own reference to the
      // interface, which lets node be released right after.
      registration =
          g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications",
                                            node->interfaces[0], &vtable, this, nullptr, nullptr);
      g_dbus_node_info_unref(node);
      GVariant* reply = g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
          G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
      if (reply) {
        guint32 result = 0;
        g_variant_get(reply, "(u)", &result);
        owned = result == 1;  // the primary owner
        g_variant_unref(reply);
      }
    }
    // This lets the constructor return, and the promise is a local there, so nothing below may
    // touch ready.
    ready.set_value(owned && registration != 0);
    if (owned && registration != 0) g_main_loop_run(loop_);
    if (registration) g_dbus_connection_unregister_object(bus, registration);
    if (bus) {
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    g_main_context_pop_thread_default(context);
    g_main_loop_unref(loop_);
    g_main_context_unref(context);
  }

  std::thread thread_;
  GMainLoop* loop_ = nullptr;
  bool ok_ = false;
  std::mutex mutex_;
  std::vector<Received> received_;
};

// True when this process is the copy running on its own bus; otherwise runs that copy (this
// test only) under dbus-run-session and checks that it passed.
bool onOwnBus() {
  if (std::getenv(kOwnBus)) return true;
  // The running test's name goes into the child's filter, so a test that calls this must belong to
  // the DbusNotifier suite.
  const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // The link is resolved here because /proc/self/exe would mean dbus-run-session itself once that
  // program reads it.
  const testing_support::ProgramRun run =
      testing_support::runProgram("/usr/bin/dbus-run-session",
                                  {"--", std::filesystem::read_symlink("/proc/self/exe").string(),
                                   "--gtest_filter=DbusNotifier." + name},
                                  {{kOwnBus, "1"}});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The exit code alone is not enough: a filter that matches no test can also end with 0. The
  // summary line proves that one test ran.
  EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
  // The parent has had its result from the child, so the caller must skip its own body.
  return false;
}

TEST(DbusNotifier, NotifyReachesTheServiceWithItsTexts) {
  if (!onOwnBus()) return;
  StandInService service;
  ASSERT_TRUE(service.ok()) << "the stand-in did not get the name";
  std::string error;
  std::unique_ptr<DbusNotifier> notifier = DbusNotifier::connect("Velombar", &error);
  ASSERT_TRUE(notifier) << error;
  EXPECT_TRUE(notifier->show({"Bus 7 is 3 min away", "At Opp Blk 1 (01129)"}))
      << notifier->lastError();
  EXPECT_TRUE(notifier->show({"Bus 12 is arriving", "At stop 01012"}));
  const std::vector<Received> got = service.received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].app, "Velombar");
  EXPECT_EQ(got[0].summary, "Bus 7 is 3 min away");
  EXPECT_EQ(got[0].body, "At Opp Blk 1 (01129)");
  EXPECT_EQ(got[1].summary, "Bus 12 is arriving");
}

TEST(DbusNotifier, NoServiceOnTheBusIsAFailureWithAReason) {
  if (!onOwnBus()) return;
  std::string error;
  std::unique_ptr<DbusNotifier> notifier = DbusNotifier::connect("Velombar", &error);
  ASSERT_TRUE(notifier) << error;
  EXPECT_FALSE(notifier->show({"Bus 7 is 3 min away", ""}));
  EXPECT_FALSE(notifier->lastError().empty());
}

TEST(DbusNotifier, NoSessionBusIsNoNotifier) {
  if (std::getenv(kOwnBus)) return;
  // The child gets an address nobody listens on and is run without dbus-run-session, which would
  // supply a working one. The marker makes the inner test do its checks instead of returning.
  const testing_support::ProgramRun run = testing_support::runProgram(
      std::filesystem::read_symlink("/proc/self/exe").string(),
      {"--gtest_filter=DbusNotifier.NoSessionBusIsNoNotifierInside"},
      {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velombar-bus"}, {kOwnBus, "1"}});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

TEST(DbusNotifier, NoAddressIsNoNotifierAndStartsNothing) {
  if (std::getenv(kOwnBus)) return;
  // Here the runtime directory is also pointed at a path that does not exist, so no bus socket can
  // be found there as a fallback.
  const testing_support::ProgramRun run = testing_support::runProgram(
      std::filesystem::read_symlink("/proc/self/exe").string(),
      {"--gtest_filter=DbusNotifier.NoSessionBusIsNoNotifierInside"},
      {{"DBUS_SESSION_BUS_ADDRESS", ""}, {"XDG_RUNTIME_DIR", "/nonexistent"}, {kOwnBus, "1"}});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

// Does its checks just when the marker is set, as in the children started by the two tests above.
// In an ordinary run it returns at once and counts as passed.
TEST(DbusNotifier, NoSessionBusIsNoNotifierInside) {
  if (!std::getenv(kOwnBus)) return;
  std::string error;
  EXPECT_FALSE(DbusNotifier::connect("Velombar", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
