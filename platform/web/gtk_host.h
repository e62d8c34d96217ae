#pragma once
// GTK's side of the process, for the WebKit backend: started at most once, lazily, and only
// on an X11 display; its main context is run a little every frame instead of by a main loop
// of its own.

#include <gdk/gdk.h>

namespace platform::web {

// Starts GTK on the X11 display named by DISPLAY, the first time; later calls return the same
// answer. False when there is no display to open.
bool startGtk();

// Ignores X errors from the requests made while it lives. The app window the views are
// embedded in can go away at any time (its owner destroys it on another X connection); errors
// about the embedded windows are then expected, and GDK's own handler would end the process.
class IgnoreXErrors {
public:
  IgnoreXErrors();
  ~IgnoreXErrors();
  IgnoreXErrors(const IgnoreXErrors&) = delete;
  IgnoreXErrors& operator=(const IgnoreXErrors&) = delete;

private:
  GdkDisplay* display_;
};

// Dispatches what is ready in GLib's default main context, without waiting, and a bounded
// number of times so a busy source cannot hold the frame.
void pumpGlib();

}  // namespace platform::web
