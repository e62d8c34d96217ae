/*
 * Drives the HTTP client against servers on the local machine and checks what a request reports:
 * normally a response head, then either a completed reply or a failure. Reports wait in a
 * MainQueue and run only while the test drains it, so a test sends, pumps the queue until its
 * Record is finished and then compares. Routes run outside the test's thread, so Gates put the two
 * sides in a fixed order. Where the exact bytes of a reply matter, a raw server sends a fixed text
 * instead of a routed one.
 */
#include "platform/net/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/codec/bitmap.h"
#include "platform/device/main_queue.h"
#include "platform/runtime/runtime.h"
#include "tests/support/child_process.h"
#include "tests/support/descriptors.h"
#include "tests/support/http_server.h"
#include "tests/support/main_queue_pump.h"
#include "tests/support/paths.h"

namespace {

using platform::HttpFailure;
using platform::HttpHandlers;
using platform::HttpReply;
using platform::HttpRequest;
using platform::HttpResponseHead;
using testing_support::Gate;
using testing_support::pumpUntil;

// Everything one request reported, in order.
struct Record {
  // Holds "response", "complete" and "failure" in the order the callbacks ran; it stays empty as
  // long as nothing was reported.
  std::vector<std::string> events;
  std::optional<HttpResponseHead> head;
  std::optional<HttpReply> reply;
  std::optional<HttpFailure> failure;

  // A head alone does not finish a request. A cancelled request never finishes, so tests that
  // cancel have to wait on something else.
  bool finished() const { return reply.has_value() || failure.has_value(); }

  // The callbacks keep a pointer to this record, so it must stay in place until the request has
  // finished, was cancelled or lost its client. A second call gives another set that writes to the
  // same record, which lets a test replace one callback and keep the others.
  HttpHandlers handlers() {
    return {[this](const HttpResponseHead& h) {
              events.push_back("response");
              head = h;
            },
            [this](HttpReply r) {
              events.push_back("complete");
              reply = std::move(r);
            },
            [this](HttpFailure f) {
              events.push_back("failure");
              failure = std::move(f);
            }};
  }
};

using Events = std::vector<std::string>;

// Gives each test its own queue, server and client. A test adds its routes first, then starts the
// server, then sends.
class HttpClientTest : public ::testing::Test {
protected:
  // Sends and runs the queue until the request has finished.
  Record fetch(const HttpRequest& request) {
    Record record;
    client_.send(request, record.handlers());
    // GoogleTest's ASSERT macros cannot be used in a function that returns a value, so a wait that
    // runs out only marks the test as failed, and the record comes back with neither reply nor
    // failure set.
    EXPECT_TRUE(pumpUntil(queue_, [&] { return record.finished(); })) << request.url();
    return record;
  }

  // Members are destroyed in reverse order: the client first, then the server, and last the queue
  // the client was built on. The locals of a test body are gone before any of them, so a route
  // that may still be running at that point must not refer to such locals.
  platform::MainQueue queue_;
  testing_support::LocalHttpServer server_;
  platform::HttpClient client_{queue_};
};

// The route holds the body back until the head callback has run. A client that kept the head until
// the body was complete would leave the gate shut, the provider would give up, and no reply would
// arrive.
TEST_F(HttpClientTest, ReportsTheHeadersBeforeTheBody) {
  Gate headersSeen;
  server_.routes().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
    res.set_header("X-Service", "arrivals");
    res.set_chunked_content_provider("application/json", [&](size_t, httplib::DataSink& sink) {
      // The body waits until the client has reported the head.
      if (!headersSeen.wait()) return false;
      // The length is counted by hand: {"ok":true} is 11 bytes.
      sink.write("{\"ok\":true}", 11);
      // Marks the end of the chunked body; without it the provider would be called again for more.
      sink.done();
      return true;
    });
  });
  server_.start();

  Record record;
  client_.send(HttpRequest(server_.url("/slow")),
               {[&](const HttpResponseHead& head) {
                  record.events.push_back("response");
                  record.head = head;
                  // This runs on the test's thread while the queue is pumped, and lets the
                  // server's thread go on to the body.
                  headersSeen.open();
                },
                record.handlers().onComplete, record.handlers().onFailure});
  ASSERT_TRUE(pumpUntil(queue_, [&] { return record.finished(); }));

  EXPECT_EQ(record.events, (Events{"response", "complete"}));
  EXPECT_EQ(record.head->status, 200);
  // The route set the name as X-Service, so this also shows that the lookup ignores case.
  EXPECT_EQ(record.head->lastHeader("x-service"), "arrivals");
  EXPECT_EQ(record.reply->head.status, 200);
  EXPECT_EQ(record.reply->head.headers, record.head->headers);
  EXPECT_EQ(record.reply->body.text(), "{\"ok\":true}");
  // A finished request no longer counts as in flight.
  EXPECT_EQ(client_.inFlight(), 0u);
}

