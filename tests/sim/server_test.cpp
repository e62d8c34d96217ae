/*
 * Runs the simulator in-process on a loopback port and talks to it over real HTTP, as a client
 * would. Most tests build a server from the fixture's options (test database, fixed seed, frozen
 * clock), so replies can be compared with exact values. Requests go either to the simulated
 * services (bus arrivals, static maps, geocoding) or to the /__sim endpoints, which change how
 * those services answer. Faults, clock and request log live in the server, so they carry over from
 * one request to the next until they are replaced, used up or cleared by /__sim/reset.
 */
#include "sim/server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/codec/bitmap.h"
#include "tests/sim/fixture.h"

namespace {

using nlohmann::json;
using sim_test::at;

// The same instant as 1435385130000 ms and as 06:05:30 GMT, the two forms in which it turns up in
// the tests below.
constexpr const char* kMorning = "2015-06-27T14:05:30+08:00";

// "2015-06-27T14:05:30+08:00": digits where the pattern has 9.
bool isSingaporeEstimate(const std::string& text) {
  const std::string pattern = "9999-99-99T99:99:99+08:00";
  // Equal lengths make it valid to index both strings with one counter below. An empty estimate,
  // as sent at night, fails here.
  if (text.size() != pattern.size()) return false;
  // The cast matters because std::isdigit is undefined for a negative char.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (pattern[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i]))
                          : text[i] != pattern[i])
      return false;
  // Only the shape has been checked: "2015-99-99T99:99:99+08:00" would pass too. Whether the text
  // is a real moment is left to sim::parseMoment.
  return true;
}

// GoogleTest builds a new fixture object for each test, so no test sees another's db_. The helpers
// take the server as a parameter because a test may run several side by side.
class SimServerTest : public ::testing::Test {
protected:
  // With the clock frozen at kMorning, estimates and the "Date" header do not depend on when or
  // how fast the test runs. Tests that need another seed or an account key vary just that.
  sim::ServerOptions options(std::uint64_t seed = 1) const {
    sim::ServerOptions o;
    o.database = db_.path();
    o.seed = seed;
    o.clock.startMs = at(kMorning);
    o.clock.frozen = true;
    return o;
  }

  // Opens a new connection per call, so whatever persists between two calls is held by the server.
  // The target is sent with its query already percent-encoded by the caller. The result is false
  // if no reply came at all; an HTTP error status still counts as a reply.
  httplib::Result get(testing_support::SimServer& server, const std::string& target,
                      const httplib::Headers& headers = {}) {
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(30, 0);
    return client.Get(target.c_str(), headers);
  }
  httplib::Result post(testing_support::SimServer& server, const std::string& target,
                       const std::string& body) {
    httplib::Client client("127.0.0.1", server.port());
    return client.Post(target.c_str(), body, "application/json");
  }
  // Uses EXPECT because ASSERT can only be used in functions returning void. Without a reply the
  // result is a null json; a body that is not JSON gives a discarded value instead of an
  // exception.
  json arrivals(testing_support::SimServer& server, const std::string& stop) {
    auto res = get(server, "/ltaodataservice/BusArrival?BusStopID=" + stop);
    EXPECT_TRUE(res);
    if (!res) return json();
    EXPECT_EQ(res->status, 200);
    return json::parse(res->body, nullptr, false);
  }
  // Returns a pointer into reply, or null if the number is not listed. The pointer is valid only
  // while reply lives unchanged, and reply must have "Services", since operator[] on a const json
  // does not add a missing key.
  static const json* service(const json& reply, const std::string& number) {
    for (const json& s : reply["Services"])
      if (s["ServiceNo"] == number) return &s;
    return nullptr;
  }

  // Being a member, it is destroyed after the locals of the test body, so the database outlasts
  // the servers that were given its path.
  sim_test::FixtureDatabase db_;
};

