/*
 * Returns a new view factory bound to the queue, or null when given none.
 */
#include "platform/web/webkit_module.h"

#include "platform/web/webkit_web_view.h"

extern "C" __attribute__((visibility("default"))) platform::WebViewFactory* velombar_webkit_factory(
    platform::MainQueue* queue) {
  if (queue == nullptr) return nullptr;
  return new platform::WebkitWebViewFactory(*queue);
}