TEST_F(HttpClientTest, CallbacksRunOnlyWhenTheQueueIsDrained) {
  server_.routes().Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("x", "text/plain");
  });
  server_.start();
  Record record;
  client_.send(HttpRequest(server_.url("/")), record.handlers());
  // This waits until something is queued but runs none of it, so the events must still be empty
  // afterwards.
  ASSERT_TRUE(queue_.waitFor(std::chrono::seconds(20)));
  EXPECT_TRUE(record.events.empty()) << "nothing may run on the worker thread";
  ASSERT_TRUE(pumpUntil(queue_, [&] { return record.finished(); }));
  EXPECT_EQ(record.events, (Events{"response", "complete"}));
}

TEST_F(HttpClientTest, CarriesABinaryBodyThatDecodesAsAnImage) {
  platform::Bitmap picture;
  picture.width = 3;
  picture.height = 2;
  // Six pixels of four bytes make 24. The last one is white at alpha 128: a decoder that
  // multiplied colour by alpha would give about 128 where 255 is expected.
  picture.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0,   0,   255, 255,
                  0,   0, 0, 0,   9, 9,   9, 255, 255, 255, 255, 128};
  auto png = platform::encodePng(picture);
  server_.routes().Get("/map.png", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(png.begin(), png.end()), "image/png");
  });
  server_.start();

  Record record = fetch(HttpRequest(server_.url("/map.png")));
  ASSERT_TRUE(record.reply);
  // The bytes are compared before they are decoded, so a fault in the transfer is told apart from
  // one in the codec.
  EXPECT_EQ(record.reply->body.bytes, png);
  auto decoded = platform::decodeImage(record.reply->body.span());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 3);
  EXPECT_EQ(decoded->rgba, picture.rgba);
}

TEST_F(HttpClientTest, KeepsTwoRequestsInFlightAtOnce) {
  // Atomic because the two requests are handled on different threads of the server at the same
  // time.
  std::atomic<int> arrived{0};
  Gate both;
  server_.routes().Get("/pair", [&](const httplib::Request& req, httplib::Response& res) {
    // The first request makes the count 1 and waits below; the second makes it 2 and frees both.
    if (++arrived == 2) both.open();
    // Each reply waits for the other request: a client that sent them one after the other
    // would get the 503.
    if (!both.wait()) {
      res.status = 503;
      return;
    }
    res.set_content("reply " + req.get_param_value("n"), "text/plain");
  });
  server_.start();

  Record first, second;
  client_.send(HttpRequest(server_.url("/pair?n=1")), first.handlers());
  client_.send(HttpRequest(server_.url("/pair?n=2")), second.handlers());
  EXPECT_EQ(client_.inFlight(), 2u);
  ASSERT_TRUE(pumpUntil(queue_, [&] { return first.finished() && second.finished(); }));
  // The streamed text is evaluated only when the assertion fails. The request has finished by
  // then, so a missing reply means that failure is set and can be read.
  ASSERT_TRUE(first.reply) << first.failure->message;
  ASSERT_TRUE(second.reply) << second.failure->message;
  EXPECT_EQ(first.reply->body.text(), "reply 1");
  EXPECT_EQ(second.reply->body.text(), "reply 2");
}

TEST_F(HttpClientTest, ARefusedConnectionReachesTheFailureCallback) {
  Record record =
      fetch(HttpRequest("http://127.0.0.1:" + std::to_string(testing_support::unusedLocalPort())));
  // No connection means no head, so the failure is the only report.
  EXPECT_EQ(record.events, Events{"failure"});
  ASSERT_TRUE(record.failure);
  EXPECT_EQ(record.failure->kind, HttpFailure::Kind::kTransport);
  // Status 0 stands for no response at all, which separates this from a failure that came with a
  // status.
  EXPECT_EQ(record.failure->head.status, 0);
  EXPECT_TRUE(record.failure->body.empty());
  EXPECT_FALSE(record.failure->message.empty());
}

