/*
 * Keeps one process-wide pointer to the installed set of services and hands out references through
 * it. The accessors go through current() and then require(), so a lookup stops the process either
 * when no set is installed or when that one service is null. A RuntimeScope changes the pointer.
 */
#include "platform/runtime/runtime.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// The one process-wide pointer of the runtime layer: which services are installed.
Services* gInstalled = nullptr;

[[noreturn]] void missing(const char* what) {
  std::fprintf(stderr, "velombar: no %s installed in the runtime\n", what);
  std::abort();
}

template <typename T>
T& require(T* service, const char* what) {
  if (service == nullptr) missing(what);
  return *service;
}

}  // namespace

Services& Runtime::current() {
  if (gInstalled == nullptr) missing("runtime");
  return *gInstalled;
}

bool Runtime::installed() {
  return gInstalled != nullptr;
}

DeviceClock& Runtime::clock() {
  return require(current().clock, "device clock");
}
MainQueue& Runtime::queue() {
  return require(current().queue, "main queue");
}
display::Juggler& Runtime::juggler() {
  return require(current().juggler, "juggler");
}
display::Stage& Runtime::stage() {
  return require(current().stage, "stage");
}
display::FontRegistry& Runtime::fonts() {
  return require(current().fonts, "font registry");
}
Directories& Runtime::directories() {
  return require(current().directories, "directories");
}
FrameLoop& Runtime::frameLoop() {
  return require(current().frameLoop, "frame loop");
}
HttpClient& Runtime::http() {
  return require(current().http, "HTTP client");
}
WebViewFactory& Runtime::webViews() {
  return require(current().webViews, "web view factory");
}
LinkOpener& Runtime::links() {
  return require(current().links, "link opener");
}
ext::ExtensionHost& Runtime::extension() {
  return require(current().extension, "extension host");
}

// The set is copied, so later changes to the caller's struct are not seen, while changes made
// through current() are. services_ must be initialised before the scopes that are handed its
// fields.
RuntimeScope::RuntimeScope(const Services& services)
    : previous_(gInstalled),
      services_(services),
      queue_(services_.queue),
      fonts_(services_.fonts),
      juggler_(services_.juggler),
      stage_(services_.stage),
      http_(services_.http) {
  gInstalled = &services_;
}

RuntimeScope::~RuntimeScope() {
  // Scopes must end in the reverse order of their making: if an outer one went first, the inner
  // one would later put back a pointer to a destroyed set.
  gInstalled = previous_;
}

}  // namespace platform
