// The arrival client over real HTTP on 127.0.0.1: the prepared request, replies with their
// own headers, failures, and the velombar-sim program playing the service.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Application.h"
#include "net/API.h"
#include "net/ArrivalTime.h"
#include "platform/device/calendar.h"
#include "platform/device/clock.h"
#include "tests/src/net/api_runtime.h"
#include "tests/src/net/zone_guard.h"
#include "tests/support/child_process.h"
#include "tests/support/http_server.h"
#include "tests/support/paths.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Headers go in as a list of [name, value] pairs, not as an object, which keeps their order and
// would allow a name twice.
json dataMall(const std::string& base,
              const std::vector<std::pair<std::string, std::string>>& headers = {}) {
  // Starting from an explicit array makes an empty header list come out as [] and not as null.
  json list = json::array();
  for (const auto& [name, value] : headers) list.push_back(json::array({name, value}));
  return {{"DATA_MALL", {{"method", "GET"}, {"baseUrl", base}, {"headers", std::move(list)}}}};
}

// The two optionals tell which callback ran: a success fills the body and a failure the error. An
// error that is set but empty is thus different from no error.
struct Reply {
  bool done = false;
  std::optional<std::string> body;
  platform::HttpHeaders headers;
  std::optional<std::string> error;
};

// Both callbacks hold the reply by reference, so it must outlive them. They run while the test
// pumps the main queue, which is why callers wait for "done" before reading the rest. An empty bus
// asks for all services at the stop.
void ask(const std::string& code, const std::optional<std::string>& bus, Reply& reply) {
  API::instance().queryBusArrivalInfo(
      code, bus,
      [&reply](const std::string& body, const platform::HttpHeaders& headers) {
        reply.done = true;
        reply.body = body;
        reply.headers = headers;
      },
      [&reply](const std::string& error) {
        reply.done = true;
        reply.error = error;
      });
}

class ClientTest : public ::testing::Test {
protected:
  // The route is in place before the server starts, so no request can arrive without a handler.
  void SetUp() override {
    server_.routes().Get(
        "/ltaodataservice/BusArrival", [this](const httplib::Request& req, httplib::Response& res) {
          {
            // The handler runs on the server's threads while the test reads the list from its own,
            // so both sides take the lock. The inner block lets go of it before the reply is
            // built.
            std::lock_guard lock(mutex_);
            requests_.push_back(req);
          }
          std::string stop = req.get_param_value("BusStopID");
          // Stop "500" stands for a failing service and gets a plain text body, which the failure
          // test expects back word for word.
          if (stop == "500") {
            res.status = 500;
            res.set_content("upstream unavailable", "text/plain");
            return;
          }
          // Each stop's reply carries a Date of its own, so replies cannot swap headers.
          res.set_header("Date", stop == "11111" ? "Sat, 27 Jun 2015 06:05:00 GMT"
                                                 : "Sat, 27 Jun 2015 06:07:00 GMT");
          res.set_header("X-Stop", stop);
          res.set_content(json{{"BusStopID", stop}, {"Services", json::array()}}.dump(),
                          "application/json");
        });
    server_.start();
  }

  // Returns a copy made under the lock, so a test can walk through it while the server may still
  // be adding requests.
  std::vector<httplib::Request> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  // Destroyed in reverse: the client first, then the server, then what the server writes.
  std::mutex mutex_;
  std::vector<httplib::Request> requests_;
  testing_support::LocalHttpServer server_;
  net_test::ApiRuntime runtime_;
};

TEST_F(ClientTest, SendsThePreparedRequestWithOnlyItsAddressReplaced) {
  API::instance().setServiceConfig(
      dataMall(server_.url(""), {{"AccountKey", "test-key"}, {"accept", "application/json"}}));
  Reply all, one;
  // Both queries are under way before the queue is pumped, so the requests may reach the server in
  // either order. The checks below therefore go by stop and not by position.
  ask("11111", "", all);
  ask("22222", "15e", one);
  ASSERT_TRUE(runtime_.pumpUntil([&] { return all.done && one.done; }));

  std::vector<httplib::Request> seen = requests();
  ASSERT_EQ(seen.size(), 2u);
  for (const httplib::Request& req : seen) {
    EXPECT_EQ(req.method, "GET");
    EXPECT_EQ(req.get_header_value("AccountKey"), "test-key");
    EXPECT_EQ(req.get_header_value("accept"), "application/json");
    EXPECT_EQ(req.path, "/ltaodataservice/BusArrival");
  }
  std::map<std::string, std::string> services;
  // The "(none)" mark keeps a request without ServiceNo apart from one that sends it empty. The
  // query for all services must leave the key out.
  for (const httplib::Request& req : seen)
    services[req.get_param_value("BusStopID")] =
        req.has_param("ServiceNo") ? req.get_param_value("ServiceNo") : "(none)";
  EXPECT_EQ(services, (std::map<std::string, std::string>{{"11111", "(none)"}, {"22222", "15e"}}));
}