// An error status still has a head and a body: the head is reported first, then the failure
// callback takes the place of the completion and carries the body along.
TEST_F(HttpClientTest, AnErrorStatusFailsWithItsBody) {
  server_.routes().Get("/ltaodataservice/BusArrival",
                       [](const httplib::Request&, httplib::Response& res) {
                         res.status = 404;
                         res.set_content("{\"odata.error\":\"no such stop\"}", "application/json");
                       });
  server_.start();
  // The query is not part of the route's path, so the route above matches this address.
  Record record = fetch(HttpRequest(server_.url("/ltaodataservice/BusArrival?BusStopID=99999")));
  EXPECT_EQ(record.events, (Events{"response", "failure"}));
  EXPECT_EQ(record.head->status, 404);
  ASSERT_TRUE(record.failure);
  EXPECT_EQ(record.failure->kind, HttpFailure::Kind::kStatus);
  EXPECT_EQ(record.failure->head.status, 404);
  EXPECT_EQ(record.failure->body.text(), "{\"odata.error\":\"no such stop\"}");
  EXPECT_NE(record.failure->message.find("404"), std::string::npos) << record.failure->message;
}

TEST_F(HttpClientTest, ACancelledRequestReportsNothing) {
  // The gates fix the order: arrived proves the request is at the server before it is cancelled,
  // release keeps the reply back until after that, and written tells that the late body was handed
  // to the connection.
  Gate arrived, release, written;
  server_.routes().Get("/hold", [&](const httplib::Request&, httplib::Response& res) {
    arrived.open();
    release.wait();
    // A provider runs while the reply is being sent, after the handler has returned. With
    // set_content, written could only be opened before anything was sent.
    res.set_content_provider(4, "text/plain", [&](size_t, size_t, httplib::DataSink& sink) {
      sink.write("late", 4);
      written.open();
      return true;
    });
  });
  server_.routes().Get("/after", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("after", "text/plain");
  });
  server_.start();

  Record cancelled;
  auto id = client_.send(HttpRequest(server_.url("/hold")), cancelled.handlers());
  ASSERT_TRUE(arrived.wait());
  client_.cancel(id);
  // Cancelling takes the request off the count at once, although the server is still holding it.
  EXPECT_EQ(client_.inFlight(), 0u);
  client_.cancel(id);  // twice is harmless
  release.open();
  ASSERT_TRUE(written.wait());

  // The reply of the cancelled request was on its way before this one was sent.
  Record after = fetch(HttpRequest(server_.url("/after")));
  ASSERT_TRUE(after.reply);
  // Runs whatever may still be queued, so a late report of the cancelled request would show in its
  // events.
  queue_.drain();
  EXPECT_TRUE(cancelled.events.empty());
}

TEST_F(HttpClientTest, CancellingFromTheResponseCallbackStopsTheCompletion) {
  // Shared with the server's thread, which may still be writing the body after the test's
  // body has ended (the client only closes its side).
  auto headersSeen = std::make_shared<Gate>();
  server_.routes().Get("/slow", [headersSeen](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [headersSeen](size_t, httplib::DataSink& sink) {
      headersSeen->wait();
      sink.write("body", 4);
      sink.done();
      return true;
    });
  });
  server_.routes().Get("/after", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("after", "text/plain");
  });
  server_.start();

  Record record;
  platform::HttpRequestId id = 0;
  // The callback needs the id that this call returns. That works because callbacks run only when
  // the queue is pumped, after the assignment; if one ran inside send(), it would cancel id 0.
  id = client_.send(HttpRequest(server_.url("/slow")),
                    {[&](const HttpResponseHead&) {
                       record.events.push_back("response");
                       client_.cancel(id);
                       // Opened only after the cancel, so the body cannot have arrived before it
                       // and a completion can only be missing because of the cancel.
                       headersSeen->open();
                     },
                     record.handlers().onComplete, record.handlers().onFailure});
  // Waits for the first event rather than for finished(), which stays false for this record.
  ASSERT_TRUE(pumpUntil(queue_, [&] { return !record.events.empty(); }));
  EXPECT_EQ(client_.inFlight(), 0u);
  // A whole further exchange pumps the queue for a while, giving a wrongly kept completion the
  // chance to be recorded.
  fetch(HttpRequest(server_.url("/after")));
  EXPECT_EQ(record.events, Events{"response"});
}

