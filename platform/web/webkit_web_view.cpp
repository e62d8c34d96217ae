/*
 * Runs WebKitGTK pages behind the WebView interface and decides which of their loads may go ahead.
 * The factory and its views share one Host: the first create or hasRealBackend starts GTK, and if
 * that fails create hands out null views from then on. WebKit's signals arrive in static handlers
 * that recover the view from their user data. Policy decisions are settled at once where the state
 * allows it; the rest become a question posted to the queue, whose answer uses or ignores the
 * retained decision later. ownLoad_, pageLoad_ and approvedUrl_ link the separate decision, start
 * and finish signals to one load.
 */
#include "platform/web/webkit_web_view.h"

#include <algorithm>
#include <cstring>

#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/device/main_queue.h"
#include "platform/web/gobject_ref.h"
#include "platform/web/gtk_host.h"
#include "platform/web/navigation_rules.h"
#include "platform/web/null_web_view.h"
#include "platform/web/web_environment.h"
#include "platform/web/webkit_surface.h"

namespace platform {

namespace web {
class WebkitWebView;
}

// What the factory and its views share. Views hold it, since an app object may keep its view
// after the factory has gone; the queue is then cleared and nothing more is delivered.
struct WebkitWebViewFactory::Host {
  // Not owned. The factory's destructor sets it to null, which turns every later post into a
  // no-op.
  MainQueue* queue = nullptr;
  NativeParent parent;
  // Set before GTK's start is tried, so a failed start is remembered and not tried again.
  bool checked = false;
  bool started = false;
  // Empty until GTK has started; a WebkitWebView is constructed with it, so create checks
  // hasRealBackend first.
  web::GObjectRef<WebKitWebContext> context;
  // Raw pointers: a view adds itself in its constructor and erases itself in its destructor.
  std::vector<web::WebkitWebView*> views;

  void post(MainQueue::Task task) const {
    if (queue != nullptr) queue->post(std::move(task));
  }
};

namespace web {

namespace {

using Host = WebkitWebViewFactory::Host;

// NavigationKind::Other also covers values the switch does not list. decideNavigation relies on it
// to recognise the load that loadHtml asked for.
NavigationKind kindOf(WebKitNavigationType type) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
      return NavigationKind::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
      return NavigationKind::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
      return NavigationKind::FormResubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
      return NavigationKind::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
      return NavigationKind::Reload;
    case WEBKIT_NAVIGATION_TYPE_OTHER:
      break;
  }
  return NavigationKind::Other;
}

// Gives an empty string for a missing request or address, since building a std::string from null
// is undefined.
std::string uriOf(WebKitURIRequest* request) {
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  return uri != nullptr ? uri : "";
}

}  // namespace

class WebkitWebView final : public WebView {
public:
  explicit WebkitWebView(std::shared_ptr<Host> host);
  ~WebkitWebView() override;

  // The app window moved or changed: put the view back over it.
  void replace() { surface_.place(host_->parent, viewport(), attached()); }

private:
  // Posted tasks reach the view through this; it dies with the view, so a task that runs
  // later finds nothing and does nothing.
  struct Anchor {
    WebkitWebView* view;
  };
  // Passed through WebKit as the callback's user data. Its references are weak, so a script still
  // running keeps neither the view nor the Host alive.
  struct PendingScript {
    std::weak_ptr<Anchor> anchor;
    std::weak_ptr<const Host> host;
    ScriptDone done;
  };
  // Which of WebKit's decisions the owner is being asked about. It tells answer what an approval
  // has to remember, and NewWindow carries no decision to settle.
  enum class Question { Navigation, Response, NewWindow };
  // The load loadHtml asked for, from the call to its end. WebKit reports the end of the load
  // it replaces after it has asked about the new one, so until the new one has started, ends
  // are the old load's.
  enum class OwnLoad { None, AwaitingDecision, AwaitingStart, Running };

  void beginLoad(const std::string& html, const std::string& baseUrl) override;
  void evaluate(const std::string& script, ScriptDone done) override;
  void haltLoad() override;
  void showViewport(const WebViewport& viewport, bool attached) override;
  void takeSnapshot(SnapshotDone done) override;

