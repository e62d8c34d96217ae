#include "platform/web/navigation_rules.h"

#include <gtest/gtest.h>

namespace platform::web {
namespace {

TEST(NavigationRulesTest, WhenTheOwnerIsAsked) {
  using K = NavigationKind;
  using C = NavigationCheck;
  struct Case {
    K kind;
    const char* url;
    bool redirect;
    C expected;
  };
  const Case cases[] = {
      // The rider's own doing is asked about at once, whatever the address.
      {K::LinkClicked, "https://www.example.com/", false, C::AskNow},
      {K::LinkClicked, "about:blank", false, C::AskNow},
      {K::FormSubmitted, "http://127.0.0.1:9/form", false, C::AskNow},
      {K::FormResubmitted, "http://127.0.0.1:9/form", false, C::AskNow},
      // Loads WebKit makes itself wait for the response, which tells the main frame apart.
      {K::Other, "https://www.example.com/", false, C::AskAtResponse},
      {K::Other, "HTTP://www.example.com/", false, C::AskAtResponse},
      {K::Other, "data:text/html,x", false, C::AskAtResponse},
      {K::Other, "blob:http://127.0.0.1/1234", false, C::AskAtResponse},
      {K::BackForward, "http://127.0.0.1:9/", false, C::AskAtResponse},
      {K::Reload, "http://127.0.0.1:9/", false, C::AskAtResponse},
      // Addresses WebKit cannot load never reach a response.
      {K::Other, "market://details?id=x", false, C::AskNow},
      {K::Other, "velombar-test:hello", false, C::AskNow},
      {K::Other, "file:///etc/passwd", false, C::AskNow},
      {K::Other, "no-scheme-at-all", false, C::AskNow},
      // Inner frames' blank documents, and redirects of what was allowed, pass.
      {K::Other, "about:blank", false, C::Allow},
      {K::Other, "about:srcdoc", false, C::Allow},
      {K::Other, "market://details?id=x", true, C::Allow},
      {K::LinkClicked, "https://www.example.com/", true, C::Allow},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(checkNavigation(c.kind, c.url, c.redirect), c.expected)
        << c.url << " kind " << static_cast<int>(c.kind) << " redirect " << c.redirect;
  }
}

TEST(NavigationRulesTest, SchemeOf) {
  EXPECT_EQ(schemeOf("HTTPS://x"), "https");
  EXPECT_EQ(schemeOf("view-source+x.1:y"), "view-source+x.1");
  EXPECT_EQ(schemeOf("about:blank"), "about");
  EXPECT_EQ(schemeOf("1http://x"), "");
  EXPECT_EQ(schemeOf("/relative:path"), "");
  EXPECT_EQ(schemeOf("no colon"), "");
  EXPECT_EQ(schemeOf(""), "");
}

}  // namespace
}  // namespace platform::web
