/*
 * Checks that a request can be readdressed, that it reports why it cannot be sent, and that it
 * survives a trip through JSON. The requests are plain values built in the tests, and none of them
 * is sent.
 */
#include "platform/net/http_request.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using platform::HttpRequest;

TEST(HttpRequest, AnotherAddressKeepsMethodHeadersAndBody) {
  HttpRequest prepared("http://a.example/x", "POST", {{"AccountKey", "k"}, {"accept", "*/*"}});
  prepared.setBody({1, 2});
  HttpRequest moved = prepared.withUrl("http://b.example/y?q=1");
  EXPECT_EQ(moved.url(), "http://b.example/y?q=1");
  EXPECT_EQ(moved.method(), "POST");
  EXPECT_EQ(moved.headers(), prepared.headers());
  EXPECT_EQ(moved.body(), prepared.body());
  // withUrl returns a new request, so the one it was called on must keep its own address.
  EXPECT_EQ(prepared.url(), "http://a.example/x");
}

TEST(HttpRequest, NamesWhatMakesItUnsendable) {
  struct Case {
    HttpRequest request;
    bool sendable;
  };
  // An empty header value may be sent but an empty header name may not, and the scheme is matched
  // without regard to case. The length passed with "a\0b" keeps the NUL inside the value; without
  // it the string would end at "a" and be sendable.
  const Case cases[] = {
      {HttpRequest("http://127.0.0.1:8080/ltaodataservice/BusArrival?BusStopID=01012"), true},
      {HttpRequest("HTTPS://Example.com/"), true},
      {HttpRequest("http://h/", "DELETE", {{"X-Empty", ""}}), true},
      {HttpRequest("http://h/", "GET", {{"AccountKey", "a\r\nHost: evil"}}), false},
      {HttpRequest("http://h/", "GET", {{"AccountKey", "a\nb"}}), false},
      {HttpRequest("http://h/", "GET", {{"AccountKey", std::string("a\0b", 3)}}), false},
      {HttpRequest("http://h/", "GET", {{"Bad:Name", "v"}}), false},
      {HttpRequest("http://h/", "GET", {{"", "v"}}), false},
      {HttpRequest("http://h/", "GET\r\n"), false},
      {HttpRequest("http://h/", ""), false},
      {HttpRequest("market://details?id=x"), false},
      {HttpRequest("javascript:alert(1)"), false},
      {HttpRequest("http://h/\r\nX: y"), false},
      {HttpRequest(""), false},
  };
  for (const auto& c : cases) {
    auto problem = c.request.problem();
    EXPECT_EQ(!problem.has_value(), c.sendable)
        << c.request.method() << " " << c.request.url() << ": " << problem.value_or("");
    if (problem) {
      // Only the row whose header value contains "evil" can trip this check. A header value may be
      // a key, so the problem text has to describe the fault without quoting it.
      EXPECT_EQ(problem->find("evil"), std::string::npos) << "values are not echoed: " << *problem;
    }
  }
}

TEST(HttpRequest, ReadsBackItsSerialisedForm) {
  // The repeated name must come back as two entries in the same order. That is why the JSON form
  // holds headers as a list of name and value pairs, since an object could keep only one.
  HttpRequest request("http://127.0.0.1/feed.xml", "GET",
                      {{"AccountKey", "k"}, {"X-Twice", "1"}, {"X-Twice", "2"}});
  auto back = platform::httpRequestFromJson(toJson(request));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, request);

  // With only an address given, the method falls back to GET and the header list to empty.
  auto defaults = platform::httpRequestFromJson(json{{"url", "http://h/"}});
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->method(), "GET");
  EXPECT_TRUE(defaults->headers().empty());

  for (const char* text :
       {R"([])", R"({"url": 5})", R"({"method": null})", R"({"headers": {"a": "b"}})",
        R"({"headers": [{"name": "a"}]})", R"({"headers": [{"name": "a", "value": 1}]})"}) {
    EXPECT_FALSE(platform::httpRequestFromJson(json::parse(text))) << text;
  }
}

}  // namespace