  struct PendingSnapshot {
    std::weak_ptr<Anchor> anchor;
    std::weak_ptr<const Host> host;
    SnapshotDone done;
  };
  static void onSnapshotDone(GObject* source, GAsyncResult* result, gpointer pending);

  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer self);
  static gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                gpointer);
  static void onScriptDone(GObject* source, GAsyncResult* result, gpointer pending);

  gboolean decideNavigation(WebKitNavigationPolicyDecision* decision, bool newWindow);
  gboolean decideResponse(WebKitResponsePolicyDecision* decision);
  void loadChanged(WebKitLoadEvent event);
  void ask(Question question, std::string url, GObjectRef<WebKitPolicyDecision> decision);
  void answer(Question question, const std::string& url, WebKitPolicyDecision* decision);
  void postToView(std::function<void(WebkitWebView&)> task);

  // Declared before surface_, whose construction reads the context from it. Members are destroyed
  // in reverse order, so the widget goes before this view's hold on the Host.
  std::shared_ptr<Host> host_;
  // The sole lasting strong reference; resetting it is what makes posted tasks find nothing.
  std::shared_ptr<Anchor> anchor_;
  WebkitSurface surface_;
  GObjectRef<GCancellable> cancellable_;
  OwnLoad ownLoad_ = OwnLoad::None;
  bool pageLoad_ = false;                   // a navigation of the page's own is loading
  bool loadFailed_ = false;                 // the load in progress failed or was stopped
  bool loadApproved_ = false;               // the owner allowed the page's load in progress
  std::optional<std::string> approvedUrl_;  // allowed, and its load not started yet
};

// The signal handlers receive this as a raw pointer, so the destructor has to disconnect them
// before the object goes. The first placement is hidden, which gives the page a size to lay out at
// before anyone shows it.
WebkitWebView::WebkitWebView(std::shared_ptr<Host> host)
    : host_(std::move(host)),
      anchor_(std::make_shared<Anchor>(Anchor{this})),
      surface_(host_->context.get()),
      cancellable_(GObjectRef<GCancellable>::adopt(g_cancellable_new())) {
  WebKitWebView* view = surface_.view();
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), this);
  g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), this);
  g_signal_connect(view, "context-menu", G_CALLBACK(onContextMenu), this);
  host_->views.push_back(this);
  surface_.place(host_->parent, viewport(), false);
}

// The anchor goes first, so tasks already queued do nothing. The signals are disconnected while
// the widget still exists, because surface_ is destroyed only after this body. Cancelling ends
// running scripts and snapshots; their callbacks may still come later, and they use only their own
// pending data and never this view.
WebkitWebView::~WebkitWebView() {
  std::erase(host_->views, this);
  anchor_.reset();
  g_signal_handlers_disconnect_by_data(surface_.view(), this);
  g_cancellable_cancel(cancellable_.get());
}

// The weak reference is locked when the task runs, not when it is posted, since the view may be
// destroyed in between. Captures must be copyable because the task is a std::function.
void WebkitWebView::postToView(std::function<void(WebkitWebView&)> task) {
  host_->post([anchor = std::weak_ptr<Anchor>(anchor_), task = std::move(task)] {
    if (auto alive = anchor.lock()) task(*alive->view);
  });
}

// The state changes before WebKit is called, so a signal raised by the call already finds the new
// load expected. Clearing pageLoad_ and approvedUrl_ drops what was known of the page's own
// navigation, so an old approval cannot let a later one through. Without a base address WebKit
// takes about:blank.
void WebkitWebView::beginLoad(const std::string& html, const std::string& baseUrl) {
  ownLoad_ = OwnLoad::AwaitingDecision;
  pageLoad_ = false;
  approvedUrl_.reset();
  webkit_web_view_load_html(surface_.view(), html.c_str(),
                            baseUrl.empty() ? nullptr : baseUrl.c_str());
}

// The length is passed explicitly, so the script need not end at a null character. release() hands
// the pending record to the callback, which takes it back and frees it.
void WebkitWebView::evaluate(const std::string& script, ScriptDone done) {
  auto pending = std::make_unique<PendingScript>(PendingScript{anchor_, host_, std::move(done)});
  webkit_web_view_evaluate_javascript(surface_.view(), script.data(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr,
                                      cancellable_.get(), onScriptDone, pending.release());
}

// Runs inside GLib's main context, so it only collects the result and posts it. Taking the record
// into a unique_ptr first frees it on every return path.
void WebkitWebView::onScriptDone(GObject* source, GAsyncResult* asyncResult, gpointer data) {
  std::unique_ptr<PendingScript> pending(static_cast<PendingScript*>(data));
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), asyncResult, &error);
  ScriptResult result;
  if (value != nullptr) {
    result.ok = true;
    // A value for which no JSON comes back still counts as success, with json left as it was.
    if (char* json = jsc_value_to_json(value, 0)) {
      result.json = json;
      g_free(json);
    }
    g_object_unref(value);
  } else {
    // The message is copied into the result before the error that owns it is freed.
    result.error = error != nullptr ? error->message : "the script failed";
    g_clear_error(&error);
  }
  auto host = pending->host.lock();
  // With no callback or no Host left there is nobody to tell. The view itself is checked later, in
  // the posted task, as it can die while the task waits.
  if (!pending->done || !host) return;
  host->post([anchor = pending->anchor, done = std::move(pending->done), result] {
    if (anchor.lock()) done(result);
  });
}

