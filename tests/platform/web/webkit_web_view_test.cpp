/*
 * Drives real WebKit views through the WebView interface: script queueing and results, navigations
 * put to the owner, stopped and replaced loads, and teardown. makeView() ties a view's handlers to
 * asked_, allow_ and completes_, and the tests pump frames until a callback or one of these shows
 * the outcome. loadAndWait() installs its own load-complete handler and clears it afterwards, so a
 * test that counts later loads must set one again after it. Loopback servers supply pages that
 * load and images that never arrive. The last test starts without a display and expects null
 * views.
 */
#include "platform/web/webkit_web_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/device/main_queue.h"
#include "platform/web/null_web_view.h"
#include "tests/platform/web/loopback_servers.h"
#include "tests/platform/web/webkit_fixture.h"

namespace platform {
namespace {

// Nothing in these pages is ever fetched from the base (a name that never resolves).
constexpr const char* kBase = "http://velombar.invalid/maps/";

// record() returns the new length of calls, so both its result and the list show the order in
// which scripts ran. The title and marker identify this page after a navigation was refused, and
// the two links differ in that one asks for a new window.
constexpr const char* kPage = R"(<!DOCTYPE html>
<html><head><title>first</title></head><body>
<a id="link" href="http://velombar.invalid/elsewhere">link</a>
<a id="window" target="_blank" href="http://velombar.invalid/window">window</a>
<script>
  var calls = [];
  function record(x) { calls.push(x); return calls.length; }
  var marker = 42;
</script>
</body></html>)";

using web_testing::PageServer;
using web_testing::SilentServer;

// The script comes before the image, so "here" is defined while the unanswered image request keeps
// the page from finishing its load.
std::string hangingPage(const SilentServer& server) {
  return "<html><body><script>var here = 1;</script><img src='" + server.url("/slow.png") +
         "'></body></html>";
}

class WebkitWebViewTest : public web_testing::WebkitFixture {
protected:
  // A view that records the navigations it is asked about and answers them with allow_.
  std::unique_ptr<WebView> makeView() {
    // The handlers capture the fixture, which outlives the view because tests hold the view in a
    // local variable.
    std::unique_ptr<WebView> view = factory_.create();
    view->setNavigationHandler([this](const std::string& url) {
      asked_.push_back(url);
      return allow_;
    });
    view->setLoadCompleteHandler([this] { ++completes_; });
    return view;
  }

