/*
 * Decides when the owner is asked about a navigation: a redirect passes, a clicked link or sent
 * form is asked about at once, and otherwise the scheme from schemeOf() picks the answer.
 */
#include "platform/web/navigation_rules.h"

#include <array>
#include <cctype>
#include <string>

namespace platform::web {

namespace {

// The schemes WebKit loads by itself in a page, so their loads reach the response stage.
bool webkitLoads(const std::string& scheme) {
  static constexpr std::array<std::string_view, 4> kLoaded = {"http", "https", "data", "blob"};
  for (std::string_view loaded : kLoaded) {
    if (scheme == loaded) return true;
  }
  return false;
}

}  // namespace

std::string schemeOf(std::string_view url) {
  std::string scheme;
  for (char c : url) {
    // The first colon ends the scheme: "Tel:1" gives "tel", while "/a:b" stops at the slash and
    // gives an empty string.
    if (c == ':') return scheme;
    const auto u = static_cast<unsigned char>(c);
    const bool allowed = std::isalpha(u) ||
                         (!scheme.empty() && (std::isdigit(u) || c == '+' || c == '-' || c == '.'));
    if (!allowed) break;
    scheme.push_back(static_cast<char>(std::tolower(u)));
  }
  return {};
}

NavigationCheck checkNavigation(NavigationKind kind, std::string_view url, bool redirect) {
  if (redirect) return NavigationCheck::Allow;
  switch (kind) {
    case NavigationKind::LinkClicked:
    case NavigationKind::FormSubmitted:
    case NavigationKind::FormResubmitted:
      return NavigationCheck::AskNow;
    case NavigationKind::BackForward:
    case NavigationKind::Reload:
    case NavigationKind::Other:
      break;
  }
  const std::string scheme = schemeOf(url);
  if (scheme == "about") return NavigationCheck::Allow;
  // An address without a scheme also lands on AskNow, since the empty string matches none of the
  // loaded ones.
  return webkitLoads(scheme) ? NavigationCheck::AskAtResponse : NavigationCheck::AskNow;
}

}  // namespace platform::web
