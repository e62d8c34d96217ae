// The blocking client against real servers on 127.0.0.1: what goes out and comes back, the
// connection kept between requests, and the same limits as the asynchronous client.
#include "platform/net/blocking_http_client.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "tests/support/http_server.h"

namespace {

using platform::BlockingHttpClient;
using platform::HttpRequest;
using platform::TransferOutcome;

// What the server saw of each request.
struct Seen {
  // Written by the echo handler as the request arrived, so it shows what really went out rather
  // than what the test asked for.
  std::string method;
  std::string body;
  std::string contentType;
  // The client's end of the connection. Equal ports in two entries mean both requests came over
  // one TCP connection, which is how reuse is detected.
  int remotePort = 0;
};

// Pairs the client with a local server that logs what it receives, so a test can check both ends
// of an exchange.
class BlockingHttpClientTest : public ::testing::Test {
protected:
  BlockingHttpClientTest() {
    auto record = [this](const httplib::Request& req, httplib::Response& res) {
      // Handlers run on the server's threads while the test reads the log from its own, so both
      // take mutex_.
      std::lock_guard lock(mutex_);
      seen_.push_back(
          {req.method, req.body, req.get_header_value("Content-Type"), req.remote_port});
      res.set_header("X-Answer", req.method);
      res.set_content("answer to " + req.method, "text/plain");
    };
    server_.routes().Get("/echo", record);
    server_.routes().Post("/echo", record);
    server_.routes().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 503;
      res.set_content("{\"fault\": \"busy\"}", "application/json");
    });
    // Started only after the routes are in place, so no request can arrive before its handler
    // exists.
    server_.start();
  }

  std::vector<Seen> seen() {
    std::lock_guard lock(mutex_);
    // The copy is made while the lock is held, so the caller can index it without locking.
    return seen_;
  }

  testing_support::LocalHttpServer server_;
  std::mutex mutex_;
  std::vector<Seen> seen_;
};

TEST_F(BlockingHttpClientTest, SendsMethodHeadersAndBodyAndReturnsTheWholeReply) {
  BlockingHttpClient client;
  HttpRequest post(server_.url("/echo"), "POST", {{"Content-Type", "application/json"}});
  const std::string body = R"({"time": 1435363500000, "frozen": true})";
  post.setBody({body.begin(), body.end()});
  const TransferOutcome outcome = client.send(post);
  ASSERT_TRUE(outcome.transportOk) << outcome.error;
  EXPECT_EQ(outcome.head.status, 200);
  EXPECT_EQ(outcome.head.lastHeader("X-Answer"), "POST");
  EXPECT_EQ(outcome.body.text(), "answer to POST");
  const auto requests = seen();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, body);
  EXPECT_EQ(requests[0].contentType, "application/json");
}

// One client sends a POST and then two GETs. Reuse shows in the equal remote ports, and the empty
// body of the second request shows that nothing of the POST was carried over.
TEST_F(BlockingHttpClientTest, ARequestAfterAnotherKeepsTheConnectionButNotTheOptions) {
  BlockingHttpClient client;
  HttpRequest post(server_.url("/echo"), "POST");
  post.setBody({'x', 'y'});
  ASSERT_TRUE(client.send(post).transportOk);
  const TransferOutcome get = client.send(HttpRequest(server_.url("/echo")));
  ASSERT_TRUE(get.transportOk) << get.error;
  EXPECT_EQ(get.body.text(), "answer to GET");
  ASSERT_TRUE(client.send(HttpRequest(server_.url("/echo"))).transportOk);

  const auto requests = seen();
  // Stops the test here on a wrong count, since the lines below index up to requests[2].
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].body, "") << "the POST's body must not go out again";
  EXPECT_EQ(requests[1].remotePort, requests[0].remotePort) << "a new connection per request";
  EXPECT_EQ(requests[2].remotePort, requests[0].remotePort);
}

// transportOk tells whether a reply came back, not whether the status was good: a 503 still counts
// as delivered, with its status and body to read.
TEST_F(BlockingHttpClientTest, AnErrorStatusIsAnAnswerWithItsBody) {
  BlockingHttpClient client;
  const TransferOutcome outcome = client.send(HttpRequest(server_.url("/missing")));
  ASSERT_TRUE(outcome.transportOk) << outcome.error;
  EXPECT_EQ(outcome.head.status, 503);
  EXPECT_EQ(outcome.body.text(), R"({"fault": "busy"})");
}

TEST(BlockingHttpClientFailures, NoAnswerSaysWhyAndHasNoStatus) {
  BlockingHttpClient client;
  const TransferOutcome outcome = client.send(
      HttpRequest("http://127.0.0.1:" + std::to_string(testing_support::unusedLocalPort()) + "/"));
  EXPECT_FALSE(outcome.transportOk);
  // Separates a connection that failed from a request refused before sending, which also has
  // transportOk false.
  EXPECT_FALSE(outcome.invalidRequest);
  // Zero stands for no status line received.
  EXPECT_EQ(outcome.head.status, 0);
  EXPECT_FALSE(outcome.error.empty());
}

TEST(BlockingHttpClientFailures, DoesNotFollowRedirects) {
  // Created first because its address goes into the Location header below. It would log a request
  // if the redirect were followed.
  testing_support::RawHttpServer elsewhere("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  testing_support::RawHttpServer raw("HTTP/1.1 301 Moved Permanently\r\nLocation: " +
                                     elsewhere.url("/") + "\r\nContent-Length: 5\r\n\r\nmoved");
  BlockingHttpClient client;
  const TransferOutcome outcome =
      client.send(HttpRequest(raw.url("/"), "GET", {{"AccountKey", "k3y"}}));
  ASSERT_TRUE(outcome.transportOk) << outcome.error;
  EXPECT_EQ(outcome.head.status, 301);
  EXPECT_EQ(outcome.body.text(), "moved");
  EXPECT_TRUE(elsewhere.requests().empty()) << "the key must not travel to another host";
}

// The line break inside the header value would otherwise start a second header, X-Smuggled, on the
// wire. The client reports invalidRequest and the server sees no request at all.
TEST(BlockingHttpClientFailures, ARequestThatCannotBeSentSafelyIsNotSent) {
  testing_support::RawHttpServer raw("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  BlockingHttpClient client;
  const TransferOutcome outcome =
      client.send(HttpRequest(raw.url("/"), "GET", {{"X-Note", "a\r\nX-Smuggled: 1"}}));
  EXPECT_FALSE(outcome.transportOk);
  EXPECT_TRUE(outcome.invalidRequest);
  EXPECT_TRUE(raw.requests().empty());
}

TEST(BlockingHttpClientFailures, AReplyLargerThanTheLimitFails) {
  testing_support::LocalHttpServer server;
  server.routes().Get("/big", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(5000, 'x'), "text/plain");
  });
  server.start();
  platform::HttpSettings settings;
  // The reply has 5000 bytes, five times this limit, so the transfer has to fail partway.
  settings.maxBodyBytes = 1000;
  BlockingHttpClient client(settings);
  const TransferOutcome outcome = client.send(HttpRequest(server.url("/big")));
  EXPECT_FALSE(outcome.transportOk);
  EXPECT_NE(outcome.error.find("larger"), std::string::npos) << outcome.error;
  // Whatever was kept of the body stays within the limit even though the transfer failed.
  EXPECT_LE(outcome.body.bytes.size(), 1000u);
}

}  // namespace
