#pragma once
// The one symbol the WebKit module exports (web_module.h opens it by this name). Everything
// else in the module is hidden, so its copies of the platform's small web pieces never
// interpose on the executable's.

namespace platform {
class MainQueue;
class WebViewFactory;
}  // namespace platform

// A new factory of real views posting to queue; the caller owns it (deletes it through the
// WebViewFactory's virtual destructor, which runs the module's code).
extern "C" platform::WebViewFactory* velombar_webkit_factory(platform::MainQueue* queue);

inline constexpr const char* kWebkitFactorySymbol = "velombar_webkit_factory";