TEST_F(ClientTest, EachReplyComesWithItsOwnHeadersInTheirOrder) {
  API::instance().setServiceConfig(dataMall(server_.url("")));
  Reply first, second;
  ask("11111", "", first);
  ask("22222", "", second);
  ASSERT_TRUE(runtime_.pumpUntil([&] { return first.done && second.done; }));
  // Stops the test here if either query failed, since the lines below read the bodies through
  // their optionals.
  ASSERT_TRUE(first.body && second.body);
  EXPECT_EQ(json::parse(*first.body)["BusStopID"], "11111");

  // Gathers every value under the name, so a header that came twice, or one mixed in from the
  // other reply, makes the comparison fail instead of being hidden by the first match.
  auto value = [](const platform::HttpHeaders& headers, const std::string& name) {
    std::vector<std::string> values;
    for (const auto& header : headers)
      if (header.name == name) values.push_back(header.value);
    return values;
  };
  EXPECT_EQ(value(first.headers, "X-Stop"), std::vector<std::string>{"11111"});
  EXPECT_EQ(value(second.headers, "X-Stop"), std::vector<std::string>{"22222"});
  EXPECT_EQ(value(first.headers, "Date"),
            std::vector<std::string>{"Sat, 27 Jun 2015 06:05:00 GMT"});
  EXPECT_EQ(value(second.headers, "Date"),
            std::vector<std::string>{"Sat, 27 Jun 2015 06:07:00 GMT"});
}

TEST_F(ClientTest, ValuesCannotAddKeysOfTheirOwnToTheAddress) {
  // The base address ends in a slash here. The path check below shows that it does not lead to a
  // double slash.
  API::instance().setServiceConfig(dataMall(server_.url("") + "/"));
  Reply reply;
  // Unescaped, the "&" would start a second ServiceNo with the value "1 x", and the "#" would cut
  // off the rest of the address.
  ask("83139&ServiceNo=1 x", "15/#?", reply);
  ASSERT_TRUE(runtime_.pumpUntil([&] { return reply.done; }));
  std::vector<httplib::Request> seen = requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].path, "/ltaodataservice/BusArrival");
  // Repeated keys are counted too, so exactly two means that neither value added a key.
  EXPECT_EQ(seen[0].params.size(), 2u);
  EXPECT_EQ(seen[0].get_param_value("BusStopID"), "83139&ServiceNo=1 x");
  EXPECT_EQ(seen[0].get_param_value("ServiceNo"), "15/#?");
}

TEST_F(ClientTest, FailuresReachTheErrorCallbackWithWhateverBodyCame) {
  API::instance().setServiceConfig(dataMall(server_.url("")));
  Reply failed;
  ask("500", "", failed);
  ASSERT_TRUE(runtime_.pumpUntil([&] { return failed.done; }));
  EXPECT_FALSE(failed.body);
  // The error text is the body of the 500 reply, so a caller can show or parse what the service
  // said.
  EXPECT_EQ(failed.error, "upstream unavailable");

  // Nothing listens on this port, so the connection itself fails. With no reply there is no body
  // to pass on, and the error is set but empty.
  API::instance().setServiceConfig(
      dataMall("http://127.0.0.1:" + std::to_string(testing_support::unusedLocalPort())));
  Reply refused;
  ask("11111", "", refused);
  ASSERT_TRUE(runtime_.pumpUntil([&] { return refused.done; }));
  EXPECT_FALSE(refused.body);
  EXPECT_EQ(refused.error, "");
  EXPECT_EQ(API::instance().BUS_ARRIVAL_INFO["11111"].status, "PENDING");
}