  std::vector<std::string> asked_;
  // Read each time the owner is asked, so a test may set it before or after making the view.
  // Navigations are refused unless a test changes it.
  bool allow_ = false;
  int completes_ = 0;
};

TEST_F(WebkitWebViewTest, CallsMadeBeforeTheLoadRunInOrderOnceItHasLoaded) {
  std::unique_ptr<WebView> view = makeView();
  std::optional<std::string> seenByTheNotice;
  // Replaces the handler from makeView(), so it has to count the completion itself.
  view->setLoadCompleteHandler([&] {
    ++completes_;
    // Issued from inside the notice, so its result shows what had run by then: "a,b" if the queue
    // was emptied first.
    view->runScript("calls.join(',')", [&](const ScriptResult& r) { seenByTheNotice = r.json; });
  });
  // Sized in advance so that each callback writes to its own slot.
  std::vector<ScriptResult> results(2);
  view->loadHtml(kPage, kBase);
  view->runScript("record('a')", [&](const ScriptResult& r) { results[0] = r; });
  view->runScript("record('b')", [&](const ScriptResult& r) { results[1] = r; });
  EXPECT_FALSE(view->loaded());
  EXPECT_EQ(view->queuedScripts(), 2u);

  ASSERT_TRUE(pumpUntil([&] { return seenByTheNotice.has_value(); }));
  EXPECT_EQ(*seenByTheNotice, "\"a,b\"") << "queued calls run before the notice";
  EXPECT_EQ(results[0].json, "1");
  EXPECT_EQ(results[1].json, "2");
  EXPECT_TRUE(view->loaded());
  EXPECT_EQ(completes_, 1);

  // Once loaded, a call runs at once; the page's own load was nobody's navigation.
  EXPECT_EQ(evaluate(*view, "record('c'); calls.join(',')").json, "\"a,b,c\"");
  EXPECT_EQ(asked_, std::vector<std::string>{});
}

TEST_F(WebkitWebViewTest, ScriptOutcomesComeBackAsValues) {
  std::unique_ptr<WebView> view = makeView();
  loadAndWait(*view, kPage, kBase);
  // A script that yields undefined succeeds with empty JSON, and a failing one also has empty
  // JSON, so ok is what tells them apart. The error text must be empty exactly when ok is true.
  struct Case {
    const char* script;
    bool ok;
    const char* json;
  };
  const Case cases[] = {
      {"1 + 1", true, "2"},
      {"({a: [1, 'x'], b: null})", true, R"({"a":[1,"x"],"b":null})"},
      {"document.title", true, "\"first\""},
      {"undefined", true, ""},
      {"throw new Error('boom')", false, ""},
      {"noSuchFunction()", false, ""},
  };
  for (const Case& c : cases) {
    const ScriptResult result = evaluate(*view, c.script);
    EXPECT_EQ(result.ok, c.ok) << c.script;
    EXPECT_EQ(result.json, c.json) << c.script;
    EXPECT_EQ(result.error.empty(), c.ok) << c.script << ": " << result.error;
  }
  EXPECT_NE(evaluate(*view, "throw new Error('boom')").error.find("boom"), std::string::npos);
}

struct PageNavigation {
  const char* name;
  const char* script;
  const char* url;  // "SERVER" stands for the address of the page server
};

constexpr const char* kServedPage = "<html><body>second</body></html>";

// The script with SERVER replaced by the page server's address, and the address it goes to.
std::pair<std::string, std::string> resolve(const PageNavigation& n, const PageServer& server) {
  const std::string address = server.url("/second");
  std::string script = n.script;
  // Replaces the first "SERVER" (six characters) with the quoted-in address, so a script may name
  // the server once. Scripts without it pass unchanged.
  if (const auto at = script.find("SERVER"); at != std::string::npos) {
    script.replace(at, 6, address);
  }
  // Comparing with a std::string compares the text; two plain char pointers would compare
  // addresses.
  return {script, n.url == std::string("SERVER") ? address : n.url};
}

// The third case aims at a server that would answer, so staying on the page there is due to the
// refusal and not to a host that cannot be reached.
const PageNavigation kRefused[] = {
    {"tapped link", "document.getElementById('link').click()", "http://velombar.invalid/elsewhere"},
    {"new window", "document.getElementById('window').click()", "http://velombar.invalid/window"},
    {"script location", "location.href = 'SERVER'", "SERVER"},
    {"another app's scheme", "location.href = 'market://details?id=x'", "market://details?id=x"},
};

TEST_F(WebkitWebViewTest, ARefusedNavigationLeavesThePageInPlace) {
  for (const PageNavigation& n : kRefused) {
    SCOPED_TRACE(n.name);
    PageServer server(kServedPage);
    const auto [script, url] = resolve(n, server);
    // The fixture lives through the whole loop, so what the previous case recorded has to be
    // cleared first.
    asked_.clear();
    completes_ = 0;
    std::unique_ptr<WebView> view = makeView();
    loadAndWait(*view, kPage, kBase);
    // loadAndWait() left the view without a handler. Set again here, the count covers just what
    // happens after the first page.
    view->setLoadCompleteHandler([this] { ++completes_; });

    view->runScript(script);
    ASSERT_TRUE(pumpUntil([&] { return !asked_.empty(); })) << "the owner was not asked";
    EXPECT_EQ(asked_, (std::vector<std::string>{url}));
    // Evaluated after the owner was asked, this must still find the first page's title and its
    // script state.
    EXPECT_EQ(evaluate(*view, "document.title + ' ' + marker").json, "\"first 42\"");
    EXPECT_TRUE(view->loaded());
    EXPECT_EQ(completes_, 0) << "a refused navigation loads nothing";
  }
}

// The links in kPage lead to names that never resolve, so these scripts first point them at the
// page server to give an allowed navigation something to load.
const PageNavigation kAllowed[] = {
    {"script location", "location.href = 'SERVER'", "SERVER"},
    {"tapped link", "var a = document.getElementById('link'); a.href = 'SERVER'; a.click()",
     "SERVER"},
    {"new window, opened here",
     "var a = document.getElementById('window'); a.href = 'SERVER'; a.click()", "SERVER"},
};

TEST_F(WebkitWebViewTest, AnAllowedNavigationLoadsItsPageAndReportsIt) {
  allow_ = true;
  for (const PageNavigation& n : kAllowed) {
    SCOPED_TRACE(n.name);
    PageServer server(kServedPage);
    const auto [script, url] = resolve(n, server);
    asked_.clear();
    completes_ = 0;
    std::unique_ptr<WebView> view = makeView();
    loadAndWait(*view, kPage, kBase);
    view->setLoadCompleteHandler([this] { ++completes_; });

    view->runScript(script);
    // The handler was set after the first page had finished, so a count of 1 means the new page
    // has loaded.
    ASSERT_TRUE(pumpUntil([&] { return completes_ == 1; })) << "the new page did not load";
    EXPECT_EQ(asked_, (std::vector<std::string>{url})) << "asked once, before it loaded";
    EXPECT_EQ(evaluate(*view, "document.body.textContent").json, "\"second\"");
    // The server is new for each case, so its count starts at 0. A second request would mean the
    // page was fetched again after the owner had allowed it.
    EXPECT_EQ(server.requests(), 1);
  }
}

TEST_F(WebkitWebViewTest, InnerFramesLoadWithoutAsking) {
  std::unique_ptr<WebView> view = makeView();
  loadAndWait(*view, R"(<html><body>
      <iframe src="data:text/html,inner"></iframe>
      <iframe srcdoc="<p>inline</p>"></iframe>
      <iframe src="about:blank"></iframe>
      </body></html>)",
              kBase);
  view->setLoadCompleteHandler([this] { ++completes_; });
  // Adds a fourth frame to the three in the markup, this time from script after the page has
  // loaded. frames.length counts it as soon as it is appended, hence the 4 before its content has
  // arrived.
  EXPECT_EQ(evaluate(*view, R"(
      var later = document.createElement('iframe');
      later.onload = function() { window.laterLoaded = true; };
      later.src = 'data:text/html,later';
      document.body.appendChild(later);
      frames.length)")
                .json,
            "4");
  // Waits for the late frame to finish, so a question to the owner or a load notice caused by it
  // has had its chance to show up before the checks below.
  EXPECT_TRUE(waitForValue(*view, "window.laterLoaded === true", "true"));
  EXPECT_EQ(asked_, std::vector<std::string>{});
  EXPECT_EQ(completes_, 0) << "frames load no new page";
}