// Follows the same path as evaluate: the pending record passes to WebKit and comes back in
// onSnapshotDone.
void WebkitWebView::takeSnapshot(SnapshotDone done) {
  auto pending =
      std::make_unique<PendingSnapshot>(PendingSnapshot{anchor_, host_, std::move(done)});
  webkit_web_view_get_snapshot(surface_.view(), WEBKIT_SNAPSHOT_REGION_VISIBLE,
                               WEBKIT_SNAPSHOT_OPTIONS_NONE, cancellable_.get(), onSnapshotDone,
                               pending.release());
}

// Turns the cairo surface into straight-alpha RGBA bytes. A failed snapshot, another pixel format
// or an empty bitmap all leave picture without a value, and the callback is still called with
// that.
void WebkitWebView::onSnapshotDone(GObject* source, GAsyncResult* asyncResult, gpointer data) {
  std::unique_ptr<PendingSnapshot> pending(static_cast<PendingSnapshot*>(data));
  cairo_surface_t* surface =
      webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), asyncResult, nullptr);
  std::optional<Bitmap> picture;
  if (surface != nullptr) {
    // Cairo may hold drawing back; flushing makes the pixel memory current before it is read
    // directly.
    cairo_surface_flush(surface);
    if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32 ||
        cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24) {
      const bool alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
      Bitmap bitmap;
      bitmap.width = cairo_image_surface_get_width(surface);
      bitmap.height = cairo_image_surface_get_height(surface);
      // A row can be longer than width * 4 bytes, so rows are stepped by the stride.
      const int stride = cairo_image_surface_get_stride(surface);
      const unsigned char* data = cairo_image_surface_get_data(surface);
      bitmap.rgba.resize(static_cast<std::size_t>(bitmap.width) * bitmap.height * 4);
      for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
          // Native-endian premultiplied 0xAARRGGBB words.
          std::uint32_t word = 0;
          std::memcpy(&word,
                      data + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4,
                      4);
          // In RGB24 the top byte is unused and may hold anything, so those pixels count as
          // opaque.
          const unsigned a = alpha ? (word >> 24) & 0xFF : 0xFF;
          // Undoes the premultiplication, rounding to nearest: with a = 128 and c = 64, (64 * 255
          // + 64) / 128 gives 128. A fully transparent pixel becomes 0, which avoids dividing by
          // zero, and the cap keeps a channel larger than its alpha within a byte.
          auto channel = [&](int shift) {
            const unsigned c = (word >> shift) & 0xFF;
            return static_cast<std::uint8_t>(a == 0 ? 0 : std::min(255u, (c * 255 + a / 2) / a));
          };
          std::uint8_t* out = &bitmap.rgba[(static_cast<std::size_t>(y) * bitmap.width + x) * 4];
          out[0] = channel(16);
          out[1] = channel(8);
          out[2] = channel(0);
          out[3] = static_cast<std::uint8_t>(a);
        }
      }
      if (!bitmap.empty()) picture = std::move(bitmap);
    }
    cairo_surface_destroy(surface);
  }
  auto host = pending->host.lock();
  if (!pending->done || !host) return;
  // The lambda is mutable so that the picture can be moved out to the callback instead of copied.
  host->post([anchor = pending->anchor, done = std::move(pending->done),
              picture = std::move(picture)]() mutable {
    if (anchor.lock()) done(std::move(picture));
  });
}

// A load that is already running needs nothing more here: its end is reported through onLoadFailed
// and loadChanged.
void WebkitWebView::haltLoad() {
  webkit_web_view_stop_loading(surface_.view());
  // Stopped before it started, a load reports nothing at all; end it here.
  if (ownLoad_ == OwnLoad::AwaitingDecision || ownLoad_ == OwnLoad::AwaitingStart) {
    ownLoad_ = OwnLoad::None;
    // Taken now, so the report carries the number of the load being stopped even if another begins
    // before the task runs.
    const std::uint64_t generation = loadGeneration();
    postToView([generation](WebkitWebView& view) { view.pageLoadEnded(generation, false); });
  }
}

