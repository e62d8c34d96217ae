#include "platform/web/web_view.h"

#include <utility>

namespace platform {

WebView::~WebView() = default;

void WebView::loadHtml(const std::string& html, const std::string& baseUrl) {
  ++generation_;
  loaded_ = false;
  beginLoad(html, baseUrl);
}

void WebView::runScript(const std::string& script, ScriptDone done) {
  if (loaded_ && queued_.empty()) {
    evaluate(script, std::move(done));
    return;
  }
  queued_.push_back({script, std::move(done)});
}

void WebView::snapshot(SnapshotDone done) {
  takeSnapshot(std::move(done));
}

// The backends take `done` by value to keep it; this one only calls it.
void WebView::takeSnapshot(SnapshotDone done) {  // NOLINT(performance-unnecessary-value-param)
  if (done) done(std::nullopt);
}

void WebView::stopLoading() {
  haltLoad();
}

void WebView::setLoadCompleteHandler(LoadCompleteHandler handler) {
  onLoadComplete_ = std::move(handler);
}

void WebView::setNavigationHandler(NavigationHandler handler) {
  onNavigation_ = std::move(handler);
}

void WebView::setViewport(const WebViewport& viewport) {
  viewport_ = viewport;
  showViewport(viewport_, attached_);
}

void WebView::attach() {
  if (attached_) return;
  attached_ = true;
  showViewport(viewport_, attached_);
}

void WebView::detach() {
  if (!attached_) return;
  attached_ = false;
  showViewport(viewport_, attached_);
}

void WebView::pageLoadStarted(std::uint64_t generation) {
  if (generation != generation_) return;
  loaded_ = false;
}

void WebView::pageLoadEnded(std::uint64_t generation, bool complete) {
  if (generation != generation_) return;
  loaded_ = true;
  // A result callback may load another page; the calls still waiting then wait for that one,
  // ahead of any it queues itself.
  while (!queued_.empty() && loaded_ && generation == generation_) {
    QueuedScript next = std::move(queued_.front());
    queued_.pop_front();
    evaluate(next.script, std::move(next.done));
  }
  if (!complete || !loaded_ || generation != generation_) return;
  // A copy, so the handler may replace or end its own subscription while it runs.
  LoadCompleteHandler handler = onLoadComplete_;
  if (handler) handler();
}

bool WebView::askNavigation(const std::string& url) {
  NavigationHandler handler = onNavigation_;
  return !handler || handler(url);
}

}  // namespace platform
