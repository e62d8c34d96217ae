/*
 * Plays a web page without an engine: the hooks called by WebView record their input, and the
 * simulate calls report page events back through pageLoadStarted() and pageLoadEnded(). loading_
 * ties them together, as only a load in progress can be completed or halted. Factory-made views
 * list themselves in a shared registry until destroyed.
 */
#include "platform/web/null_web_view.h"

#include <utility>

namespace platform {

// The live views of one factory. Views only hold it weakly: a view kept by a long-lived app
// object may well outlive the factory.
struct NullWebView::Registry {
  std::vector<NullWebView*> views;
};

NullWebView::NullWebView() = default;

NullWebView::NullWebView(std::weak_ptr<Registry> registry) : registry_(std::move(registry)) {
  if (auto registry = registry_.lock()) registry->views.push_back(this);
}

NullWebView::~NullWebView() {
  if (auto registry = registry_.lock()) std::erase(registry->views, this);
}

bool NullWebView::simulateLoadComplete() {
  if (!loading_) return false;
  // Cleared before the base class runs waiting scripts and the handler, since either may begin a
  // new load that sets it again.
  loading_ = false;
  pageLoadEnded(loadGeneration(), true);
  return true;
}

bool NullWebView::simulateNavigation(const std::string& url) {
  navigations_.push_back(url);
  if (!askNavigation(url)) return false;
  address_ = url;
  loading_ = true;
  // Closes the script gate: calls made from now on wait until the new page's load ends.
  pageLoadStarted(loadGeneration());
  return true;
}

void NullWebView::beginLoad(const std::string& html, const std::string& baseUrl) {
  html_ = html;
  baseUrl_ = baseUrl;
  address_ = baseUrl;
  ++loadCount_;
  loading_ = true;
}

void NullWebView::evaluate(const std::string& script, ScriptDone done) {
  scripts_.push_back(script);
  ScriptResult result;
  if (responder_) {
    result = responder_(script);
  } else {
    result.error = "the null web view has no script engine";
  }
  if (done) done(result);
}

void NullWebView::haltLoad() {
  ++stopCount_;
  if (!loading_) return;
  loading_ = false;
  // False still lets waiting scripts run but skips the load-complete handler.
  pageLoadEnded(loadGeneration(), false);
}

void NullWebView::showViewport(const WebViewport&, bool) {}

NullWebViewFactory::NullWebViewFactory() : registry_(std::make_shared<NullWebView::Registry>()) {}

NullWebViewFactory::~NullWebViewFactory() = default;

std::unique_ptr<WebView> NullWebViewFactory::create() {
  ++createdCount_;
  return std::make_unique<NullWebView>(registry_);
}

std::vector<NullWebView*> NullWebViewFactory::views() const {
  return registry_->views;
}

NullWebView* NullWebViewFactory::latest() const {
  return registry_->views.empty() ? nullptr : registry_->views.back();
}

}  // namespace platform