// Asked as the app asks (every encoding libcurl knows), replies come as they are, and one
// connection serves request after request without the server closing it.
TEST_F(SimServerTest, RepliesComeUncompressedOverOneKeptConnection) {
  testing_support::SimServer server(options());
  // One client for all the requests; get() would open a new connection each time and could not
  // show the server closing one.
  httplib::Client client("127.0.0.1", server.port());
  client.set_keep_alive(true);
  // Leaves the body as it arrived, so that a compressed one would fail the JSON check below
  // instead of being unpacked unnoticed.
  client.set_decompress(false);
  const httplib::Headers headers{{"Accept-Encoding", "deflate, gzip, br, zstd"}};
  for (int i = 0; i < 12; ++i) {
    auto res = client.Get("/ltaodataservice/BusArrival?BusStopID=90031", headers);
    ASSERT_TRUE(res) << i;
    EXPECT_EQ(res->status, 200);
    EXPECT_FALSE(res->has_header("Content-Encoding")) << res->get_header_value("Content-Encoding");
    // A missing header reads as "", so this passes both without a "Connection" header and with any
    // value other than "close".
    EXPECT_NE(res->get_header_value("Connection"), "close") << "closed at request " << i + 1;
    EXPECT_TRUE(json::parse(res->body, nullptr, false).is_object()) << i;
  }
  auto nowcast = client.Get("/nowcast", headers);
  ASSERT_TRUE(nowcast);
  EXPECT_FALSE(nowcast->has_header("Content-Encoding"));
}

TEST_F(SimServerTest, ArrivalReplyHasTheServiceShapeAndDate) {
  testing_support::SimServer server(options());
  auto res = get(server, "/ltaodataservice/BusArrival?BusStopID=90031");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/json;charset=UTF-8");
  // HTTP dates are in GMT: 14:05:30 at +08:00 less eight hours is 06:05:30.
  EXPECT_EQ(res->get_header_value("Date"), "Sat, 27 Jun 2015 06:05:30 GMT");
  json reply = json::parse(res->body, nullptr, false);
  ASSERT_TRUE(reply.is_object()) << res->body;
  EXPECT_EQ(reply["odata.metadata"],
            server.baseUrl() + "/ltaodataservice/$metadata#BusArrival/@Element");
  EXPECT_EQ(reply["BusStopID"], "90031");
  ASSERT_TRUE(reply["Services"].is_array());
  ASSERT_EQ(reply["Services"].size(), 2u);  // 5 and 88; PK1 ends here

  for (const json& s : reply["Services"]) {
    // Clients get text throughout: positions and visit numbers are strings as well, here and in
    // the two bus objects below.
    for (const char* key : {"ServiceNo", "Status", "Operator", "OriginatingID", "TerminatingID"})
      EXPECT_TRUE(s[key].is_string()) << key;
    EXPECT_EQ(s["Status"], "In Operation");
    for (const char* bus : {"NextBus", "SubsequentBus"}) {
      ASSERT_TRUE(s[bus].is_object()) << bus;
      for (const char* key :
           {"EstimatedArrival", "Latitude", "Longitude", "VisitNumber", "Load", "Feature"})
        EXPECT_TRUE(s[bus][key].is_string()) << bus << "." << key;
    }
    // The bound further down is 21'000 ms before the frozen clock, so the earliest estimate
    // accepted here is 14:05:09.
    std::string next = s["NextBus"]["EstimatedArrival"];
    EXPECT_TRUE(isSingaporeEstimate(next)) << next;
    // The estimate lies ahead of the reply's "Date", in the same clock.
    EXPECT_GE(*sim::parseMoment(next), at(kMorning) - 21'000);
  }
  // 88 is a loop service, so it names one stop as both its origin and its end.
  const json* loop = service(reply, "88");
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ((*loop)["Operator"], "SMRT");
  EXPECT_EQ((*loop)["OriginatingID"], "90051");
  EXPECT_EQ((*loop)["TerminatingID"], "90051");
}

TEST_F(SimServerTest, SameSeedAndClockGiveTheSameReply) {
  // a and b share a seed, c has another; the three run at once, each on its own port.
  testing_support::SimServer a(options(3)), b(options(3)), c(options(4));
  // Takes the reply by value, so the erase changes a copy. Left in, the port in the metadata
  // address would make any two servers differ.
  auto strip = [](json reply) {
    reply.erase("odata.metadata");  // names the port
    return reply;
  };
  json first = strip(arrivals(a, "90031"));
  EXPECT_EQ(first, strip(arrivals(b, "90031")));
  // Asking a again shows that a reply follows from seed and clock and not from how many requests
  // came before.
  EXPECT_EQ(first, strip(arrivals(a, "90031")));
  EXPECT_NE(first, strip(arrivals(c, "90031")));
}

TEST_F(SimServerTest, AServiceEndingAtTheStopIsAbsent) {
  testing_support::SimServer server(options());
  json reply = arrivals(server, "90031");
  EXPECT_EQ(service(reply, "PK1"), nullptr);
  EXPECT_NE(service(reply, "5"), nullptr);
  // PK1 being listed at this stop proves that it is in the database, so its absence at 90031 is
  // not just missing data.
  reply = arrivals(server, "90011");
  EXPECT_NE(service(reply, "PK1"), nullptr);
}

TEST_F(SimServerTest, NightRepliesMarkNotInOperation) {
  testing_support::SimServer server(options());
  // Sets the clock object directly, without going through /__sim/time, and moves it to half past
  // one at night.
  server.clock().set(at("2015-06-28T01:30:00+08:00"));
  json reply = arrivals(server, "90011");
  // Services stay listed outside their hours: all three are there, with empty estimates in place
  // of times.
  ASSERT_EQ(reply["Services"].size(), 3u);
  for (const json& s : reply["Services"]) {
    EXPECT_EQ(s["Status"], "Not In Operation") << s["ServiceNo"];
    EXPECT_EQ(s["NextBus"]["EstimatedArrival"], "");
    EXPECT_EQ(s["SubsequentBus"]["EstimatedArrival"], "");
  }
}

TEST_F(SimServerTest, ServiceNumberUnknownStopAndMissingKey) {
  testing_support::SimServer server(options());
  auto res = get(server, "/ltaodataservice/BusArrival?BusStopID=90031&ServiceNo=88");
  ASSERT_TRUE(res);
  json reply = json::parse(res->body);
  ASSERT_EQ(reply["Services"].size(), 1u);
  EXPECT_EQ(reply["Services"][0]["ServiceNo"], "88");

  // An empty service number asks for every service.
  res = get(server, "/ltaodataservice/BusArrival?BusStopID=90031&ServiceNo=");
  ASSERT_TRUE(res);
  EXPECT_EQ(json::parse(res->body)["Services"].size(), 2u);

  // An unknown stop is no error: arrivals() expects status 200, and the reply repeats the code
  // with an empty list. Leaving out BusStopID altogether, as below, is a 400.
  reply = arrivals(server, "12345");
  EXPECT_EQ(reply["BusStopID"], "12345");
  EXPECT_EQ(reply["Services"], json::array());

  res = get(server, "/ltaodataservice/BusArrival");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400);
}