// Each configuration breaks one thing: no DATA_MALL entry, an entry that is not an object, a base
// address that is absent, empty or a number, a method that is not text, or headers that are not a
// list of full pairs with a name. One bad header makes the whole request unusable; it is not just
// left out.
TEST_F(ClientTest, WithoutAUsableDataMallRequestEveryQueryFailsLater) {
  const std::vector<json> configs = {
      json(),
      json::object(),
      json{{"DATA_MALL", "http://127.0.0.1"}},
      json{{"DATA_MALL", {{"method", "GET"}}}},
      json{{"DATA_MALL", {{"baseUrl", ""}}}},
      json{{"DATA_MALL", {{"baseUrl", 5}}}},
      json{{"DATA_MALL", {{"baseUrl", server_.url("")}, {"method", 1}}}},
      json{{"DATA_MALL", {{"baseUrl", server_.url("")}, {"headers", "AccountKey: k"}}}},
      json{{"DATA_MALL",
            {{"baseUrl", server_.url("")},
             {"headers", json::array({json::array({"AccountKey"})})}}}},
      json{{"DATA_MALL",
            {{"baseUrl", server_.url("")}, {"headers", json::array({json::array({"", "k"})})}}}},
      json{{"DATA_MALL", {{"baseUrl", server_.url("")}, {"headers", {{"AccountKey", "k"}}}}}},
  };
  int stop = 0;
  for (const json& config : configs) {
    SCOPED_TRACE(config.dump());
    API::instance().setServiceConfig(config);
    EXPECT_FALSE(API::instance().hasArrivalService());
    Reply reply;
    // Every round asks for a stop of its own, from "90000" up to "900010" for the eleventh, so the
    // status checked below cannot be left over from an earlier round.
    std::string code = "9000" + std::to_string(stop++);
    ask(code, "", reply);
    EXPECT_FALSE(reply.done);  // answered like a failed request: later, on the main queue
    ASSERT_TRUE(runtime_.pumpUntil([&] { return reply.done; }));
    EXPECT_EQ(reply.error, "");
    EXPECT_EQ(API::instance().BUS_ARRIVAL_INFO[code].status, "PENDING");
  }
  // Several of the configurations carry this server's real address, so an empty list shows that
  // they were refused before anything was sent.
  EXPECT_TRUE(requests().empty());

  // A usable configuration brings the service back, so an earlier bad one leaves no lasting mark.
  API::instance().setServiceConfig(dataMall(server_.url("")));
  EXPECT_TRUE(API::instance().hasArrivalService());
}

TEST_F(ClientTest, TheAppsOwnConfigurationIsTakenUnlessOneWasSet) {
  // The app's configuration is shared by the whole program. Clearing it in a destructor also
  // covers the early returns of the ASSERT lines, so later tests do not inherit the key.
  struct Restore {
    ~Restore() { Application::VELOMBAR.reset(); }
  } restore;
  Application::VELOMBAR = dataMall(server_.url(""), {{"AccountKey", "app-key"}});
  Reply reply;
  ask("11111", "", reply);
  ASSERT_TRUE(runtime_.pumpUntil([&] { return reply.done; }));
  EXPECT_TRUE(reply.body);
  ASSERT_EQ(requests().size(), 1u);
  EXPECT_EQ(requests()[0].get_header_value("AccountKey"), "app-key");

  // One set explicitly wins, even one without a usable request.
  API::instance().setServiceConfig(json::object());
  Reply refused;
  ask("22222", "", refused);
  ASSERT_TRUE(runtime_.pumpUntil([&] { return refused.done; }));
  EXPECT_EQ(refused.error, "");
  // The count is still one, so the second query failed without falling back to the app's own
  // configuration.
  EXPECT_EQ(requests().size(), 1u);
}

TEST_F(ClientTest, NothingComesBackAfterAReset) {
  API::instance().setServiceConfig(dataMall(server_.url("")));
  Reply reply;
  ask("11111", "", reply);
  // The reset comes while the query is still unanswered. Pumping for a while afterwards gives a
  // late reply the chance to run its callback, which would set "done".
  API::resetForTesting();
  runtime_.pumpFor(300ms);
  EXPECT_FALSE(reply.done);
  EXPECT_TRUE(API::instance().BUS_ARRIVAL_INFO.empty());
}

// velombar-sim plays the service at 14:05:30 Singapore time, its clock frozen.
constexpr const char* kSimTime = "2015-06-27T14:05:30+08:00";

std::filesystem::path simProgram() {
  return testing_support::buildDir() / "sim" / "velombar-sim";
}
constexpr double kSimMs = 1435385130000.0;  // the same moment

