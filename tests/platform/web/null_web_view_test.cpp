/*
 * Checks the in-memory web view against what a page host relies on: scripts queue until a page has
 * loaded, loads finish when told to, and navigations are put to a handler. The fixture tests take
 * a view from make(), issue calls on it, step the load with simulateLoadComplete() and read the
 * recorded state back. Expectations follow the calls directly, with no waiting, so the order of
 * calls in a test is the order being checked. The factory tests at the end cover the list of live
 * views and a view that outlives its factory.
 */
#include "platform/web/null_web_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace {

// Answers a script with its own text in quotes, so "first" comes back as the JSON string
// "\"first\"". Nothing is escaped, so scripts run against it should hold no quotes or backslashes.
ScriptResult echo(const std::string& script) {
  return {true, "\"" + script + "\"", ""};
}

class NullWebViewTest : public ::testing::Test {
protected:
  // Ownership goes to owned_, while the reference comes from latest(), which already has the
  // concrete type. A second call in the same test destroys the earlier view, so references from
  // the first call must not be used after it.
  NullWebView& make() {
    owned_ = factory_.create();
    return *factory_.latest();
  }

  // Declared before owned_, so the view is destroyed first and the factory is still there when it
  // goes.
  NullWebViewFactory factory_;
  std::unique_ptr<WebView> owned_;
};

TEST_F(NullWebViewTest, RecordsWhatItIsAskedToDo) {
  NullWebView& view = make();
  view.loadHtml("<p>map</p>", "http://127.0.0.1:9/maps/");
  view.setViewport({0, 96, 640, 860});
  view.attach();
  view.stopLoading();

  EXPECT_EQ(view.html(), "<p>map</p>");
  EXPECT_EQ(view.baseUrl(), "http://127.0.0.1:9/maps/");
  // For a page given as HTML, the address is the base URL it was loaded with.
  EXPECT_EQ(view.address(), "http://127.0.0.1:9/maps/");
  EXPECT_EQ(view.loadCount(), 1);
  EXPECT_EQ(view.viewport(), (WebViewport{0, 96, 640, 860}));
  EXPECT_TRUE(view.attached());
  EXPECT_EQ(view.stopCount(), 1);
  view.detach();
  EXPECT_FALSE(view.attached());
}

TEST_F(NullWebViewTest, CallsBeforeTheLoadRunInOrderAfterItAndBeforeTheNotice) {
  NullWebView& view = make();
  view.setScriptResponder(echo);
  std::vector<std::string> events;
  view.setLoadCompleteHandler([&] {
    events.push_back("complete");
    view.runScript("after", [&](const ScriptResult& r) { events.push_back(r.json); });
  });
  view.runScript("early");  // before any page: waits for the first one
  view.loadHtml("<p>map</p>", "http://127.0.0.1:9/");
  view.runScript("first", [&](const ScriptResult& r) { events.push_back(r.json); });
  view.runScript("second", [&](const ScriptResult& r) { events.push_back(r.json); });

  EXPECT_FALSE(view.loaded());
  // "early", "first" and "second" are all waiting: a call made before the first loadHtml() counts
  // like those made after it.
  EXPECT_EQ(view.queuedScripts(), 3u);
  EXPECT_TRUE(view.scripts().empty());

  ASSERT_TRUE(view.simulateLoadComplete());
  EXPECT_TRUE(view.loaded());
  EXPECT_EQ(view.queuedScripts(), 0u);
  EXPECT_EQ(view.scripts(), (std::vector<std::string>{"early", "first", "second", "after"}));
  // "early" is absent because it passed no callback. "after" follows "complete" because the notice
  // itself issues it, when the queue has already been emptied.
  EXPECT_EQ(events, (std::vector<std::string>{"\"first\"", "\"second\"", "complete", "\"after\""}));

  view.runScript("later");
  EXPECT_EQ(view.scripts().back(), "later");
  // The return value tells whether there was a load to finish, so a second call for the same load
  // gives false.
  EXPECT_FALSE(view.simulateLoadComplete()) << "no load in progress";
}

