#include "platform/web/gtk_host.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdlib>

namespace platform::web {

namespace {

bool openGtk() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return false;
  // The app formats and parses numbers itself; GTK must not switch the process's locale.
  gtk_disable_setlocale();
  gdk_set_allowed_backends("x11");
  return gtk_init_check(nullptr, nullptr) != FALSE;
}

}  // namespace

bool startGtk() {
  // GTK starts once per process and cannot be stopped, so its state is the process's too.
  static const bool started = openGtk();
  return started;
}

IgnoreXErrors::IgnoreXErrors() : display_(gdk_display_get_default()) {
  if (GDK_IS_X11_DISPLAY(display_)) gdk_x11_display_error_trap_push(display_);
}

IgnoreXErrors::~IgnoreXErrors() {
  if (GDK_IS_X11_DISPLAY(display_)) gdk_x11_display_error_trap_pop_ignored(display_);
}

void pumpGlib() {
  constexpr int kMaxDispatches = 64;
  IgnoreXErrors ignore;
  GMainContext* context = g_main_context_default();
  for (int i = 0; i < kMaxDispatches && g_main_context_iteration(context, FALSE); ++i) {
  }
}

}  // namespace platform::web
