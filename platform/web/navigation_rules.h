#pragma once
// When the owner of a WebKit view hears of a navigation. WebKit asks about the navigations of
// every frame alike and cannot say whether one is for the main frame or for an inner frame
// (which the page loads for itself and the owner must not be asked about). Only the response
// of a load says it is the main frame's. So a navigation is put to the owner:
//  - at once, when it is a tapped link or a sent form (the rider's own doing, in any frame),
//    or when it goes to an address WebKit cannot load itself (another app's scheme: asking at
//    the response would be never);
//  - when its response arrives and it turns out to be the main frame's, for everything else
//    WebKit loads (script-driven changes of location, history steps);
//  - never, for redirects of a navigation already allowed and for about: documents, which
//    inner frames use all the time and which carry no address worth handing on.

#include <string_view>

namespace platform::web {

enum class NavigationKind {
  LinkClicked,
  FormSubmitted,
  FormResubmitted,
  BackForward,
  Reload,
  Other
};

enum class NavigationCheck { Allow, AskNow, AskAtResponse };

NavigationCheck checkNavigation(NavigationKind kind, std::string_view url, bool redirect);

// The scheme of an address, lower-cased ("" when it has none).
std::string schemeOf(std::string_view url);

}  // namespace platform::web
