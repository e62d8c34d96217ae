#pragma once
// The real web views, on WebKitGTK (X11 only). GTK starts lazily, the first time the factory
// is asked for a view or whether it has a real backend, and only when an X11 display can be
// opened; without one the factory hands out null views (see null_web_view.h) and says so.
//
// Threading: everything runs on the main thread. pump() runs GLib's main context; the
// backend's handlers there only post to the MainQueue, so the owner's handlers and script
// results run when the frame loop drains it, never inside GTK's signal emission.

#include <memory>

#include "platform/web/web_view.h"

namespace platform {

class MainQueue;

class WebkitWebViewFactory final : public WebViewFactory {
public:
  // Prepares the process environment for GTK (see web_environment.h), so construct it before other
  // threads start. The queue must outlive the factory; views may outlive both, inert.
  explicit WebkitWebViewFactory(MainQueue& queue);
  ~WebkitWebViewFactory() override;
  WebkitWebViewFactory(const WebkitWebViewFactory&) = delete;
  WebkitWebViewFactory& operator=(const WebkitWebViewFactory&) = delete;

  std::unique_ptr<WebView> create() override;
  bool hasRealBackend() override;
  void setNativeParent(const NativeParent& parent) override;
  void pump() override;
  bool wantsFrames() const override;

  struct Host;

private:
  std::shared_ptr<Host> host_;
};

}  // namespace platform