void WebkitWebView::showViewport(const WebViewport& viewport, bool attached) {
  surface_.place(host_->parent, viewport, attached);
}

gboolean WebkitWebView::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer self) {
  auto* view = static_cast<WebkitWebView*>(self);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      return view->decideNavigation(WEBKIT_NAVIGATION_POLICY_DECISION(decision), false);
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      return view->decideNavigation(WEBKIT_NAVIGATION_POLICY_DECISION(decision), true);
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      return view->decideResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision));
  }
  // A decision type not handled above is left to WebKit's default handler.
  return FALSE;
}

// The order of the checks matters: new windows first, then the load loadHtml asked for, then an
// address already approved, and only then the navigation rules. Returning TRUE tells WebKit that
// the decision is taken, or will be later by whoever holds a reference to it.
gboolean WebkitWebView::decideNavigation(WebKitNavigationPolicyDecision* navigation,
                                         bool newWindow) {
  auto* decision = WEBKIT_POLICY_DECISION(navigation);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  std::string url = uriOf(webkit_navigation_action_get_request(action));
  const NavigationKind kind = kindOf(webkit_navigation_action_get_navigation_type(action));
  const bool redirect = webkit_navigation_action_is_redirect(action) != FALSE;

  if (newWindow) {
    // The view opens no windows; if the owner allows it, the address opens in this view.
    webkit_policy_decision_ignore(decision);
    ask(Question::NewWindow, std::move(url), {});
    return TRUE;
  }
  // Only a plain navigation of kind Other can be loadHtml's. A link clicked on the old page in the
  // meantime falls through to the checks below and leaves ownLoad_ waiting.
  if (ownLoad_ == OwnLoad::AwaitingDecision && kind == NavigationKind::Other && !redirect) {
    ownLoad_ = OwnLoad::AwaitingStart;
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // An approval holds for one exact address. If A was approved and the page now goes to B, the
  // approval is dropped and B is judged on its own.
  if (approvedUrl_ && *approvedUrl_ != url) approvedUrl_.reset();
  if (approvedUrl_) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  if (checkNavigation(kind, url, redirect) == NavigationCheck::AskNow) {
    // Retaining the decision keeps it open until the answer runs; the load waits meanwhile.
    ask(Question::Navigation, std::move(url), GObjectRef<WebKitPolicyDecision>::retain(decision));
    return TRUE;
  }
  webkit_policy_decision_use(decision);
  return TRUE;
}

// Asks at the response only for the main document of a page's own load that the owner has not
// approved yet. Own loads, approved loads and the parts of a page pass without a question.
gboolean WebkitWebView::decideResponse(WebKitResponsePolicyDecision* response) {
  auto* decision = WEBKIT_POLICY_DECISION(response);
  // Nothing the view loads is saved to disk.
  if (webkit_response_policy_decision_is_mime_type_supported(response) == FALSE) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  const bool ours = ownLoad_ == OwnLoad::Running || loadApproved_ || !pageLoad_;
  if (ours || webkit_response_policy_decision_is_main_frame_main_resource(response) == FALSE) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  ask(Question::Response, uriOf(webkit_response_policy_decision_get_request(response)),
      GObjectRef<WebKitPolicyDecision>::retain(decision));
  return TRUE;
}

// Defers the question to the queue, so the owner's handler never runs inside WebKit's signal. The
// lambda holds the decision's reference until the task is gone.
void WebkitWebView::ask(Question question, std::string url,
                        GObjectRef<WebKitPolicyDecision> decision) {
  postToView([question, url = std::move(url), decision = std::move(decision)](WebkitWebView& view) {
    view.answer(question, url, decision.get());
  });
}

void WebkitWebView::answer(Question question, const std::string& url,
                           WebKitPolicyDecision* decision) {
  // The owner's handler runs here, and its answer applies to the decision kept since the signal.
  const bool allowed = askNavigation(url);
  switch (question) {
    case Question::Navigation:
      // Remembered until the load starts, when loadChanged turns it into loadApproved_;
      // decideResponse then does not ask a second time.
      if (allowed) approvedUrl_ = url;
      break;
    case Question::Response:
      if (allowed) loadApproved_ = true;
      break;
    case Question::NewWindow:
      if (allowed) {
        // Set before the load is requested, so that decideNavigation lets this address through
        // without asking again.
        approvedUrl_ = url;
        webkit_web_view_load_uri(surface_.view(), url.c_str());
      }
      // The decision was already ignored in decideNavigation and is null here, so it must not
      // reach the code below.
      return;
  }
  if (allowed) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
}

void WebkitWebView::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  static_cast<WebkitWebView*>(self)->loadChanged(event);
}

