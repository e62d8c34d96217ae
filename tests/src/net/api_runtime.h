#pragma once
// The runtime an API test runs in: a fake device clock, a frame clock stepped by hand, the
// main queue, a real HTTP client and a fresh private storage folder. The API singleton starts
// afresh for every test.

#include <chrono>
#include <functional>
#include <memory>

#include "core/SQL.h"
#include "net/API.h"
#include "platform/device/clock.h"
#include "platform/device/directories.h"
#include "platform/device/main_queue.h"
#include "platform/display/juggler.h"
#include "platform/net/http_client.h"
#include "platform/runtime/runtime.h"
#include "tests/support/main_queue_pump.h"
#include "tests/support/paths.h"

namespace net_test {

// 2015-06-27 10:00:05 Singapore time.
inline constexpr double kTenOClock = 1435370400000.0;

class ApiRuntime {
public:
  explicit ApiRuntime(double startMs = kTenOClock + 5000)
      : clock(startMs), directories(testing_support::installDir(), storage.path()), http(queue) {
    platform::Services services;
    services.clock = &clock;
    services.queue = &queue;
    services.juggler = &juggler;
    services.directories = &directories;
    services.http = &http;
    scope = std::make_unique<platform::RuntimeScope>(services);
    API::resetForTesting();
    SQL::resetForTesting();
  }
  ~ApiRuntime() {
    API::resetForTesting();
    SQL::resetForTesting();
    queue.drain();
  }

  // The shipped database, copied into this test's private storage and opened.
  void openDatabase() { SQL::instance().openAsync("20150627b.db"); }

  bool pumpUntil(const std::function<bool()>& done) {
    return testing_support::pumpUntil(queue, done);
  }
  void pumpFor(std::chrono::milliseconds quiet) { testing_support::pumpFor(queue, quiet); }
  // One frame: the completions that arrived, then the frame clock.
  void frame(double seconds) {
    queue.drain();
    juggler.advanceTime(seconds);
  }

  platform::FakeClock clock;
  platform::MainQueue queue;
  platform::display::Juggler juggler;
  testing_support::TempDir storage;
  platform::Directories directories;
  platform::HttpClient http;
  std::unique_ptr<platform::RuntimeScope> scope;
};

}  // namespace net_test