TEST_F(NullWebViewTest, ScriptsFailWithoutAResponder) {
  NullWebView& view = make();
  view.loadHtml("", "");
  ASSERT_TRUE(view.simulateLoadComplete());
  // Starts out as a success with no error, so both expectations below fail unless the callback
  // really ran and overwrote it.
  ScriptResult result{true, "x", ""};
  view.runScript("map.setZoom(16)", [&](const ScriptResult& r) { result = r; });
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.error.empty());
}

TEST_F(NullWebViewTest, ANewLoadKeepsWaitingCallsForTheNewPage) {
  NullWebView& view = make();
  int completes = 0;
  view.setLoadCompleteHandler([&] { ++completes; });
  view.loadHtml("<p>one</p>", "http://127.0.0.1:9/");
  view.runScript("a");
  view.loadHtml("<p>two</p>", "http://127.0.0.1:9/");
  view.runScript("b");
  // One completion settles both loadHtml() calls, since the second load replaced the first. "a"
  // was queued for page one but runs in page two, ahead of "b", and the notice comes once.
  ASSERT_TRUE(view.simulateLoadComplete());
  EXPECT_EQ(view.html(), "<p>two</p>");
  EXPECT_EQ(view.scripts(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(completes, 1);
}

TEST_F(NullWebViewTest, ACallbackThatLoadsAnotherPageHoldsBackTheRemainingCalls) {
  NullWebView& view = make();
  view.setScriptResponder(echo);
  view.loadHtml("<p>one</p>", "");
  // The callback starts a load while the queue is being emptied. "b" and "c" must then stay
  // queued, or they would run in a page that is already being replaced.
  view.runScript("a", [&](const ScriptResult&) { view.loadHtml("<p>two</p>", ""); });
  view.runScript("b");
  view.runScript("c");
  ASSERT_TRUE(view.simulateLoadComplete());
  EXPECT_EQ(view.scripts(), (std::vector<std::string>{"a"}));
  EXPECT_EQ(view.queuedScripts(), 2u);
  // Joins the queue behind the two held-back calls, which gives the final order a, b, c, d.
  view.runScript("d");
  ASSERT_TRUE(view.simulateLoadComplete());
  EXPECT_EQ(view.scripts(), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(NullWebViewTest, StoppingALoadRunsTheWaitingCallsWithoutTheNotice) {
  NullWebView& view = make();
  int completes = 0;
  view.setLoadCompleteHandler([&] { ++completes; });
  view.loadHtml("<p>map</p>", "");
  view.runScript("a");
  view.stopLoading();
  // A stopped load leaves the page usable: it counts as loaded and "a" has run, yet the notice
  // stays silent and nothing remains to complete.
  EXPECT_TRUE(view.loaded());
  EXPECT_FALSE(view.loading());
  EXPECT_EQ(view.scripts(), (std::vector<std::string>{"a"}));
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(view.simulateLoadComplete());
}

TEST_F(NullWebViewTest, NavigationsAskTheOwner) {
  struct Case {
    const char* name;
    bool hasHandler;
    // Has no effect when hasHandler is false, as no handler is then installed to give it.
    bool answer;
    bool followed;
  };
  const Case cases[] = {
      {"no handler: followed", false, false, true},
      {"refused", true, false, false},
      {"allowed", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A factory and view for each case, so the navigation, script and completion records start
    // empty.
    NullWebViewFactory factory;
    std::unique_ptr<WebView> owned = factory.create();
    NullWebView& view = *factory.latest();
    std::vector<std::string> asked;
    int completes = 0;
    if (c.hasHandler) {
      view.setNavigationHandler([&](const std::string& url) {
        asked.push_back(url);
        return c.answer;
      });
    }
    view.setLoadCompleteHandler([&] { ++completes; });
    view.loadHtml("<a href='https://example.invalid/x'>x</a>", "http://127.0.0.1:9/");
    ASSERT_TRUE(view.simulateLoadComplete());

    EXPECT_EQ(view.simulateNavigation("https://example.invalid/x"), c.followed);
    EXPECT_EQ(view.navigations(), (std::vector<std::string>{"https://example.invalid/x"}));
    EXPECT_EQ(asked.size(), c.hasHandler ? 1u : 0u);
    // A followed navigation loads a new page: calls wait for it, and it reports its load.
    view.runScript("next");
    EXPECT_EQ(view.loaded(), !c.followed);
    EXPECT_EQ(view.address(), c.followed ? "https://example.invalid/x" : "http://127.0.0.1:9/");
    // After a refusal no load is in progress, so this gives false and "next" has already run in
    // the old page. After a followed navigation it finishes the new page and releases "next".
    EXPECT_EQ(view.simulateLoadComplete(), c.followed);
    EXPECT_EQ(view.scripts(), (std::vector<std::string>{"next"}));
    // The first page accounts for one notice, and a followed navigation adds the second.
    EXPECT_EQ(completes, c.followed ? 2 : 1);
  }
}

TEST_F(NullWebViewTest, EndedSubscriptionsHearNothing) {
  NullWebView& view = make();
  int completes = 0;
  int asked = 0;
  view.setLoadCompleteHandler([&] { ++completes; });
  view.setNavigationHandler([&](const std::string&) {
    ++asked;
    return false;
  });
  view.setLoadCompleteHandler({});
  view.setNavigationHandler({});
  view.loadHtml("", "");
  ASSERT_TRUE(view.simulateLoadComplete());
  // The removed handler would have answered false, so a true result shows it was not consulted.
  EXPECT_TRUE(view.simulateNavigation("http://127.0.0.1:9/x"));
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(asked, 0);
}

TEST_F(NullWebViewTest, AHandlerMayEndItsOwnSubscription) {
  NullWebView& view = make();
  int completes = 0;
  view.setLoadCompleteHandler([&] {
    ++completes;
    // Clears the stored handler while that handler is still running, so the view has to cope with
    // its being replaced in mid-call. The second load then completes unheard and the count stays
    // at 1.
    view.setLoadCompleteHandler({});
  });
  view.loadHtml("", "");
  ASSERT_TRUE(view.simulateLoadComplete());
  view.loadHtml("", "");
  ASSERT_TRUE(view.simulateLoadComplete());
  EXPECT_EQ(completes, 1);
}

TEST(NullWebViewFactoryTest, KnowsItsLiveViews) {
  NullWebViewFactory factory;
  EXPECT_FALSE(factory.hasRealBackend());
  EXPECT_EQ(factory.latest(), nullptr);
  std::unique_ptr<WebView> first = factory.create();
  std::unique_ptr<WebView> second = factory.create();
  EXPECT_EQ(factory.views(), (std::vector<NullWebView*>{static_cast<NullWebView*>(first.get()),
                                                        static_cast<NullWebView*>(second.get())}));
  // Destroying a view takes it off the factory's list, so latest() falls back to the first one,
  // while createdCount() still counts both creations.
  second.reset();
  EXPECT_EQ(factory.latest(), first.get());
  EXPECT_EQ(factory.createdCount(), 2);

  factory.setNativeParent({42, 10, 20});
  EXPECT_EQ(factory.nativeParent(), (NativeParent{42, 10, 20}));
  factory.pump();
  EXPECT_EQ(factory.pumpCount(), 1);
}

TEST(NullWebViewFactoryTest, AViewMayOutliveItsFactory) {
  std::unique_ptr<WebView> view;
  {
    NullWebViewFactory factory;
    view = factory.create();
  }
  view->loadHtml("", "");
  view->runScript("x");
  view.reset();  // must not reach the factory that has gone
}

}  // namespace
}  // namespace platform