TEST_F(WebkitWebViewTest, StoppingAHangingLoadRunsTheWaitingCallsWithoutTheNotice) {
  SilentServer server;
  std::unique_ptr<WebView> view = makeView();
  std::optional<ScriptResult> result;
  view->loadHtml(hangingPage(server), kBase);
  // typeof gives "undefined" for a missing variable where a bare name would throw, so "number"
  // shows that the page's own script had run.
  view->runScript("typeof here", [&](const ScriptResult& r) { result = r; });
  // A connection proves that the page was parsed as far as its image, and since the server never
  // replies the load is certain to be still open when it is stopped.
  ASSERT_TRUE(pumpUntil([&] { return server.reached(); })) << "the page never asked for its image";
  EXPECT_FALSE(view->loaded());
  EXPECT_EQ(view->queuedScripts(), 1u);

  view->stopLoading();
  ASSERT_TRUE(pumpUntil([&] { return result.has_value(); }));
  EXPECT_EQ(result->json, "\"number\"") << "the call ran in the page that had arrived";
  EXPECT_TRUE(view->loaded());
  EXPECT_EQ(completes_, 0);
}

TEST_F(WebkitWebViewTest, StoppingRightAfterTheLoadStillRunsTheWaitingCalls) {
  std::unique_ptr<WebView> view = makeView();
  std::optional<ScriptResult> result;
  view->loadHtml(kPage, kBase);
  view->runScript("1", [&](const ScriptResult& r) { result = r; });
  // No frame runs between the load and the stop, so WebKit may not have begun on the page. The
  // waiting call must be released even so; its value is not compared, just that an outcome
  // arrives.
  view->stopLoading();
  ASSERT_TRUE(pumpUntil([&] { return result.has_value(); })) << "the waiting call was lost";
  EXPECT_TRUE(view->loaded());
}