// The true moment of a service text with its designator, read without the app's code.
double trueMoment(const std::string& text) {
  platform::CalendarTime f;
  f.year = std::stoi(text.substr(0, 4));
  f.month = std::stoi(text.substr(5, 2));
  f.day = std::stoi(text.substr(8, 2));
  f.hour = std::stoi(text.substr(11, 2));
  f.minute = std::stoi(text.substr(14, 2));
  f.second = std::stoi(text.substr(17, 2));
  EXPECT_EQ(text.substr(19), "+08:00");
  // The fields are first taken as if they were UTC and then moved back by the eight hours:
  // 14:07:00 at +08:00 becomes 06:07:00 UTC.
  return platform::utcCalendarToMs(f) - 8 * 3'600'000.0;
}

TEST(ClientAgainstSimulator, RepliesAreStoredWithTheirClocksAndMinutesAgreeInEveryZone) {
  // The frozen clock and the fixed seed keep the service's answer the same in both rounds, so a
  // difference in minutes can only come from the zone.
  testing_support::SimProcess sim(simProgram(), {"--time", kSimTime, "--frozen-clock", "--seed",
                                                 "7", "--account-key", "sim-key"});
  ASSERT_GT(sim.port(), 0);

  std::map<std::string, std::map<std::string, double>> minutesByZone;
  for (const char* zoneName : {"Asia/Singapore", "UTC"}) {
    SCOPED_TRACE(zoneName);
    net_test::ZoneGuard zone(zoneName);
    // A device clock three minutes off the service's: only time passed on it counts.
    net_test::ApiRuntime runtime(kSimMs - 180'000);
    API& api = API::instance();
    api.setServiceConfig(dataMall(sim.baseUrl(), {{"AccountKey", "sim-key"}}));

    Reply reply;
    ask("83139", "", reply);
    ASSERT_TRUE(runtime.pumpUntil([&] { return reply.done; }));
    ASSERT_TRUE(reply.body) << reply.error.value_or("");
    const json raw = json::parse(*reply.body);
    const double receipt = runtime.clock.nowMs();
    // The query only delivers the reply. Storing it in the cache is this separate call, which also
    // needs the headers to learn the service's time.
    ArrivalReply::Intake intake = api.takeArrivalReply(*reply.body, reply.headers);
    ASSERT_TRUE(intake.parsed);
    ASSERT_TRUE(intake.serverTimeFromHeader);
    EXPECT_DOUBLE_EQ(intake.serverTime, *ArrivalTime::parseDate(kSimTime));

    const records::StopArrivals& entry = api.BUS_ARRIVAL_INFO["83139"];
    EXPECT_EQ(entry.status, "SUCCESS");
    ASSERT_FALSE(raw["Services"].empty());
    EXPECT_EQ(intake.servicesStored, raw["Services"].size());

    const double later = receipt + 45'000;  // a redraw 45 s after the reply
    for (const json& service : raw["Services"]) {
      const std::string number = service["ServiceNo"];
      ASSERT_NE(entry.service(number), nullptr) << number;
      const records::ServiceArrival& record = *entry.service(number);
      // Exact equality works because nothing moves the fake clock between reading it above and
      // storing the reply.
      EXPECT_EQ(record.TimeStamp, receipt);
      EXPECT_EQ(record.ServerTime, intake.serverTime);
      for (auto [bus, stored] : {std::pair{"NextBus", &record.NextBus},
                                 std::pair{"SubsequentBus", &record.SubsequentBus}}) {
        const std::string text = service[bus]["EstimatedArrival"];
        // A bus without an estimate is stored as well, so the record is there even when its time
        // is empty.
        ASSERT_TRUE(stored->has_value()) << number << " " << bus;
        double minutes = ArrivalTime::minutesToArrival(record, **stored, later);
        // An empty text cannot go through trueMoment, so it is only checked to fall below -0.167
        // and is left out of the comparison between zones.
        if (text.empty()) {
          EXPECT_LT(minutes, -0.167);
          continue;
        }
        // A bus due at 14:08:30 is 180 s after the service's time. Less the 45 s since the reply,
        // that leaves 135 s, or 2.25 minutes. Measured against the device clock alone it would
        // wrongly be 5.25.
        EXPECT_NEAR(minutes, (trueMoment(text) - kSimMs - 45'000) / 60'000, 1e-9)
            << number << " " << bus;
        minutesByZone[number + " " + bus][zoneName] = minutes;
      }
    }
  }
  // Without this, a reply in which no bus had an estimate would pass with nothing compared.
  ASSERT_FALSE(minutesByZone.empty());
  for (const auto& [bus, zones] : minutesByZone) {
    // A bus seen in one zone but not in the other would show here, before the lookups below.
    ASSERT_EQ(zones.size(), 2u) << bus;
    EXPECT_DOUBLE_EQ(zones.at("Asia/Singapore"), zones.at("UTC")) << bus;
  }
}

TEST(ClientAgainstSimulator, WithoutTheAccountKeyTheServiceAnswers401) {
  testing_support::SimProcess sim(
      simProgram(), {"--time", kSimTime, "--frozen-clock", "--account-key", "sim-key"});
  ASSERT_GT(sim.port(), 0);
  net_test::ApiRuntime runtime;
  const records::ArrivalInfo before = API::instance().BUS_ARRIVAL_INFO;

  using Headers = std::vector<std::pair<std::string, std::string>>;
  // A missing key and a wrong one must be answered alike.
  for (const Headers& headers : {Headers{}, Headers{{"AccountKey", "wrong-key"}}}) {
    SCOPED_TRACE(headers.size());
    // Clears the first round's entry and configuration, so the second cannot pass on what the
    // first left behind.
    API::resetForTesting();
    API::instance().setServiceConfig(dataMall(sim.baseUrl(), headers));
    Reply reply;
    ask("83139", "", reply);
    ASSERT_TRUE(runtime.pumpUntil([&] { return reply.done; }));
    EXPECT_FALSE(reply.body);
    ASSERT_TRUE(reply.error);
    // The service's own 401 body, handed over as it came.
    json fault = json::parse(*reply.error, nullptr, false);
    EXPECT_EQ(fault["fault"]["faultstring"], "Invalid or missing AccountKey") << *reply.error;
    // The entry holds its status and nothing else.
    EXPECT_EQ(API::instance().BUS_ARRIVAL_INFO["83139"].toJson(),
              json({{"__STATUS__", "PENDING"}}));
  }
}

// Faults the simulator plays on request: a reply cut off half way leaves the cache as it was;
// a reply without "Date" is still taken, against the device clock.
TEST(ClientAgainstSimulator, CutRepliesChangeNothingAndDatelessOnesAreStillTaken) {
  net_test::ZoneGuard zone("Asia/Singapore");
  testing_support::SimProcess sim(simProgram(), {"--time", kSimTime, "--frozen-clock"});
  ASSERT_GT(sim.port(), 0);
  net_test::ApiRuntime runtime(kSimMs);
  API& api = API::instance();
  api.setServiceConfig(dataMall(sim.baseUrl()));
  // A plain client of its own drives the simulator's controls, so these requests do not go through
  // the API under test.
  httplib::Client controls("127.0.0.1", sim.port());

  ASSERT_TRUE(controls.Post("/__sim/stop/83139", R"({"mode": "malformed"})", "application/json"));
  Reply cut;
  ask("83139", "", cut);
  ASSERT_TRUE(runtime.pumpUntil([&] { return cut.done; }));
  // A cut reply still counts as delivered: it comes through the success callback with a body. The
  // damage is found only when the body is parsed on intake.
  ASSERT_TRUE(cut.body) << cut.error.value_or("");
  // Copied after the query and before the intake, so the comparison covers what the intake does
  // and not the status that the query itself sets.
  const records::ArrivalInfo before = api.BUS_ARRIVAL_INFO;
  ArrivalReply::Intake intake = api.takeArrivalReply(*cut.body, cut.headers);
  EXPECT_TRUE(intake.hadBody);
  EXPECT_FALSE(intake.parsed);
  EXPECT_EQ(records::toJson(api.BUS_ARRIVAL_INFO), records::toJson(before));

  ASSERT_TRUE(controls.Post("/__sim/stop/83139", R"({"mode": "normal", "noDate": true})",
                            "application/json"));
  runtime.clock.advanceMs(60'000);  // the next clock minute
  Reply dateless;
  ask("83139", "", dateless);
  ASSERT_TRUE(runtime.pumpUntil([&] { return dateless.done; }));
  ASSERT_TRUE(dateless.body) << dateless.error.value_or("");
  intake = api.takeArrivalReply(*dateless.body, dateless.headers);
  EXPECT_TRUE(intake.parsed);
  EXPECT_FALSE(intake.serverTimeFromHeader);
  // The simulator stays frozen at 14:05:30 while the device has moved on to 14:06:30, so this
  // value can only have come from the device clock.
  EXPECT_DOUBLE_EQ(intake.serverTime, kSimMs + 60'000);
  EXPECT_GT(intake.servicesStored, 0u);
  EXPECT_EQ(api.BUS_ARRIVAL_INFO["83139"].status, "SUCCESS");
}

}  // namespace
