#pragma once
// The runtime the app runs inside: the services a phone runtime would hand to the app,
// gathered in one place. The process (or a test) builds the services, installs them with a
// RuntimeScope, and the app reaches them through Runtime::current(). Nothing here is owned;
// the installer keeps the objects alive for as long as the scope lasts.
//
// It names services of every tier of platform/, so it stands at the top with host/, and no
// file of a lower tier includes it: the few services such a file looks up when it runs (the
// main queue, the fonts, the frame clock, the stage, the HTTP client) the scope also installs
// one by one in platform::Installed (platform/device/installed.h).

#include "platform/device/installed.h"

namespace platform {

class DeviceClock;
class MainQueue;
class Directories;
class FrameLoop;
class HttpClient;
class WebViewFactory;
class LinkOpener;
namespace display {
class Juggler;
class Stage;
class FontRegistry;
}  // namespace display
namespace ext {
class ExtensionHost;
class Notifier;
}  // namespace ext

struct Services {
  DeviceClock* clock = nullptr;             // the device clock
  MainQueue* queue = nullptr;               // completions onto the main thread
  display::Juggler* juggler = nullptr;      // the frame clock: tweens and delayed calls
  display::Stage* stage = nullptr;          // the display's stage
  display::FontRegistry* fonts = nullptr;   // bitmap fonts by name, for text fields
  Directories* directories = nullptr;       // install and private storage directories
  FrameLoop* frameLoop = nullptr;           // native frame rate, activation, keys
  HttpClient* http = nullptr;               // outgoing HTTP
  WebViewFactory* webViews = nullptr;       // embeddable web views
  LinkOpener* links = nullptr;              // opening a link with the system
  ext::ExtensionHost* extension = nullptr;  // the native side of the app's extension
  ext::Notifier* notifier = nullptr;        // desktop notifications; none: they are recorded
};

class Runtime {
public:
  // The installed services; aborts with a message when none are installed.
  static Services& current();
  static bool installed();

  // Convenience accessors; each aborts with a message naming the missing service.
  static DeviceClock& clock();
  static MainQueue& queue();
  static display::Juggler& juggler();
  static display::Stage& stage();
  static display::FontRegistry& fonts();
  static Directories& directories();
  static FrameLoop& frameLoop();
  static HttpClient& http();
  static WebViewFactory& webViews();
  static LinkOpener& links();
  static ext::ExtensionHost& extension();
};

// Installs a set of services for its lifetime and restores the previous set afterwards.
class RuntimeScope {
public:
  explicit RuntimeScope(const Services& services);
  ~RuntimeScope();
  RuntimeScope(const RuntimeScope&) = delete;
  RuntimeScope& operator=(const RuntimeScope&) = delete;

private:
  Services* previous_;
  Services services_;
  // What the tiers below look up: services_'s own fields, so a service set into the installed
  // set later is the one they find.
  Installed<MainQueue>::Scope queue_;
  Installed<display::FontRegistry>::Scope fonts_;
  Installed<display::Juggler>::Scope juggler_;
  Installed<display::Stage>::Scope stage_;
  Installed<HttpClient>::Scope http_;
};

}  // namespace platform
