#pragma once
// The native side of one WebKit view: the WebKitWebView widget inside a window of its own.
// Once the app window's X11 id is known, that window is a GtkPlug embedded in the app window:
// it moves, hides and stacks with the app window, and the viewport is in the app window's
// coordinates as it is. Until then (or when the id names no window) it is a popup over the
// screen, placed at the app window's screen position plus the viewport.

#include <webkit2/webkit2.h>

#include <cstdint>

#include "platform/web/gobject_ref.h"
#include "platform/web/web_view.h"

namespace platform::web {

class WebkitSurface {
public:
  explicit WebkitSurface(WebKitWebContext* context);
  ~WebkitSurface();
  WebkitSurface(const WebkitSurface&) = delete;
  WebkitSurface& operator=(const WebkitSurface&) = delete;

  WebKitWebView* view() const { return WEBKIT_WEB_VIEW(webView_.get()); }

  // Puts the view's window where viewport (device pixels) lies over the app window and shows
  // or hides it. A hidden view keeps its page laid out at the viewport's size.
  void place(const NativeParent& parent, const WebViewport& viewport, bool shown);

private:
  static void onWindowDestroyed(GtkWidget* window, gpointer self);
  void host(std::uint64_t x11Window);
  void dropWindow();

  GObjectRef<GtkWidget> webView_;
  GObjectRef<GtkWidget> window_;
  gulong destroyHandler_ = 0;
  // The app window asked for, and whether the view's window really lives inside it.
  std::uint64_t parentWindow_ = 0;
  bool embedded_ = false;
  // GTK destroyed the window itself (its app window went away); a new one is made on demand.
  bool windowLost_ = false;
};

}  // namespace platform::web
