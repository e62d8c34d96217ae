// Where a real view shows: over the app window's rectangle, shown only while attached.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/web/webkit_web_view.h"
#include "tests/platform/web/webkit_fixture.h"

// Xlib last: its macros (None, Bool, Status) would trip the headers above.
#include <X11/Xlib.h>

namespace platform {
namespace {

// The .invalid top-level domain is reserved and never resolves, so the base gives the page an
// origin without leading to a real host.
constexpr const char* kBase = "http://velombar.invalid/maps/";
constexpr const char* kPage =
    "<html><body style='margin:0'><script>var marker = 42;</script></body></html>";
// Evaluates to the layout size and whether the page believes it is showing, for example
// [300,200,"hidden"].
constexpr const char* kSizeAndState = "[innerWidth, innerHeight, document.visibilityState]";

// An X11 window standing in for the app window, on a connection of the test's own.
class AppWindow {
public:
  // A null name makes Xlib take the display from DISPLAY. If that fails, display_ stays null,
  // open() reports it and the destructor has nothing to release, so tests check open() before
  // using the window.
  AppWindow(int x, int y, unsigned width, unsigned height) : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) return;
    window_ =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), x, y, width, height, 0, 0, 0);
    XMapWindow(display_, window_);
    // Waits until the server has handled the requests, so the window exists before its id is used
    // from another connection.
    XSync(display_, False);
  }
  // Destroying an X window destroys its subwindows too, so a view still embedded here loses its
  // window along with the app's.
  ~AppWindow() {
    if (display_ == nullptr) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  bool open() const { return display_ != nullptr; }
  std::uint64_t id() const { return window_; }

  // The one window embedded in the app window, or 0.
  Window child() const {
    XSync(display_, False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    // Two or more children give 0, just as none does, so a stray extra window makes a wait for the
    // expected state fail.
    if (XQueryTree(display_, window_, &root, &parent, &children, &count) != 0 && count == 1) {
      found = children[0];
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  // The embedded window's place and whether it shows, as "x,y WxH viewable|unmapped".
  std::string childState() const {
    const Window embedded = child();
    if (embedded == 0) return "no single child";
    XWindowAttributes a;
    if (XGetWindowAttributes(display_, embedded, &a) == 0) return "gone";
    // The position is relative to the app window, not the screen. IsViewable also needs every
    // ancestor to be mapped, so the app window has to be mapped for its child to read as viewable.
    return std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(a.width) + "x" +
           std::to_string(a.height) + (a.map_state == IsViewable ? " viewable" : " unmapped");
  }

private:
  Display* display_;
  Window window_ = 0;
};

class WebkitEmbeddingTest : public web_testing::WebkitFixture {
protected:
  // Polls because the view's changes arrive over a different connection and may take several
  // frames. On timeout the failure names the state last seen, which the caller's own expectation
  // could not show.
  bool waitForChild(const AppWindow& app, const std::string& expected) {
    if (pumpUntil([&] { return app.childState() == expected; })) return true;
    ADD_FAILURE() << "embedded window is " << app.childState() << ", expected " << expected;
    return false;
  }
};

TEST_F(WebkitEmbeddingTest, APopupFollowsTheAppWindowAndKeepsItsLayoutWhileHidden) {
  factory_.setNativeParent({0, 100, 50});
  std::unique_ptr<WebView> view = factory_.create();
  view->setViewport({10, 20, 300, 200});
  loadAndWait(*view, kPage, kBase);
  // The viewport already sets the layout before the view has ever been attached, so a page can
  // settle at its final size while hidden.
  EXPECT_EQ(evaluate(*view, kSizeAndState).json, R"([300,200,"hidden"])");

  view->attach();
  EXPECT_TRUE(waitForValue(*view, kSizeAndState, R"([300,200,"visible"])"));
  // The parent's origin plus the viewport's offset: 100 + 10 and 50 + 20. Moving the parent to
  // 200,60 below gives 210,80 with no new setViewport() call.
  EXPECT_TRUE(waitForValue(*view, "[screenX, screenY]", "[110,70]"));

  factory_.setNativeParent({0, 200, 60});
  EXPECT_TRUE(waitForValue(*view, "[screenX, screenY]", "[210,80]"));

  view->detach();
  EXPECT_TRUE(waitForValue(*view, "document.visibilityState", R"("hidden")"));
  // Resized while detached: the page must be laid out anew at 200x100 and still report itself
  // hidden.
  view->setViewport({0, 0, 200, 100});
  EXPECT_TRUE(waitForValue(*view, kSizeAndState, R"([200,100,"hidden"])"));
}

TEST_F(WebkitEmbeddingTest, TheViewMovesIntoTheAppWindowOnceItIsKnown) {
  AppWindow app(50, 60, 640, 480);
  ASSERT_TRUE(app.open());
  std::unique_ptr<WebView> view = factory_.create();
  view->setViewport({10, 20, 300, 200});
  loadAndWait(*view, kPage, kBase);
  view->attach();
  EXPECT_TRUE(waitForValue(*view, kSizeAndState, R"([300,200,"visible"])"));
  EXPECT_EQ(app.child(), 0u) << "a popup until the app window is known";

  factory_.setNativeParent({app.id(), 50, 60});
  // Inside the app window the place is the viewport's own 10,20; the window's origin of 50,60 is
  // no longer added.
  EXPECT_TRUE(waitForChild(app, "10,20 300x200 viewable"));
  // A blank page in a newly made view would have no marker.
  EXPECT_EQ(evaluate(*view, "marker").json, "42") << "the page survives the move";

  view->detach();
  // Detaching unmaps the embedded window but leaves its place and size alone.
  EXPECT_TRUE(waitForChild(app, "10,20 300x200 unmapped"));
  EXPECT_TRUE(waitForValue(*view, "document.visibilityState", R"("hidden")"));

  view->setViewport({30, 40, 200, 100});
  view->attach();
  EXPECT_TRUE(waitForChild(app, "30,40 200x100 viewable"));
  EXPECT_TRUE(waitForValue(*view, kSizeAndState, R"([200,100,"visible"])"));
}

TEST_F(WebkitEmbeddingTest, AViewMadeForAKnownAppWindowStartsInsideIt) {
  AppWindow app(0, 0, 400, 300);
  ASSERT_TRUE(app.open());
  // Set before create(), so the view has no popup stage to move from. The view is also attached
  // before it has a page, and the load that follows must still come out at the viewport's size.
  factory_.setNativeParent({app.id(), 0, 0});
  std::unique_ptr<WebView> view = factory_.create();
  view->setViewport({0, 48, 400, 202});
  view->attach();
  EXPECT_TRUE(waitForChild(app, "0,48 400x202 viewable"));
  loadAndWait(*view, kPage, kBase);
  EXPECT_TRUE(waitForValue(*view, kSizeAndState, R"([400,202,"visible"])"));
}

TEST_F(WebkitEmbeddingTest, AnAppWindowThatGoesAwayLeavesTheViewWorking) {
  // Declared outside the block so that it outlives the app window, whose destruction takes the
  // embedded window with it.
  std::unique_ptr<WebView> view = factory_.create();
  {
    AppWindow app(0, 0, 400, 300);
    ASSERT_TRUE(app.open());
    factory_.setNativeParent({app.id(), 0, 0});
    view->setViewport({0, 0, 200, 100});
    view->attach();
    ASSERT_TRUE(waitForChild(app, "0,0 200x100 viewable"));
    loadAndWait(*view, kPage, kBase);
  }
  // Gives the view time to learn that its window has gone while the factory still holds the old
  // id.
  for (int i = 0; i < 50; ++i) frame();
  // With id 0 there is no app window to sit in. The same page must answer again and show at
  // 200x100 without another attach() or load.
  factory_.setNativeParent({0, 0, 0});
  EXPECT_EQ(evaluate(*view, "marker").json, "42");
  EXPECT_TRUE(waitForValue(*view, kSizeAndState, R"([200,100,"visible"])"));
}

}  // namespace
}  // namespace platform
