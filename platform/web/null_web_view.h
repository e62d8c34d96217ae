#pragma once
// The web view of headless runs: it shows nothing and runs no script, but records what it is
// asked to do (the page, the script calls in the order they ran, the viewport, whether it is
// attached) so app tests can check it, and lets a test play the page's side: a finished load
// or a navigation the page starts. Everything it reports reaches the owner synchronously,
// inside the test's simulate call, on the main thread.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/web_view.h"

namespace platform {

class NullWebView final : public WebView {
public:
  using ScriptResponder = std::function<ScriptResult(const std::string& script)>;
  struct Registry;

  NullWebView();
  explicit NullWebView(std::weak_ptr<Registry> registry);
  ~NullWebView() override;

  // The last HTML text given to loadHtml and its base address; the page's address (the base
  // address, or where an allowed navigation went).
  const std::string& html() const { return html_; }
  const std::string& baseUrl() const { return baseUrl_; }
  const std::string& address() const { return address_; }
  int loadCount() const { return loadCount_; }
  int stopCount() const { return stopCount_; }
  // Whether a load is in progress (asked for and neither completed nor stopped).
  bool loading() const { return loading_; }
  // The script calls that ran in the page, in order (calls still waiting are not here).
  const std::vector<std::string>& scripts() const { return scripts_; }
  // The addresses the owner was asked about, in order.
  const std::vector<std::string>& navigations() const { return navigations_; }

  // The page in progress finished loading: waiting calls run, then the owner hears of it.
  // Returns false (and does nothing) when no load is in progress.
  bool simulateLoadComplete();
  // The page starts a navigation to url. Returns whether the owner allowed it; an allowed
  // navigation starts loading a new page, which simulateLoadComplete then finishes.
  bool simulateNavigation(const std::string& url);
  // How script calls answer; without a responder every call fails with a message saying
  // that there is no script engine.
  void setScriptResponder(ScriptResponder responder) { responder_ = std::move(responder); }

private:
  void beginLoad(const std::string& html, const std::string& baseUrl) override;
  void evaluate(const std::string& script, ScriptDone done) override;
  void haltLoad() override;
  void showViewport(const WebViewport& viewport, bool attached) override;

  std::weak_ptr<Registry> registry_;
  std::string html_;
  std::string baseUrl_;
  std::string address_;
  int loadCount_ = 0;
  int stopCount_ = 0;
  bool loading_ = false;
  std::vector<std::string> scripts_;
  std::vector<std::string> navigations_;
  ScriptResponder responder_;
};

class NullWebViewFactory final : public WebViewFactory {
public:
  NullWebViewFactory();
  ~NullWebViewFactory() override;

  std::unique_ptr<WebView> create() override;
  bool hasRealBackend() override { return false; }
  void setNativeParent(const NativeParent& parent) override { parent_ = parent; }
  void pump() override { ++pumpCount_; }
  std::string backendError() const override { return backendError_; }
  // Plays a factory whose engine failed to load: backendError() says `why` from now on.
  void failBackend(std::string why) { backendError_ = std::move(why); }

  // The views made here that are still alive, oldest first; the newest, or nullptr.
  std::vector<NullWebView*> views() const;
  NullWebView* latest() const;
  int createdCount() const { return createdCount_; }
  const NativeParent& nativeParent() const { return parent_; }
  int pumpCount() const { return pumpCount_; }

private:
  std::shared_ptr<NullWebView::Registry> registry_;
  int createdCount_ = 0;
  int pumpCount_ = 0;
  NativeParent parent_;
  std::string backendError_;
};

}  // namespace platform