TEST_F(HttpClientTest, AReusedPreparedRequestSendsItsMethodAndHeadersToEachAddress) {
  // Guards the list, which is filled on the server's threads.
  std::mutex mutex;
  std::vector<std::string> seen;
  server_.routes().Get(
      R"(/ltaodataservice/BusArrival)", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        seen.push_back(req.method + " " + req.get_param_value("BusStopID") + " " +
                       req.get_header_value("AccountKey") + " " + req.get_header_value("accept"));
        res.set_content("{}", "application/json");
      });
  server_.start();

  // Names under .invalid never resolve, so a request sent to the prepared address instead of the
  // new one would fail.
  const HttpRequest prepared("http://unused.invalid/", "GET",
                             {{"AccountKey", "k3y"}, {"accept", "application/json"}});
  // The stops are text: as a number, 01012 would lose its leading zero.
  for (const char* stop : {"01012", "83139"}) {
    auto request = prepared.withUrl(server_.url("/ltaodataservice/BusArrival?BusStopID=") + stop);
    EXPECT_TRUE(fetch(request).reply);
  }
  // withUrl() returns a request of its own and leaves the prepared one as it was.
  EXPECT_EQ(prepared.url(), "http://unused.invalid/");
  EXPECT_EQ(seen, (std::vector<std::string>{"GET 01012 k3y application/json",
                                            "GET 83139 k3y application/json"}));
}

TEST_F(HttpClientTest, SendsTheBodyOfAPost) {
  server_.routes().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.method + ":" + req.body, "text/plain");
  });
  server_.start();
  HttpRequest request(server_.url("/echo"), "POST", {{"Content-Type", "text/plain"}});
  // The zero in the middle shows that the body is sent by its length and not as a C string.
  request.setBody({'a', 0, 'b'});
  Record record = fetch(request);
  ASSERT_TRUE(record.reply);
  // The length is given because a plain literal would end at the zero: "POST:" is 5 bytes and the
  // body 3, which makes 8.
  EXPECT_EQ(record.reply->body.text(), std::string_view("POST:a\0b", 8));
}

// The names are out of alphabetical order and Date comes twice, so a client that sorted or merged
// headers would not match. The spaces around a value are dropped, while those inside it stay.
TEST(HttpClientWire, ReportsHeadersInTheOrderReceived) {
  testing_support::RawHttpServer raw(
      "HTTP/1.1 200 OK\r\n"
      "Z-First: 1\r\n"
      "Date: Sat, 27 Jun 2015 06:05:30 GMT\r\n"
      "A-Second:   padded value  \r\n"
      "Date: Sat, 27 Jun 2015 06:05:31 GMT\r\n"
      "Content-Length: 2\r\n"
      "\r\n"
      "ok");
  platform::MainQueue queue;
  platform::HttpClient client(queue);
  Record record;
  client.send(HttpRequest(raw.url("/")), record.handlers());
  ASSERT_TRUE(pumpUntil(queue, [&] { return record.finished(); }));
  ASSERT_TRUE(record.reply);
  const platform::HttpHeaders expected = {{"Z-First", "1"},
                                          {"Date", "Sat, 27 Jun 2015 06:05:30 GMT"},
                                          {"A-Second", "padded value"},
                                          {"Date", "Sat, 27 Jun 2015 06:05:31 GMT"},
                                          {"Content-Length", "2"}};
  EXPECT_EQ(record.head->headers, expected);
  EXPECT_EQ(record.reply->head.headers, expected);
  // Of the two dates the later one in the list is returned.
  EXPECT_EQ(record.reply->head.lastHeader("Date"), "Sat, 27 Jun 2015 06:05:31 GMT");
}

// The head promises 100 bytes but only 10 follow. The head is complete and therefore reported, and
// the failure keeps its status 200 and the 10 bytes; the kind, not the status, tells that the
// transfer broke.
TEST(HttpClientWire, AReplyCutOffFailsWithWhatArrived) {
  testing_support::RawHttpServer raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
  platform::MainQueue queue;
  platform::HttpClient client(queue);
  Record record;
  client.send(HttpRequest(raw.url("/")), record.handlers());
  ASSERT_TRUE(pumpUntil(queue, [&] { return record.finished(); }));
  EXPECT_EQ(record.events, (Events{"response", "failure"}));
  ASSERT_TRUE(record.failure);
  EXPECT_EQ(record.failure->kind, HttpFailure::Kind::kTransport);
  EXPECT_EQ(record.failure->head.status, 200);
  EXPECT_EQ(record.failure->body.text(), "0123456789");
}

