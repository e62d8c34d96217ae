#include "platform/host/desktop_services.h"

#include "platform/ext/dbus_notifier.h"
#include "platform/web/null_web_view.h"
#include "platform/web/web_module.h"

namespace platform {

namespace {

// The window carries the app's icon, which gen-assets draws into the install folder.
FrameLoop::Options withIcon(FrameLoop::Options frames, const std::filesystem::path& installDir) {
  if (frames.iconFile.empty()) frames.iconFile = (installDir / "assets" / "icon.png").string();
  return frames;
}

}  // namespace

DesktopServices::DesktopServices(DeviceClock& clock, Options options)
    : directories_(options.installDir, options.storageDir, options.settingsDir),
      http_(queue_),
      webViews_(options.frames.headless
                    ? std::unique_ptr<WebViewFactory>(std::make_unique<NullWebViewFactory>())
                    : std::make_unique<WebModuleFactory>(queue_)),
      extension_(std::move(options.extension)),
      notifier_(options.frames.headless ? nullptr : ext::DbusNotifier::connect("Velombar")),
      frameLoop_(withIcon(options.frames, options.installDir), queue_, juggler_, stage_),
      scope_(servicesOf(*this, clock)) {
  frameLoop_.setWebViews(webViews_.get());
}

// A storage problem is printed but does not affect the result.
bool DesktopServices::reportStartProblems(std::ostream& err) const {
  if (!directories_.storageError().empty()) {
    err << "velombar: " << directories_.storageError() << '\n';
  }
  if (frameLoop_.ok()) return true;
  err << "velombar: " << frameLoop_.error() << '\n';
  return false;
}

Services DesktopServices::servicesOf(DesktopServices& self, DeviceClock& clock) {
  Services services;
  services.clock = &clock;
  services.queue = &self.queue_;
  services.juggler = &self.juggler_;
  services.stage = &self.stage_;
  services.fonts = &self.fonts_;
  services.directories = &self.directories_;
  services.frameLoop = &self.frameLoop_;
  services.links = &self.links_;
  services.http = &self.http_;
  services.webViews = self.webViews_.get();
  services.extension = &self.extension_;
  services.notifier = self.notifier_.get();
  return services;
}

}  // namespace platform
