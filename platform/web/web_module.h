#pragma once
// The real web views on demand. WebKitGTK and GTK live in a module of their own
// (velombar-webkit.so, see webkit_module.cpp) that this factory opens with dlopen the first
// time a view, or whether there is a real backend, is asked for, and only when DISPLAY names
// an X server to show them on. A run that never opens a web map, and every headless run,
// loads neither library: they are most of the process's start time and memory.
//
// A module that cannot be opened is reported once, on the log stream; the factory then hands
// out null views and says why through backendError(), so the map shows its error state.
// An opened module stays loaded for the rest of the process: GTK cannot be unloaded, and its
// views may outlive the factory.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/web_view.h"

namespace platform {

class MainQueue;

class WebModuleFactory final : public WebViewFactory {
public:
  // Where the module is looked for, in order: beside the executable's install
  // (<exe>/../lib/velombar/) and where this build wrote it.
  static std::vector<std::filesystem::path> defaultModulePaths();

  // Prepares the process environment for GTK (web_environment.h), so construct it before other
  // threads start. The queue must outlive the factory.
  explicit WebModuleFactory(MainQueue& queue,
                            std::vector<std::filesystem::path> modulePaths = defaultModulePaths());
  // Reports go to log (std::cerr unless told otherwise); it must outlive the factory.
  WebModuleFactory(MainQueue& queue, std::vector<std::filesystem::path> modulePaths,
                   std::ostream& log);
  ~WebModuleFactory() override;
  WebModuleFactory(const WebModuleFactory&) = delete;
  WebModuleFactory& operator=(const WebModuleFactory&) = delete;

  std::unique_ptr<WebView> create() override;
  bool hasRealBackend() override;
  void setNativeParent(const NativeParent& parent) override;
  void pump() override;
  std::string backendError() const override { return error_; }
  bool wantsFrames() const override { return backend_ && backend_->wantsFrames(); }

  // Whether the module has been opened (for tests of what a run loads).
  bool moduleLoaded() const { return backend_ != nullptr; }

private:
  WebViewFactory* backend();

  MainQueue& queue_;
  std::vector<std::filesystem::path> modulePaths_;
  std::ostream& log_;
  bool tried_ = false;
  std::unique_ptr<WebViewFactory> backend_;
  NativeParent parent_;
  std::string error_;
};

}  // namespace platform
