/*
 * Puts off opening the engine's module until create() or hasRealBackend() first needs it, then
 * forwards calls to the factory that module supplies. Both go through backend(), which makes one
 * attempt and keeps its outcome, success or failure, for this factory's lifetime.
 * setNativeParent() and pump() never trigger that attempt; the parent is stored so that a backend
 * opened later still receives it. Without a backend, create() falls back to null views.
 */
#include "platform/web/web_module.h"

#include <dlfcn.h>

#include <cstdlib>
#include <iostream>
#include <system_error>
#include <utility>

#include "platform/web/null_web_view.h"
#include "platform/web/web_environment.h"
#include "platform/web/webkit_module.h"

namespace platform {

namespace {

#ifndef VELOMBAR_INSTALLED_MODULE_FROM_BIN
#define VELOMBAR_INSTALLED_MODULE_FROM_BIN "../lib/velombar"
#endif

constexpr const char* kModuleName = "velombar-webkit.so";

bool displayNamed() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

}  // namespace

std::vector<std::filesystem::path> WebModuleFactory::defaultModulePaths() {
  std::vector<std::filesystem::path> paths;
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // Both candidates are built from the executable's own path, so without it the list stays empty
  // and backend() finds no module to open.
  if (error) return paths;
  // Installed: the library folder of the prefix; in a build tree: BUILD/lib/velombar beside
  // the folders of the programs (src/, tests/, bench/).
  paths.push_back(exe.parent_path() / VELOMBAR_INSTALLED_MODULE_FROM_BIN / kModuleName);
  paths.push_back(exe.parent_path().parent_path() / "lib" / "velombar" / kModuleName);
  return paths;
}

WebModuleFactory::WebModuleFactory(MainQueue& queue, std::vector<std::filesystem::path> modulePaths)
    : WebModuleFactory(queue, std::move(modulePaths), std::cerr) {}

WebModuleFactory::WebModuleFactory(MainQueue& queue, std::vector<std::filesystem::path> modulePaths,
                                   std::ostream& log)
    : queue_(queue), modulePaths_(std::move(modulePaths)), log_(log) {
  prepareWebEnvironment();
}

WebModuleFactory::~WebModuleFactory() = default;

WebViewFactory* WebModuleFactory::backend() {
  // A failed first attempt leaves backend_ null, so later calls return nullptr without searching
  // or logging again.
  if (tried_) return backend_.get();
  tried_ = true;
  // Without an X server the module could show nothing: it is not even opened.
  if (!displayNamed()) return nullptr;
  // From here on a failure is reported; the return above leaves error_ empty, so a run without a
  // display does not count as an error.
  std::string reasons;
  for (const std::filesystem::path& path : modulePaths_) {
    std::error_code error;
    // The error_code overload keeps a failing lookup from throwing; such a path counts as missing
    // and adds nothing to reasons.
    if (!std::filesystem::exists(path, error)) continue;
    // Never closed: GTK cannot be unloaded, and views may outlive this factory.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      // dlerror() clears its message when read, so it is called once and the result kept.
      const char* why = dlerror();
      reasons += (reasons.empty() ? "" : "; ") + std::string(why != nullptr ? why : path.c_str());
      continue;
    }
    using Entry = WebViewFactory* (*)(MainQueue*);
    auto entry = reinterpret_cast<Entry>(dlsym(module, kWebkitFactorySymbol));
    if (entry == nullptr) {
      reasons += (reasons.empty() ? "" : "; ") + path.string() + " has no " + kWebkitFactorySymbol;
      continue;
    }
    backend_.reset(entry(&queue_));
    if (!backend_) continue;
    backend_->setNativeParent(parent_);
    return backend_.get();
  }
  error_ = "the web map's module cannot be loaded (" +
           (reasons.empty() ? std::string("no ") + kModuleName + " found" : reasons) + ")";
  log_ << "velombar: " << error_ << '\n';
  return nullptr;
}

std::unique_ptr<WebView> WebModuleFactory::create() {
  if (WebViewFactory* real = backend()) return real->create();
  return std::make_unique<NullWebView>();
}

bool WebModuleFactory::hasRealBackend() {
  WebViewFactory* real = backend();
  return real != nullptr && real->hasRealBackend();
}

void WebModuleFactory::setNativeParent(const NativeParent& parent) {
  parent_ = parent;
  if (backend_) backend_->setNativeParent(parent);
}

void WebModuleFactory::pump() {
  if (backend_) backend_->pump();
}

}  // namespace platform