TEST(HttpClientWire, DoesNotFollowRedirects) {
  // This server is only the target of the redirect: if the client followed it, a request would be
  // recorded here.
  testing_support::RawHttpServer elsewhere("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  testing_support::RawHttpServer raw("HTTP/1.1 302 Found\r\nLocation: " + elsewhere.url("/") +
                                     "\r\nContent-Length: 5\r\n\r\nmoved");
  platform::MainQueue queue;
  platform::HttpClient client(queue);
  Record record;
  client.send(HttpRequest(raw.url("/"), "GET", {{"AccountKey", "k3y"}}), record.handlers());
  ASSERT_TRUE(pumpUntil(queue, [&] { return record.finished(); }));
  ASSERT_TRUE(record.failure);
  // A 302 ends in the failure callback like an error status, with its own body, and the caller
  // decides what to do next.
  EXPECT_EQ(record.failure->kind, HttpFailure::Kind::kStatus);
  EXPECT_EQ(record.failure->head.status, 302);
  EXPECT_EQ(record.failure->body.text(), "moved");
  EXPECT_TRUE(elsewhere.requests().empty()) << "the key must not travel to another host";
}

TEST(HttpClientWire, RefusesRequestsThatCannotBeSentSafely) {
  testing_support::RawHttpServer raw("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  struct Case {
    const char* what;
    HttpRequest request;
  };
  const Case cases[] = {
      {"header injection",
       HttpRequest(raw.url("/"), "GET", {{"AccountKey", "s3cret\r\nX-Evil: 1"}})},
      {"bad header name", HttpRequest(raw.url("/"), "GET", {{"Account Key", "v"}})},
      {"bad method", HttpRequest(raw.url("/"), "GE T")},
      {"file address", HttpRequest("file:///etc/passwd")},
      {"other scheme", HttpRequest("ftp://127.0.0.1/")},
      {"empty address", HttpRequest("")},
      {"space in address", HttpRequest(raw.url("/a b"))},
  };
  // One client takes all the rows, so refusing a request must not keep it from reporting on the
  // next.
  platform::MainQueue queue;
  platform::HttpClient client(queue);
  for (const auto& c : cases) {
    Record record;
    client.send(c.request, record.handlers());
    // A refusal known at once still goes through the queue, so a caller never has its callback run
    // before send() has returned.
    EXPECT_TRUE(record.events.empty()) << c.what << ": reported inside send()";
    ASSERT_TRUE(pumpUntil(queue, [&] { return record.finished(); })) << c.what;
    ASSERT_TRUE(record.failure) << c.what;
    EXPECT_EQ(record.failure->kind, HttpFailure::Kind::kInvalidRequest) << c.what;
    // The refused header value is a key, and the message must not repeat it.
    EXPECT_EQ(record.failure->message.find("s3cret"), std::string::npos) << record.failure->message;
  }
  // The rows that name this server were refused before anything was sent to it.
  EXPECT_TRUE(raw.requests().empty());
}

// The reply has 5000 bytes against a limit of 1000. It counts as a transport failure although the
// server answered normally.
TEST(HttpClientLimits, AReplyLargerThanTheLimitFails) {
  testing_support::LocalHttpServer server;
  server.routes().Get("/big", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(5000, 'x'), "text/plain");
  });
  server.start();
  platform::MainQueue queue;
  platform::HttpSettings settings;
  settings.maxBodyBytes = 1000;
  platform::HttpClient client(queue, settings);
  Record record;
  client.send(HttpRequest(server.url("/big")), record.handlers());
  ASSERT_TRUE(pumpUntil(queue, [&] { return record.finished(); }));
  ASSERT_TRUE(record.failure);
  EXPECT_EQ(record.failure->kind, HttpFailure::Kind::kTransport);
  EXPECT_NE(record.failure->message.find("larger"), std::string::npos) << record.failure->message;
  // The failure may carry the part that was read, but never more than the limit.
  EXPECT_LE(record.failure->body.bytes.size(), 1000u);
}

