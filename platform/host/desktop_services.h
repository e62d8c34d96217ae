#pragma once
// Every service a desktop process gives the app, built in the order they depend on each other
// and installed into Runtime for as long as this object lives. The device clock is the
// caller's: the system's for a rider's run, a stepped one for a scripted run.

#include <filesystem>
#include <memory>
#include <ostream>

#include "platform/device/directories.h"
#include "platform/device/gio_link_opener.h"
#include "platform/device/main_queue.h"
#include "platform/display/font_registry.h"
#include "platform/display/juggler.h"
#include "platform/display/stage.h"
#include "platform/ext/desktop_extension.h"
#include "platform/ext/notifier.h"
#include "platform/host/frame_loop.h"
#include "platform/net/http_client.h"
#include "platform/runtime/runtime.h"
#include "platform/web/web_view.h"

namespace platform {

class DesktopServices {
public:
  struct Options {
    std::filesystem::path installDir;
    std::filesystem::path storageDir;
    std::filesystem::path settingsDir;  // empty: the storage directory
    FrameLoop::Options frames;
    ext::DesktopExtensionOptions extension;
  };

  // Taken whole: the options hold the data text, which is moved, never copied.
  DesktopServices(DeviceClock& clock, Options options);
  DesktopServices(const DesktopServices&) = delete;
  DesktopServices& operator=(const DesktopServices&) = delete;

  // Writes what went wrong while starting (storage, window) to `err`, each line prefixed
  // "velombar: "; false when the frame loop cannot draw (a headless run goes on without).
  bool reportStartProblems(std::ostream& err) const;

  MainQueue& queue() { return queue_; }
  display::Juggler& juggler() { return juggler_; }
  display::Stage& stage() { return stage_; }
  Directories& directories() { return directories_; }
  FrameLoop& frameLoop() { return frameLoop_; }
  HttpClient& http() { return http_; }
  ext::DesktopExtension& extension() { return extension_; }

private:
  static Services servicesOf(DesktopServices& self, DeviceClock& clock);

  MainQueue queue_;
  display::Juggler juggler_;
  display::Stage stage_;
  display::FontRegistry fonts_;
  Directories directories_;
  GioLinkOpener links_;
  HttpClient http_;
  // A window's run shows real web views over the window (the frame loop runs their toolkit
  // each frame); a headless run, or one without an X server, gets views that only record.
  std::unique_ptr<WebViewFactory> webViews_;
  ext::DesktopExtension extension_;
  // A window's run notifies through the desktop's service; a headless one, or one without a
  // session bus, has none (the app keeps what it would have shown).
  std::unique_ptr<ext::Notifier> notifier_;
  FrameLoop frameLoop_;
  // Last, so it is the first to go: nothing reaches a service that is already gone.
  RuntimeScope scope_;
};

}  // namespace platform
