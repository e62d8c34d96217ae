#pragma once
// Drives real WebKit views in a test: pumps GLib and drains the main queue the way the frame
// loop does, always with a bound, so a page that never answers fails the test instead of
// hanging it.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/device/main_queue.h"
#include "platform/web/webkit_web_view.h"

namespace platform::web_testing {

class WebkitFixture : public ::testing::Test {
protected:
  static constexpr auto kPatience = std::chrono::seconds(20);

  void SetUp() override {
    if (!factory_.hasRealBackend()) {
      GTEST_SKIP() << "no X server to show WebKit views on (DISPLAY unset or not reachable); "
                      "./test.sh runs these tests under xvfb-run";
    }
  }

  // One frame's worth of work: GLib first, then the notices it posted.
  void frame() {
    factory_.pump();
    queue_.drain();
  }

  // Runs frames until done() holds; false when it still does not after kPatience.
  bool pumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // Runs script in the view and waits for its outcome.
  ScriptResult evaluate(WebView& view, const std::string& script) {
    std::optional<ScriptResult> result;
    view.runScript(script, [&](const ScriptResult& r) { result = r; });
    if (!pumpUntil([&] { return result.has_value(); })) {
      ADD_FAILURE() << "no result for: " << script;
      return {};
    }
    return *result;
  }

  // Evaluates script again and again until its JSON value is expected; false on timeout.
  bool waitForValue(WebView& view, const std::string& script, const std::string& expected) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    std::string last;
    while (std::chrono::steady_clock::now() < deadline) {
      last = evaluate(view, script).json;
      if (last == expected) return true;
      for (int i = 0; i < 10; ++i) frame();
    }
    ADD_FAILURE() << script << " stayed " << last << ", expected " << expected;
    return false;
  }

  // Loads html and waits for its load-complete notice.
  void loadAndWait(WebView& view, const std::string& html, const std::string& base) {
    int completes = 0;
    view.setLoadCompleteHandler([&] { ++completes; });
    view.loadHtml(html, base);
    ASSERT_TRUE(pumpUntil([&] { return completes == 1; })) << "the page did not load";
    view.setLoadCompleteHandler({});
  }

  MainQueue queue_;
  WebkitWebViewFactory factory_{queue_};
};

}  // namespace platform::web_testing