TEST_F(SimServerTest, AccountKeyIsChecked) {
  sim::ServerOptions o = options();
  o.accountKey = "sekrit";
  testing_support::SimServer server(o);
  const std::string target = "/ltaodataservice/BusArrival?BusStopID=90031";
  struct Case {
    httplib::Headers headers;
    // The first row sends no key header at all, the second a wrong one; both get the same status.
    int status;
  } cases[] = {{{}, 401}, {{{"AccountKey", "wrong"}}, 401}, {{{"AccountKey", "sekrit"}}, 200}};
  for (const Case& c : cases) {
    auto res = get(server, target, c.headers);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    // Refusals carry the simulated time as well, so a client can read the clock from any of these
    // replies.
    EXPECT_TRUE(res->has_header("Date"));
  }
  // The key guards the arrival service only.
  auto res = get(server, "/geocode/search?q=alpha%20plaza");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

TEST_F(SimServerTest, StopControlModes) {
  testing_support::SimServer server(options());
  const std::string target = "/ltaodataservice/BusArrival?BusStopID=90031";
  struct Case {
    const char* name;
    std::string control;
    int status;
    std::string body;  // expected exactly; empty: checked below
  } cases[] = {
      {"fixed", R"({"mode":"fixed","body":"{\"Services\":[]}"})", 200, R"({"Services":[]})"},
      {"fixed with status", R"({"mode":"fixed","body":"gone","status":410})", 410, "gone"},
      {"error", R"({"mode":"error"})", 500, ""},
      {"error with status", R"({"mode":"error","status":503,"body":"busy"})", 503, "busy"},
      {"malformed", R"({"mode":"malformed"})", 200, ""},
      {"normal", R"({"mode":"normal"})", 200, ""},
  };
  // The order of rows matters: each control replaces the one before it on the same stop, and the
  // closing "normal" row shows that nothing of the earlier ones remains.
  for (const Case& c : cases) {
    auto set = post(server, "/__sim/stop/90031", c.control);
    ASSERT_TRUE(set);
    ASSERT_EQ(set->status, 200) << c.name << ": " << set->body;
    auto res = get(server, target);
    ASSERT_TRUE(res) << c.name;
    EXPECT_EQ(res->status, c.status) << c.name;
    // An empty body in the table means no exact text is expected, not that the reply must be
    // empty.
    if (!c.body.empty()) {
      EXPECT_EQ(res->body, c.body) << c.name;
    }
    EXPECT_TRUE(res->has_header("Date")) << c.name;
    json parsed = json::parse(res->body, nullptr, false);
    // Compared as std::string because == on two const char* would compare addresses. A malformed
    // reply still has status 200 and some content; it is the parsing that must fail.
    if (std::string(c.name) == "malformed") {
      EXPECT_TRUE(parsed.is_discarded()) << res->body;
      EXPECT_FALSE(res->body.empty());
    }
    if (std::string(c.name) == "normal") {
      EXPECT_EQ(parsed["Services"].size(), 2u);
    }
  }
  // Other stops are not touched.
  ASSERT_TRUE(post(server, "/__sim/stop/90031", R"({"mode":"error"})"));
  EXPECT_EQ(arrivals(server, "90011")["Services"].size(), 3u);
}

TEST_F(SimServerTest, DelayedReplyIsTheNormalOne) {
  testing_support::SimServer server(options());
  ASSERT_TRUE(post(server, "/__sim/stop/90031", R"({"mode":"delay","delayMs":300})"));
  // steady_clock cannot be set back while waiting. Only the lower bound of 300 ms is checked,
  // since an upper one would depend on how busy the machine is.
  auto start = std::chrono::steady_clock::now();
  json reply = arrivals(server, "90031");
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  EXPECT_EQ(reply["Services"].size(), 2u);
}

TEST_F(SimServerTest, ControlCountWildcardAndNoDate) {
  testing_support::SimServer server(options());
  const std::string target = "/ltaodataservice/BusArrival?BusStopID=90031";
  // With a count of 1 the control serves a single request: the first gets 500, the second is
  // normal again.
  ASSERT_TRUE(post(server, "/__sim/stop/90031", R"({"mode":"error","count":1})"));
  EXPECT_EQ(get(server, target)->status, 500);
  EXPECT_EQ(get(server, target)->status, 200);

  // The wildcard covers stops without a control of their own. 90031 has spent its own and so gets
  // 502, while the "normal" control on 90011 takes precedence and gives 200, here without the
  // "Date" header.
  ASSERT_TRUE(post(server, "/__sim/stop/*", R"({"mode":"error","status":502})"));
  ASSERT_TRUE(post(server, "/__sim/stop/90011", R"({"mode":"normal","noDate":true})"));
  EXPECT_EQ(get(server, target)->status, 502);
  auto own = get(server, "/ltaodataservice/BusArrival?BusStopID=90011");
  EXPECT_EQ(own->status, 200);
  EXPECT_FALSE(own->has_header("Date"));
  EXPECT_EQ(json::parse(own->body)["Services"].size(), 3u);

  // Active controls are listed under "stop:" followed by the code, or by * for the wildcard.
  auto faults = json::parse(get(server, "/__sim/faults")->body);
  EXPECT_TRUE(faults.contains("stop:*"));
  EXPECT_TRUE(faults.contains("stop:90011"));

  ASSERT_EQ(post(server, "/__sim/reset", "")->status, 200);
  EXPECT_EQ(get(server, target)->status, 200);
  EXPECT_EQ(json::parse(get(server, "/__sim/faults")->body), json::object());
}

// Sends request as it is over a fresh connection and returns the whole reply.
std::string rawExchange(int port, const std::string& request) {
  // Plain sockets are used so that the bytes go out exactly as written, with no headers added by
  // an HTTP client. A failure to connect or send gives an empty string.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return "";
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  // MSG_NOSIGNAL turns a connection closed by the server into an error return; otherwise SIGPIPE
  // would end the whole test program. A partial send counts as failure and skips the reading.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(request.size())) {
    char chunk[4096];
    // Reads until the server closes (0) or an error occurs (-1). The request must therefore ask
    // for "Connection: close", or this would wait on a connection that is kept open.
    for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;)
      reply.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return reply;
}

