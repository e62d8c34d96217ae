#include "platform/web/webkit_surface.h"

#include <gdk/gdkx.h>
#include <gtk/gtkx.h>

#include <algorithm>

#include "platform/web/gtk_host.h"

namespace platform::web {

WebkitSurface::WebkitSurface(WebKitWebContext* context)
    : webView_(GObjectRef<GtkWidget>::retain(webkit_web_view_new_with_context(context))) {
  gtk_widget_show(webView_.get());
}

WebkitSurface::~WebkitSurface() {
  dropWindow();
  gtk_widget_destroy(webView_.get());
}

void WebkitSurface::onWindowDestroyed(GtkWidget* window, gpointer self) {
  auto* surface = static_cast<WebkitSurface*>(self);
  // The page lives on: take the view out before the window takes it down with it.
  gtk_container_remove(GTK_CONTAINER(window), surface->webView_.get());
  surface->windowLost_ = true;
  surface->destroyHandler_ = 0;  // a destroyed widget has dropped its handlers
}

void WebkitSurface::dropWindow() {
  if (!window_) return;
  IgnoreXErrors ignore;
  if (!windowLost_) {
    g_signal_handler_disconnect(window_.get(), destroyHandler_);
    gtk_container_remove(GTK_CONTAINER(window_.get()), webView_.get());
    gtk_widget_destroy(window_.get());
  }
  window_.reset();
  windowLost_ = false;
  embedded_ = false;
}

void WebkitSurface::host(std::uint64_t x11Window) {
  dropWindow();
  parentWindow_ = x11Window;
  GtkWidget* window = nullptr;
  GdkDisplay* display = gdk_display_get_default();
  if (x11Window != 0 && GDK_IS_X11_DISPLAY(display)) {
    // A plug in a window that does not exist would become a stray top-level window.
    GdkWindow* parent =
        gdk_x11_window_foreign_new_for_display(display, static_cast<Window>(x11Window));
    if (parent != nullptr) {
      g_object_unref(parent);
      window = gtk_plug_new_for_display(display, static_cast<Window>(x11Window));
      embedded_ = true;
    }
  }
  if (window == nullptr) window = gtk_window_new(GTK_WINDOW_POPUP);
  window_ = GObjectRef<GtkWidget>::retain(window);
  destroyHandler_ = g_signal_connect(window, "destroy", G_CALLBACK(onWindowDestroyed), this);
  gtk_container_add(GTK_CONTAINER(window), webView_.get());
}

void WebkitSurface::place(const NativeParent& parent, const WebViewport& viewport, bool shown) {
  IgnoreXErrors ignore;
  if (!window_ || windowLost_ || parent.x11Window != parentWindow_) host(parent.x11Window);
  GtkWidget* window = window_.get();
  GtkWindow* gtkWindow = GTK_WINDOW(window);

  // GTK measures in its own units, device pixels divided by the display's scale.
  const int scale = std::max(1, gtk_widget_get_scale_factor(window));
  const int x = (embedded_ ? viewport.x : parent.screenX + viewport.x) / scale;
  const int y = (embedded_ ? viewport.y : parent.screenY + viewport.y) / scale;
  const int width = std::max(1, viewport.width / scale);
  const int height = std::max(1, viewport.height / scale);

  // The view asks for exactly the viewport's size: GTK sizes a window from its child's request
  // (falling back to 200x200), and would otherwise undo a resize it did not compute itself.
  gtk_widget_set_size_request(webView_.get(), width, height);
  // A plug is sized and placed below by hand: GTK's own sizing of a top-level window waits
  // for answers from a window manager or an embedding host, neither of which a plug has here.
  if (!embedded_) {
    gtk_window_resize(gtkWindow, width, height);
    gtk_window_move(gtkWindow, x, y);
  }
  if (shown) {
    gtk_widget_show(window);
    if (embedded_) {
      // An embedded window is the app window's child; with no embedding host on the other
      // side to map and size it, the plug does both itself.
      GdkWindow* native = gtk_widget_get_window(window);
      gdk_window_move_resize(native, x, y, width, height);
      gdk_window_show(native);
    }
    return;
  }
  gtk_widget_hide(window);
  gtk_widget_realize(window);
  if (embedded_) gdk_window_move_resize(gtk_widget_get_window(window), x, y, width, height);
  // Nothing allocates sizes in a hidden window, so the page would lay out at zero size until
  // shown; give the view the viewport's size now.
  GtkWidget* view = webView_.get();
  GtkRequisition natural;
  gtk_widget_get_preferred_size(view, nullptr, &natural);
  GtkAllocation allocation = {0, 0, width, height};
  gtk_widget_size_allocate(view, &allocation);
}

}  // namespace platform::web