TEST_F(WebkitWebViewTest, ANewPageReplacesAHangingOneAndGetsTheWaitingCalls) {
  SilentServer server;
  std::unique_ptr<WebView> view = makeView();
  std::optional<ScriptResult> result;
  view->loadHtml(hangingPage(server), kBase);
  ASSERT_TRUE(pumpUntil([&] { return server.reached(); }));
  // The hanging page defines no "which", so the answer "second" shows that the call waited for the
  // replacement page.
  view->runScript("which", [&](const ScriptResult& r) { result = r; });
  view->loadHtml("<html><body><script>var which = 'second';</script></body></html>", kBase);

  ASSERT_TRUE(pumpUntil([&] { return result.has_value(); }));
  EXPECT_EQ(result->json, "\"second\"");
  EXPECT_EQ(completes_, 1) << "only the page that finished reports its load";
  EXPECT_EQ(asked_, std::vector<std::string>{});
}

TEST_F(WebkitWebViewTest, ResultsOfADestroyedViewAreDropped) {
  std::unique_ptr<WebView> view = makeView();
  loadAndWait(*view, kPage, kBase);
  bool called = false;
  // The callback writes to a local of this test, and the view is destroyed before a frame has run
  // that could deliver the result.
  view->runScript("1", [&](const ScriptResult&) { called = true; });
  view.reset();
  // Frames enough for a late result to come through, since an immediate check would pass even if
  // one were still on its way.
  for (int i = 0; i < 200; ++i) frame();
  EXPECT_FALSE(called);
}

// Uses no fixture, because the fixture's own factory would be created with DISPLAY still set. The
// value is copied into a string first, as the pointer from getenv() may not survive unsetenv().
TEST(WebkitWithoutDisplayTest, HandsOutNullViews) {
  const char* display = std::getenv("DISPLAY");
  const std::optional<std::string> saved =
      display ? std::optional<std::string>(display) : std::nullopt;
  unsetenv("DISPLAY");
  MainQueue queue;
  WebkitWebViewFactory factory(queue);
  const bool real = factory.hasRealBackend();
  // Restored as soon as the factory has made its choice and before the skip, which returns from
  // the test and would otherwise leave DISPLAY unset for later tests.
  if (saved) setenv("DISPLAY", saved->c_str(), 1);
  if (real) GTEST_SKIP() << "GTK was already started in this process by an earlier test";

  std::unique_ptr<WebView> view = factory.create();
  EXPECT_NE(dynamic_cast<NullWebView*>(view.get()), nullptr);
  factory.pump();
  view->loadHtml("<p>x</p>", kBase);
  view->runScript("1");
  // A null view finishes a load when simulateLoadComplete() is called, which pump() does not stand
  // in for, so the script stays queued.
  EXPECT_EQ(view->queuedScripts(), 1u);
}

}  // namespace
}  // namespace platform