TEST_F(SimServerTest, ResetWithoutAnyBodyClearsTheFaults) {
  testing_support::SimServer server(options());
  ASSERT_EQ(post(server, "/__sim/stop/*", R"({"mode":"error","status":502})")->status, 200);
  // What curl -X POST sends: neither a length nor a body.
  std::string reply = rawExchange(
      server.port(), "POST /__sim/reset HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  // rfind with position 0 can match only at the very start, which makes this a test for the
  // prefix.
  EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
  EXPECT_EQ(json::parse(get(server, "/__sim/faults")->body), json::object());
  EXPECT_EQ(arrivals(server, "90031")["Services"].size(), 2u);
}

TEST_F(SimServerTest, BadControlBodiesAreRefused) {
  testing_support::SimServer server(options());
  // In turn: no body, no JSON, an unknown mode, a status that is not an HTTP one, a negative
  // delay, and JSON that is not an object.
  for (const char* body :
       {"", "nonsense", R"({"mode":"sideways"})", R"({"mode":"error","status":42})",
        R"({"mode":"delay","delayMs":-5})", R"(["error"])"}) {
    auto res = post(server, "/__sim/stop/90031", body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400) << body;
    EXPECT_TRUE(json::parse(res->body, nullptr, false).contains("error")) << body;
  }
  // A refused body must leave no control behind, so the stop still answers normally.
  EXPECT_EQ(arrivals(server, "90031")["Services"].size(), 2u);
}

TEST_F(SimServerTest, TimeControlMovesRepliesAndDate) {
  testing_support::SimServer server(options());
  // The time may be given as bare ISO text, as bare milliseconds, or as an object with "time" or
  // "ms". The expected dates are in GMT, so 19:01:00 at +08:00 becomes 11:01:00; 0 ms is a valid
  // time, the epoch itself.
  struct Case {
    std::string body;
    std::string date;
  } cases[] = {
      {"2015-06-27T19:01:00+08:00", "Sat, 27 Jun 2015 11:01:00 GMT"},
      {"1435385130000", "Sat, 27 Jun 2015 06:05:30 GMT"},
      {R"({"time":"2016-02-29T00:00:00Z","frozen":true})", "Mon, 29 Feb 2016 00:00:00 GMT"},
      {R"({"ms":0})", "Thu, 01 Jan 1970 00:00:00 GMT"},
  };
  for (const Case& c : cases) {
    auto res = post(server, "/__sim/time", c.body);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << c.body;
    EXPECT_EQ(get(server, "/ltaodataservice/BusArrival?BusStopID=90031")->get_header_value("Date"),
              c.date)
        << c.body;
  }
  ASSERT_EQ(post(server, "/__sim/time", "2015-06-27T14:05:30+08:00")->status, 200);
  // The amount is in milliseconds: 90000 is 90 seconds, which takes 14:05:30 to 14:07:00.
  ASSERT_EQ(post(server, "/__sim/advance", "90000")->status, 200);
  auto now = json::parse(get(server, "/__sim/time")->body);
  EXPECT_EQ(now["iso"], "2015-06-27T14:07:00+08:00");
  EXPECT_EQ(now["frozen"], true);
  EXPECT_EQ(post(server, "/__sim/time", "yesterday")->status, 400);
  EXPECT_EQ(post(server, "/__sim/advance", "soon")->status, 400);

  // Reset returns to the start of the command line.
  ASSERT_EQ(post(server, "/__sim/reset", "")->status, 200);
  EXPECT_EQ(json::parse(get(server, "/__sim/time")->body)["iso"], kMorning);
}

TEST_F(SimServerTest, RequestLogCountsServiceRequestsOnly) {
  testing_support::SimServer server(options());
  // Asks the server's own log. These queries are control requests, so counting does not change the
  // counts.
  auto count = [&](const std::string& path) {
    return json::parse(get(server, "/__sim/requests?path=" + path)->body)["count"].get<int>();
  };
  EXPECT_EQ(count("/staticmap"), 0);
  get(server, "/staticmap?center=1.3,103.8&size=64x64&scale=1");
  get(server, "/staticmap?center=1.3,103.8&size=64x64&scale=1");
  arrivals(server, "90031");
  post(server, "/__sim/time", "1435385130000");
  EXPECT_EQ(count("/staticmap"), 2);
  EXPECT_EQ(count("/ltaodataservice/BusArrival"), 1);
  json all = json::parse(get(server, "/__sim/requests")->body);
  // Two maps and one arrival request; the time change and the count queries are left out.
  EXPECT_EQ(all["total"], 3);
  ASSERT_EQ(all["recent"].size(), 3u);
  // "recent" runs from oldest to newest, so the arrival request, sent last, is at index 2. The
  // query is kept without its question mark.
  EXPECT_EQ(all["recent"][2]["query"], "BusStopID=90031");
  EXPECT_EQ(all["recent"][2]["status"], 200);

  post(server, "/__sim/reset", "");
  EXPECT_EQ(count("/staticmap"), 0);
}

TEST_F(SimServerTest, StaticMapsDecodeAtBothScales) {
  testing_support::SimServer server(options());
  // Scale multiplies the requested size: 640 at scale 2 gives 1280 pixels each way.
  struct Case {
    const char* scale;
    int pixels;
  } cases[] = {{"1", 640}, {"2", 1280}};
  for (const Case& c : cases) {
    // The app's request: its prefix, then "LAT,LNG&size=640x640&scale=S".
    auto res =
        get(server, "/staticmap?center=1.304,103.802&size=640x640&scale=" + std::string(c.scale));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/png");
    auto image = platform::decodeImage(
        {reinterpret_cast<const std::uint8_t*>(res->body.data()), res->body.size()});
    ASSERT_TRUE(image) << c.scale;
    EXPECT_EQ(image->width, c.pixels);
    EXPECT_EQ(image->height, c.pixels);
    // The requested position is marked in the middle, in red.
    std::uint32_t middle = image->pixel(c.pixels / 2, c.pixels / 2 - 4 * c.pixels / 640 - 2);
    // Red is the top byte of a pixel. The next byte has to be low as well, because white or a
    // light grey would also have a high red. The spot lies slightly above the centre: y is 320 - 4
    // - 2 = 314 at scale 1 and 640 - 8 - 2 = 630 at scale 2.
    EXPECT_GT((middle >> 24) & 0xFF, 0xC0) << std::hex << middle;
    EXPECT_LT((middle >> 16) & 0xFF, 0x60) << std::hex << middle;
  }
  // A missing centre, one that is not a position, a width of 9000 and a scale of 0 are turned down
  // rather than replaced by some default picture.
  for (const char* bad :
       {"/staticmap?size=640x640", "/staticmap?center=north&size=640x640",
        "/staticmap?center=1.3,103.8&size=9000x640", "/staticmap?center=1.3,103.8&scale=0"}) {
    auto res = get(server, bad);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400) << bad;
  }
}