// Reports the page's own loads from start to end, but of loadHtml's load only the end. Starts and
// ends that still belong to a replaced load are dropped.
void WebkitWebView::loadChanged(WebKitLoadEvent event) {
  const std::uint64_t generation = loadGeneration();
  if (event == WEBKIT_LOAD_STARTED) {
    // loadHtml's load has not been decided yet, so this start is that of another load.
    if (ownLoad_ == OwnLoad::AwaitingDecision) return;
    loadFailed_ = false;
    if (ownLoad_ == OwnLoad::AwaitingStart) {
      ownLoad_ = OwnLoad::Running;
      return;
    }
    ownLoad_ = OwnLoad::None;
    pageLoad_ = true;
    // Moves the approval from the address to the load now running, and clears the address so that
    // it serves one load only.
    loadApproved_ = approvedUrl_.has_value();
    approvedUrl_.reset();
    postToView([generation](WebkitWebView& view) { view.pageLoadStarted(generation); });
    return;
  }
  if (event != WEBKIT_LOAD_FINISHED) return;
  if (ownLoad_ == OwnLoad::AwaitingDecision || ownLoad_ == OwnLoad::AwaitingStart) return;
  // No load is being tracked, for instance because haltLoad has already reported the end.
  if (ownLoad_ != OwnLoad::Running && !pageLoad_) return;
  ownLoad_ = OwnLoad::None;
  pageLoad_ = false;
  loadApproved_ = false;
  const bool complete = !loadFailed_;
  postToView(
      [generation, complete](WebkitWebView& view) { view.pageLoadEnded(generation, complete); });
}

// Only marks the failure. The end is reported by the finished event that follows, which then
// carries complete = false.
gboolean WebkitWebView::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*,
                                     gpointer self) {
  auto* view = static_cast<WebkitWebView*>(self);
  if (view->ownLoad_ == OwnLoad::Running || view->pageLoad_) view->loadFailed_ = true;
  // No error page: the page that was there stays.
  return TRUE;
}

gboolean WebkitWebView::onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                      WebKitHitTestResult*, gpointer) {
  // The page is part of the app, not a browser: no menu to reload it or open links elsewhere.
  return TRUE;
}

}  // namespace web

// The environment is prepared here although GTK starts later, in hasRealBackend.
WebkitWebViewFactory::WebkitWebViewFactory(MainQueue& queue) : host_(std::make_shared<Host>()) {
  host_->queue = &queue;
  prepareWebEnvironment();
}

// Views may still hold the Host, so the queue is cut off rather than the Host destroyed.
WebkitWebViewFactory::~WebkitWebViewFactory() {
  host_->queue = nullptr;
}

bool WebkitWebViewFactory::hasRealBackend() {
  if (!host_->checked) {
    host_->checked = true;
    host_->started = web::startGtk();
    // Nothing the map page stores (cookies, caches) outlives the run or lands on disk.
    if (host_->started) {
      host_->context = web::GObjectRef<WebKitWebContext>::adopt(webkit_web_context_new_ephemeral());
    }
  }
  return host_->started;
}

std::unique_ptr<WebView> WebkitWebViewFactory::create() {
  if (!hasRealBackend()) return std::make_unique<NullWebView>();
  return std::make_unique<web::WebkitWebView>(host_);
}

void WebkitWebViewFactory::setNativeParent(const NativeParent& parent) {
  // An unchanged parent returns early and saves placing every view again. Otherwise the new one is
  // stored first, because replace reads it from the Host.
  if (parent == host_->parent) return;
  host_->parent = parent;
  for (web::WebkitWebView* view : host_->views) view->replace();
}

// Does not start GTK itself: false until hasRealBackend or create has started it.
bool WebkitWebViewFactory::wantsFrames() const {
  return host_->started;
}

void WebkitWebViewFactory::pump() {
  if (host_->started) web::pumpGlib();
}

}  // namespace platform