TEST(HttpClientLimits, AStalledPeerEndsInATransportFailure) {
  // Declared before the server and so destroyed after it, since the route refers to it.
  Gate never;
  testing_support::LocalHttpServer server;
  server.routes().Get("/stall", [&](const httplib::Request&, httplib::Response& res) {
    never.wait();
    res.set_content("too late", "text/plain");
  });
  server.start();
  platform::MainQueue queue;
  platform::HttpSettings settings;
  // Covers the request as a whole and is kept short, so the test ends soon while the route sends
  // nothing.
  settings.totalTimeout = std::chrono::milliseconds(300);
  platform::HttpClient client(queue, settings);
  Record record;
  client.send(HttpRequest(server.url("/stall")), record.handlers());
  bool finished = pumpUntil(queue, [&] { return record.finished(); });
  // Opened before the assertions, because a failed ASSERT leaves the test at once and the route
  // would still be waiting while the server is taken down.
  never.open();
  ASSERT_TRUE(finished);
  ASSERT_TRUE(record.failure);
  EXPECT_EQ(record.failure->kind, HttpFailure::Kind::kTransport);
  EXPECT_NE(record.failure->message.find("timed out"), std::string::npos)
      << record.failure->message;
}

TEST(HttpClientLifetime, ADestroyedClientReportsNothingMore) {
  Gate arrived, release;
  testing_support::LocalHttpServer server;
  server.routes().Get("/hold", [&](const httplib::Request&, httplib::Response& res) {
    arrived.open();
    release.wait();
    res.set_content("late", "text/plain");
  });
  server.start();
  platform::MainQueue queue;
  // Lives outside the block below, so it is still there to be checked when the client is gone.
  Record record;
  {
    platform::HttpClient client(queue);
    client.send(HttpRequest(server.url("/hold")), record.handlers());
    ASSERT_TRUE(arrived.wait());
  }
  // The reply is let go only after the client was destroyed, so it cannot have been reported
  // earlier.
  release.open();
  queue.drain();
  EXPECT_TRUE(record.events.empty());
}

TEST(HttpClientRuntime, IsReachedThroughTheRuntime) {
  testing_support::LocalHttpServer server;
  server.routes().Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("hi", "text/plain");
  });
  server.start();
  platform::MainQueue queue;
  platform::HttpClient client(queue);
  platform::Services services;
  services.queue = &queue;
  services.http = &client;
  // Declared after the queue and the client, so it ends before the services it was given are
  // destroyed.
  platform::RuntimeScope scope(services);
  Record record;
  platform::Runtime::http().send(HttpRequest(server.url("/")), record.handlers());
  ASSERT_TRUE(pumpUntil(platform::Runtime::queue(), [&] { return record.finished(); }));
  ASSERT_TRUE(record.reply);
  EXPECT_EQ(record.reply->body.text(), "hi");
}

// A program the app starts (the link handler) must hold none of the client's descriptors: the
// sockets of a kept-alive connection and whatever the transfer machinery keeps open. The
// server runs in a process of its own, so every new descriptor here is the client's.
TEST(HttpClientDescriptors, EveryDescriptorTheClientOpensIsClosedOnExec) {
  testing_support::SimProcess sim(testing_support::buildDir() / "sim" / "velombar-sim",
                                  {"--frozen-clock"});
  ASSERT_GT(sim.port(), 0);
  // Taken once the server process is running, so what was opened to start it is not counted as the
  // client's.
  const auto before = testing_support::openDescriptors();
  platform::MainQueue queue;
  platform::HttpClient client(queue);
  // The first request finishes before the second is sent, so the second can use the connection
  // kept from the first.
  for (int i = 0; i < 2; ++i) {
    Record record;
    client.send(HttpRequest(sim.baseUrl() + "/__sim/time"), record.handlers());
    ASSERT_TRUE(pumpUntil(queue, [&] { return record.finished(); }));
    ASSERT_TRUE(record.reply.has_value());
  }
  // The connection is kept alive for the next request: still open now.
  EXPECT_GT(testing_support::openDescriptors().size(), before.size());
  // The check before this one matters: had the client left nothing open, an empty list here would
  // prove nothing.
  EXPECT_EQ(testing_support::newInheritable(before), std::vector<std::string>{});
}

}  // namespace