TEST_F(SimServerTest, StaticMapShowsStopsWhereTheyAre) {
  testing_support::SimServer server(options());
  // Centred between two stops: stop 90021 is 0.002 degrees of latitude south of 90031.
  auto res = get(server, "/staticmap?center=1.3030,103.8015&size=640x640&scale=1");
  ASSERT_TRUE(res);
  auto image = platform::decodeImage(
      {reinterpret_cast<const std::uint8_t*>(res->body.data()), res->body.size()});
  ASSERT_TRUE(image);
  // At zoom 17 a degree is 256 * 2^17 / 360 = 93207 pixels of longitude; latitude is
  // stretched by 1 / cos(lat) at this latitude (Mercator), nearly 1.
  const double perDegree = 256.0 * 131072 / 360;
  // Offsets are taken from the image centre (320, 320). Latitude grows northwards but y grows
  // downwards, hence the minus. The first stop, 0.001 degrees south and 0.0005 west, lands at x =
  // 320 - 46.6 and y = 320 + 93.2, which truncates to pixel (273, 413).
  auto stopPixel = [&](double lat, double lng) {
    double x = 320 + (lng - 103.8015) * perDegree;
    double y = 320 - (lat - 1.3030) * perDegree / std::cos(1.303 * M_PI / 180);
    return image->pixel(static_cast<int>(x), static_cast<int>(y));
  };
  for (auto [lat, lng] : {std::pair{1.3020, 103.8010}, std::pair{1.3040, 103.8020}}) {
    // Blue is the byte at bit 8 and must exceed red by more than 0x40 (64). Grey has equal
    // channels and so fails.
    std::uint32_t p = stopPixel(lat, lng);
    // A blue dot: more blue than red.
    EXPECT_GT((p >> 8) & 0xFF, ((p >> 24) & 0xFF) + 0x40) << std::hex << p;
  }
}

