#pragma once
// The embeddable web view: an HTML page shown above the display in a rectangle of its own.
// The owner loads a page from an HTML text, runs script calls in it, hears when the page has
// loaded and is asked about every navigation the page starts, which it may refuse.
//
// Script calls made before the page has finished loading wait, in order, and run once it has;
// calls made afterwards run at once. All of that logic lives here, so every backend behaves
// alike; a backend only supplies the few hooks at the bottom of WebView.
//
// Everything happens on the main thread: the owner's handlers and the script results are
// called from the main thread (the WebKit backend through the MainQueue, the null backend
// from the test's own calls), never from inside a toolkit's signal emission.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/codec/bitmap.h"

namespace platform {

// A rectangle in device pixels, relative to the top left corner of the app window's client
// area.
struct WebViewport {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const WebViewport&) const = default;
};

// Where the app window is, as the frame loop knows it: its X11 window id (0 while unknown,
// e.g. with an offscreen video driver) and the screen position of its client area in device
// pixels. A backend drawing in a window of its own uses it to keep that window over the app's.
struct NativeParent {
  std::uint64_t x11Window = 0;
  int screenX = 0;
  int screenY = 0;
  bool operator==(const NativeParent&) const = default;
};

// The outcome of one script call: its value as JSON text (empty when the value has no JSON
// form, like undefined or a function) or a readable error.
struct ScriptResult {
  bool ok = false;
  std::string json;
  std::string error;
};

class WebView {
public:
  using LoadCompleteHandler = std::function<void()>;
  // Called with the address of a navigation the page starts (a tapped link, a script changing
  // the location, a request for a new window); returns whether the view may follow it.
  using NavigationHandler = std::function<bool(const std::string& url)>;
  using ScriptDone = std::function<void(const ScriptResult& result)>;
  using SnapshotDone = std::function<void(std::optional<Bitmap> picture)>;

  virtual ~WebView();
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  // Replaces the page with the given HTML text; relative addresses in it resolve against
  // baseUrl, which is also the page's origin. Calls made from now on wait for this page.
  void loadHtml(const std::string& html, const std::string& baseUrl);

  // Runs script in the page (now, or once the page has loaded); done, if given, receives the
  // outcome. Results of a view that has been destroyed are dropped.
  void runScript(const std::string& script, ScriptDone done = {});

  // A picture of what the view shows in its viewport, in device pixels, for tests and
  // screenshots; nullopt when there is none (no engine, nothing drawn). done is called later,
  // on the main thread, or at once when the backend has no pictures.
  void snapshot(SnapshotDone done);

  // Stops whatever is loading. A load that is stopped (or fails) ends without the
  // load-complete notice; the calls that waited for it then run in whatever page stays.
  void stopLoading();

  // Whether the page has finished loading, so that calls run at once.
  bool loaded() const { return loaded_; }
  std::size_t queuedScripts() const { return queued_.size(); }

  // Each handler replaces the previous one; an empty handler ends the subscription. Without
  // a navigation handler every navigation is followed.
  void setLoadCompleteHandler(LoadCompleteHandler handler);
  void setNavigationHandler(NavigationHandler handler);

  void setViewport(const WebViewport& viewport);
  const WebViewport& viewport() const { return viewport_; }

  // Shows the view above the display, inside its viewport / hides it again. The page stays
  // loaded (and keeps its layout at the viewport's size) while the view is detached.
  void attach();
  void detach();
  bool attached() const { return attached_; }

protected:
  WebView() = default;

  // Backend hooks. evaluate is only called once the page has loaded.
  virtual void beginLoad(const std::string& html, const std::string& baseUrl) = 0;
  virtual void evaluate(const std::string& script, ScriptDone done) = 0;
  virtual void haltLoad() = 0;
  virtual void showViewport(const WebViewport& viewport, bool attached) = 0;
  // Without an override a view has no pictures.
  virtual void takeSnapshot(SnapshotDone done);

  // What a backend reports, on the main thread. Each load the owner asks for has a new
  // generation; reports carrying an older one are stale and ignored.
  std::uint64_t loadGeneration() const { return generation_; }
  // A navigation of the page's own started loading: calls wait for its page.
  void pageLoadStarted(std::uint64_t generation);
  // The load ended; complete when a page finished loading (then the owner hears of it).
  void pageLoadEnded(std::uint64_t generation, bool complete);
  // Asks the owner about a navigation the page started.
  bool askNavigation(const std::string& url);

private:
  struct QueuedScript {
    std::string script;
    ScriptDone done;
  };

  std::uint64_t generation_ = 0;
  bool loaded_ = false;
  bool attached_ = false;
  WebViewport viewport_;
  std::deque<QueuedScript> queued_;
  LoadCompleteHandler onLoadComplete_;
  NavigationHandler onNavigation_;
};

class WebViewFactory {
public:
  virtual ~WebViewFactory() = default;

  virtual std::unique_ptr<WebView> create() = 0;
  // Whether views show real pages (false: they only record what they are asked to do).
  virtual bool hasRealBackend() = 0;
  // The frame loop tells where the app window is, whenever that changes.
  virtual void setNativeParent(const NativeParent& parent) = 0;
  // The frame loop calls this once per frame, before draining the MainQueue; never blocks.
  virtual void pump() = 0;
  // Whether pump() has work every frame (a toolkit is running): the frame loop then does not
  // sleep past a frame.
  virtual bool wantsFrames() const { return false; }
  // Why views that should be real cannot be (their engine failed to load); empty when nothing
  // went wrong, including when a run asks for no real views at all.
  virtual std::string backendError() const { return {}; }
};

}  // namespace platform