TEST_F(SimServerTest, StaticMapControlFailsTheImage) {
  testing_support::SimServer server(options());
  const std::string target = "/staticmap?center=1.304,103.802&size=640x640&scale=1";
  // Maps take the same control modes as stops, set for the endpoint as a whole. The broken reply
  // is recognised by the decoder refusing it.
  ASSERT_TRUE(post(server, "/__sim/staticmap", R"({"mode":"malformed"})"));
  auto res = get(server, target);
  ASSERT_TRUE(res);
  EXPECT_FALSE(platform::decodeImage(
      {reinterpret_cast<const std::uint8_t*>(res->body.data()), res->body.size()}));
  ASSERT_TRUE(post(server, "/__sim/staticmap", R"({"mode":"error","status":503})"));
  EXPECT_EQ(get(server, target)->status, 503);
  ASSERT_TRUE(post(server, "/__sim/staticmap", R"({"mode":"normal"})"));
  res = get(server, target);
  EXPECT_TRUE(platform::decodeImage(
      {reinterpret_cast<const std::uint8_t*>(res->body.data()), res->body.size()}));
}

TEST_F(SimServerTest, GeocoderFindsAndMisses) {
  testing_support::SimServer server(options());
  // Whole lists are compared, so the order of results counts as well. A postcode without a name
  // still gives an address, words match in any order, and finding nothing, even for an empty
  // query, is a 200 with an empty list.
  struct Case {
    const char* query;
    std::vector<std::string> addresses;
  } cases[] = {
      {"Singapore%20123456", {"ALPHA PLAZA, Singapore 123456"}},
      {"999999", {"Singapore 999999"}},
      {"Singapore%20111111", {}},
      {"alpha%20plaza", {"ALPHA PLAZA, Singapore 123456"}},
      {"alpha", {"ALPHA FOOD CENTRE, Singapore 123457", "ALPHA PLAZA, Singapore 123456"}},
      {"centre%20food", {"ALPHA FOOD CENTRE, Singapore 123457"}},
      {"beta%20primary", {}},  // its postcode has no position
      {"zeta", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    auto res = get(server, std::string("/geocode/search?q=") + c.query);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << c.query;
    json reply = json::parse(res->body);
    std::vector<std::string> addresses;
    for (const json& r : reply["results"]) {
      addresses.push_back(r["address"]);
      EXPECT_TRUE(r["latitude"].is_number());
      EXPECT_TRUE(r["longitude"].is_number());
    }
    EXPECT_EQ(addresses, c.addresses) << c.query;
  }
  json found = json::parse(get(server, "/geocode/search?q=Singapore%20123456")->body);
  EXPECT_DOUBLE_EQ(found["results"][0]["latitude"], 1.3001);
  EXPECT_DOUBLE_EQ(found["results"][0]["longitude"], 103.8001);
  // Leaving out q is an error, unlike the empty q in the table above.
  EXPECT_EQ(get(server, "/geocode/search")->status, 400);
}

TEST_F(SimServerTest, ReverseGeocoderNamesTheRoadOfTheNearestStop) {
  testing_support::SimServer server(options());
  // The point is 0.00005 degrees in latitude and in longitude from the stop at 1.3040, 103.8020, a
  // matter of metres.
  auto res = get(server, "/geocode/reverse?lat=1.30395&lng=103.80205");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(json::parse(res->body)["address"], "Beta Ave, Singapore");
  // A valid position with no stop near it is 404; a latitude that is not a number or a missing
  // longitude is 400.
  EXPECT_EQ(get(server, "/geocode/reverse?lat=1.2&lng=103.6")->status, 404);
  EXPECT_EQ(get(server, "/geocode/reverse?lat=abc&lng=103.6")->status, 400);
  EXPECT_EQ(get(server, "/geocode/reverse?lat=1.3")->status, 400);
}

TEST_F(SimServerTest, StartAndStopLeaveNothingRunning) {
  // Stopping at once after starting must not hang, and stopping twice is harmless.
  for (int i = 0; i < 5; ++i) {
    std::string error;
    // Created directly, without the SimServer helper, so that the test decides when stop() is
    // called. Start with port 0 returns the port actually taken, hence the check for more than 0.
    auto server = sim::Server::create(options(), error);
    ASSERT_TRUE(server) << error;
    ASSERT_GT(server->start(0), 0);
    server->stop();
    server->stop();
  }
}

}  // namespace
