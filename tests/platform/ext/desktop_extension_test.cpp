/*
 * Drives a DesktopExtension by call name and JSON arguments and checks the notices it sends back
 * to a status listener. Time and threads are under the tests' control: location reports and toasts
 * move when the juggler is advanced, while other notices arrive when the main queue is drained or
 * pumped. Address lookups go over real HTTP to a local server with fixed answers. A test first
 * makes an extension, then calls it, then moves the clock or queue, and last reads the collected
 * notices.
 */
#include "platform/ext/desktop_extension.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/device/main_queue.h"
#include "platform/display/juggler.h"
#include "platform/display/quad.h"
#include "platform/display/stage.h"
#include "platform/net/http_client.h"
#include "platform/runtime/runtime.h"
#include "tests/support/http_server.h"
#include "tests/support/main_queue_pump.h"

namespace {

using nlohmann::json;
using platform::ext::DesktopExtension;
using platform::ext::DesktopExtensionOptions;

struct Notice {
  std::string code, level;
};

class DesktopExtensionTest : public testing::Test {
protected:
  // scope_ is built from services(), which takes the addresses of the queue, juggler, HTTP client
  // and stage, so these members must stay declared before it.
  DesktopExtensionTest() : http_(queue_), scope_(services()) {}

  platform::Services services() {
    platform::Services s;
    s.queue = &queue_;
    s.juggler = &juggler_;
    s.http = &http_;
    s.stage = &stage_;
    return s;
  }

  // An extension whose notices land in notices_.
  DesktopExtension& make(DesktopExtensionOptions options = {}) {
    // A second make() replaces the extension but leaves notices_ as it was, so tests that count
    // afresh clear it themselves.
    extension_ = std::make_unique<DesktopExtension>(std::move(options));
    extension_->setStatusListener([this](const std::string& code, const std::string& level) {
      notices_.push_back({code, level});
    });
    return *extension_;
  }
  // For calls that should be accepted: a refusal fails the test with the call's name and error.
  // Tests that expect a refusal use extension_->call() directly.
  json call(const char* name, json args = json::array()) {
    auto result = extension_->call(name, args);
    EXPECT_TRUE(result.ok()) << name << ": " << result.error;
    return result.value;
  }
  std::vector<std::string> codes() const {
    std::vector<std::string> out;
    for (const auto& n : notices_) out.push_back(n.code);
    return out;
  }
  // Accepts more notices than asked for, so callers that need an exact number check the size
  // afterwards.
  bool waitForNotices(std::size_t count) {
    return testing_support::pumpUntil(queue_, [&] { return notices_.size() >= count; });
  }

  platform::MainQueue queue_;
  platform::display::Juggler juggler_;
  platform::HttpClient http_;
  platform::display::Stage stage_{320, 480};
  platform::RuntimeScope scope_;
  std::unique_ptr<DesktopExtension> extension_;
  std::vector<Notice> notices_;
};

TEST_F(DesktopExtensionTest, AnswersFromItsOptions) {
  DesktopExtensionOptions options;
  options.apiLevel = 23;
  options.appDataText = platform::SecretText("deploy-0123ABCD");
  make(options);
  EXPECT_EQ(call("getAPILevel"), 23);
  EXPECT_EQ(call("getAppData"), "deploy-0123ABCD");
  // Made with no options this time, so the answers must fall back to the defaults, with 19 as the
  // API level.
  make();
  EXPECT_EQ(call("getAPILevel"), 19);
  EXPECT_EQ(call("getAppData"), "");
  auto unknown = extension_->call("launchRockets", json::array());
  EXPECT_FALSE(unknown.ok());
  // Covers a missing argument, a number where text belongs, one coordinate without the other,
  // coordinates given as text, and text where the banner call takes a number. Each must be refused
  // without a notice.
  for (auto [name, args] : std::vector<std::pair<const char*, json>>{
           {"toast", json::array()},
           {"toast", json::array({5})},
           {"getLocationFromAddress", json::array()},
           {"getAddressFromLocation", json::array({1.3})},
           {"getAddressFromLocation", json::array({"1.3", "103.8"})},
           {"AdMob.showBanner", json::array({"top"})}}) {
    EXPECT_FALSE(extension_->call(name, args).ok()) << name << " " << args.dump();
  }
  EXPECT_TRUE(notices_.empty());
}

TEST_F(DesktopExtensionTest, CheckLocationReportsASeriesOnTheFrameClock) {
  DesktopExtensionOptions options;
  options.position = {1.2990, 103.8456};
  make(options);
  call("checkLocation");
  // Draining shows that the reports are not merely posted to the main queue; they wait for the
  // juggler.
  queue_.drain();
  EXPECT_TRUE(notices_.empty()) << "nothing from inside the call";
  juggler_.advanceTime(0.39);
  EXPECT_TRUE(notices_.empty());
  juggler_.advanceTime(0.02);
  ASSERT_EQ(notices_.size(), 1u);
  // The clock goes from 0.41 to 1.21 seconds in one step, and both remaining reports must come out
  // of it. A long frame may not swallow a report.
  juggler_.advanceTime(0.8);
  ASSERT_EQ(notices_.size(), 3u);
  juggler_.advanceTime(5);
  ASSERT_EQ(notices_.size(), 3u) << "one series only";
  EXPECT_FALSE(extension_->reportingLocation());

  std::vector<double> accuracies, latitudes;
  for (const auto& n : notices_) {
    EXPECT_EQ(n.code, "LOCATION_CHANGED");
    auto report = json::parse(n.level);
    accuracies.push_back(report["accuracy"]);
    latitudes.push_back(report["latitude"]);
    EXPECT_EQ(report["longitude"], 103.8456);
  }
  EXPECT_EQ(accuracies, (std::vector<double>{65, 40, 18}));
  EXPECT_GT(latitudes[0], latitudes[1]);
  EXPECT_GT(latitudes[1], latitudes[2]);
  EXPECT_DOUBLE_EQ(latitudes[2], 1.2990) << "the last report is the position itself";
  // The first report lies north of the last by half the difference of their accuracies: (65 - 18)
  // / 2 = 23.5 after scaling from degrees.
  EXPECT_NEAR((latitudes[0] - latitudes[2]) * 111319.49, (65 - 18) / 2.0, 0.01);
}

TEST_F(DesktopExtensionTest, MuteStopsTheSeriesAndAnotherCheckStartsAfresh) {
  make();
  call("checkLocation");
  juggler_.advanceTime(0.41);
  ASSERT_EQ(notices_.size(), 1u);
  call("muteLocation");
  EXPECT_FALSE(extension_->reportingLocation());
  // Long enough for the two remaining reports, had the series not been stopped.
  juggler_.advanceTime(3);
  EXPECT_EQ(notices_.size(), 1u);

  call("checkLocation");
  juggler_.advanceTime(0.41);
  call("checkLocation");  // restarts: the coarse fix comes again
  juggler_.advanceTime(0.41);
  // One notice from before the mute, one from the second check and one from the restarted check.
  // Had the series gone on instead of restarting, the third would carry accuracy 40, not 65.
  ASSERT_EQ(notices_.size(), 3u);
  EXPECT_EQ(json::parse(notices_[2].level)["accuracy"], 65);
}

TEST_F(DesktopExtensionTest, UnavailableLocationSaysMutedOnTheMainQueue) {
  DesktopExtensionOptions options;
  options.locationUnavailable = true;
  make(options);
  call("checkLocation");
  // Even this immediate answer goes through the queue, so the caller never gets a notice while
  // still inside its own call.
  EXPECT_TRUE(notices_.empty());
  queue_.drain();
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0].code, "LOCATION_STATUS_CHANGED");
  EXPECT_EQ(json::parse(notices_[0].level), json({{"muted", true}}));
  // The clock is moved as well, to show that no series was started beside the muted notice.
  juggler_.advanceTime(5);
  EXPECT_EQ(notices_.size(), 1u);
}

TEST_F(DesktopExtensionTest, MovingAndSwitchingLocationOffTakeEffectAtTheNextCheck) {
  DesktopExtensionOptions options;
  // With one accuracy in the series, a check yields a single report, which keeps the counts below
  // simple: one more notice per check.
  options.accuracySeries = {20};
  make(options);
  call("checkLocation");
  extension_->setPosition({1.3521, 103.8198});  // the series under way keeps its position
  juggler_.advanceTime(0.41);
  ASSERT_EQ(notices_.size(), 1u);
  // The latitude is the default one, as the options set no position. A check fixes its position
  // when it starts, so the move shows from the next check on.
  EXPECT_EQ(json::parse(notices_[0].level)["latitude"], 1.2990);

  call("checkLocation");
  juggler_.advanceTime(0.41);
  ASSERT_EQ(notices_.size(), 2u);
  EXPECT_EQ(json::parse(notices_[1].level)["latitude"], 1.3521);
  EXPECT_EQ(json::parse(notices_[1].level)["longitude"], 103.8198);

  extension_->setLocationUnavailable(true);
  call("checkLocation");
  // Both the queue and the clock are moved, so a location report sent by either way would push the
  // count past 3.
  queue_.drain();
  juggler_.advanceTime(1);
  ASSERT_EQ(notices_.size(), 3u);
  EXPECT_EQ(notices_[2].code, "LOCATION_STATUS_CHANGED");

  extension_->setLocationUnavailable(false);
  call("checkLocation");
  juggler_.advanceTime(0.41);
  ASSERT_EQ(notices_.size(), 4u);
  EXPECT_EQ(notices_[3].code, "LOCATION_CHANGED");
}

TEST_F(DesktopExtensionTest, BannerRequestsFail) {
  make();
  call("AdMob.showBanner", json::array({1, ""}));
  EXPECT_TRUE(notices_.empty());
  // The failure is posted to the main queue, so it appears here and not during the call.
  queue_.drain();
  EXPECT_EQ(codes(), (std::vector<std::string>{"BANNER_AD_FAILED"}));
  EXPECT_EQ(stage_.numChildren(), 0) << "nothing is shown";
}

TEST_F(DesktopExtensionTest, ToastShowsOverTheStageForTwoSeconds) {
  make();
  stage_.addChild(std::make_shared<platform::display::Quad>(10, 10));  // stands for the app
  call("toast", json::array({"Bookmark added"}));
  EXPECT_TRUE(extension_->toasts().visible());
  ASSERT_EQ(stage_.numChildren(), 2);
  EXPECT_EQ(stage_.childAt(1)->name(), "toast") << "on top of the app";
  // The toast lies over the app, so it must let touches through to what is beneath.
  EXPECT_FALSE(stage_.childAt(1)->touchable());
  juggler_.advanceTime(1.9);
  EXPECT_TRUE(extension_->toasts().visible());
  call("toast", json::array({"Bookmark removed"}));  // replaces the first
  EXPECT_EQ(stage_.numChildren(), 2);
  // The clock now stands at 3.8 seconds. The first toast would have ended at 2.0 and the second,
  // started at 1.9, ends at 3.9, so the next step of 0.2 removes it.
  juggler_.advanceTime(1.9);
  EXPECT_TRUE(extension_->toasts().visible()) << "the new toast has its own two seconds";
  juggler_.advanceTime(0.2);
  EXPECT_FALSE(extension_->toasts().visible());
  EXPECT_EQ(stage_.numChildren(), 1);
  // The record outlives the toasts: both messages are still listed after the last one has left the
  // stage, with the clock time at which they were shown.
  const auto& shown = extension_->toasts().shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].message, "Bookmark added");
  EXPECT_EQ(shown[1].message, "Bookmark removed");
  EXPECT_NEAR(shown[1].atSeconds, 1.9, 1e-9);
}

TEST_F(DesktopExtensionTest, ToastWithoutAStageIsOnlyRecorded) {
  platform::Services bare;
  bare.queue = &queue_;
  // Takes the place of the fixture's services until the test ends, leaving the extension a queue
  // but no stage to put a toast on.
  platform::RuntimeScope noStage(bare);
  make();
  call("toast", json::array({"Bookmark added"}));
  EXPECT_FALSE(extension_->toasts().visible());
  ASSERT_EQ(extension_->toasts().shown().size(), 1u);
}

// Adds a local geocoding server to the fixture. Its handlers run on the server's threads, so
// queries_ is shared with the test and guarded by mutex_.
class GeocoderTest : public DesktopExtensionTest {
protected:
  // The query text picks the answer: a hit, an empty result list, a body that is not JSON, or
  // status 500 for anything else. The reverse route knows one coordinate pair and answers 404 to
  // others.
  void SetUp() override {
    server_.routes().Get("/geocode/search", [this](const httplib::Request& req,
                                                   httplib::Response& res) {
      std::string q = req.get_param_value("q");
      {
        std::lock_guard<std::mutex> lock(mutex_);
        queries_.push_back(q);
      }
      if (q == "Singapore 238801")
        res.set_content(R"({"results":[{"latitude":1.30487,"longitude":103.83214,"address":"x"}]})",
                        "application/json");
      else if (q == "Singapore 999999")
        res.set_content(R"({"results":[]})", "application/json");
      else if (q == "broken")
        res.set_content("not json", "text/plain");
      else
        res.status = 500;
    });
    server_.routes().Get(
        "/geocode/reverse", [](const httplib::Request& req, httplib::Response& res) {
          if (req.get_param_value("lat") == "1.299" && req.get_param_value("lng") == "103.8456")
            res.set_content(R"({"address":"1 Orchard Road"})", "application/json");
          else
            res.status = 404;
        });
    // One request per connection: the client's idle connections would otherwise hold the
    // server's shutdown for its keep-alive timeout.
    server_.routes().set_keep_alive_max_count(1);
    // Started after the routes are in place, so the first request already finds its handler.
    server_.start();
  }

  DesktopExtension& makeWithGeocoder(const std::string& base) {
    DesktopExtensionOptions options;
    options.geocoderBaseUrl = base;
    return make(options);
  }

  testing_support::LocalHttpServer server_;
  std::mutex mutex_;
  std::vector<std::string> queries_;
};

TEST_F(GeocoderTest, AddressSearchAnswers) {
  makeWithGeocoder(server_.url(""));
  struct Case {
    const char* address;
    const char* code;
  };
  // An empty result list is a proper answer and means not found. An unreadable body and a server
  // error both count as location errors.
  const Case cases[] = {
      {"Singapore 238801", "ADDRESS_LOCATION_FOUND"},
      {"Singapore 999999", "ADDRESS_NOT_FOUND"},
      {"broken", "LOCATION_ERROR"},
      {"Singapore 500500", "LOCATION_ERROR"},  // the service answers 500
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that the first entry is this case's answer and not the one before.
    notices_.clear();
    call("getLocationFromAddress", json::array({c.address}));
    EXPECT_TRUE(notices_.empty()) << "never from inside the call";
    ASSERT_TRUE(waitForNotices(1)) << c.address;
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0].code, c.code) << c.address;
  }
  notices_.clear();
  call("getLocationFromAddress", json::array({"Singapore 238801"}));
  ASSERT_TRUE(waitForNotices(1));
  EXPECT_EQ(json::parse(notices_[0].level),
            json({{"latitude", 1.30487}, {"longitude", 103.83214}}));
  // The lock is needed because the server's thread wrote the list. The first entry comes from the
  // first case of the loop, and its space must have survived the encoding in the URL.
  std::lock_guard<std::mutex> lock(mutex_);
  EXPECT_EQ(queries_.front(), "Singapore 238801") << "the address arrives as it was given";
}

TEST_F(GeocoderTest, ServiceDownOrMissingIsALocationError) {
  // Nothing listens on this port, so the connection itself fails, unlike the error status tested
  // above.
  makeWithGeocoder("http://127.0.0.1:" + std::to_string(testing_support::unusedLocalPort()));
  call("getLocationFromAddress", json::array({"Singapore 238801"}));
  ASSERT_TRUE(waitForNotices(1));
  EXPECT_EQ(codes(), (std::vector<std::string>{"LOCATION_ERROR"}));

  notices_.clear();
  make();  // no geocoder configured
  call("getLocationFromAddress", json::array({"Singapore 238801"}));
  ASSERT_TRUE(waitForNotices(1));
  EXPECT_EQ(codes(), (std::vector<std::string>{"LOCATION_ERROR"}));
}

TEST_F(GeocoderTest, ReverseLookupFindsTheAddressOrSaysNothing) {
  makeWithGeocoder(server_.url(""));
  call("getAddressFromLocation", json::array({1.299, 103.8456}));
  ASSERT_TRUE(waitForNotices(1));
  EXPECT_EQ(notices_[0].code, "LOCATION_ADDRESS_FOUND");
  EXPECT_EQ(notices_[0].level, "1 Orchard Road");

  notices_.clear();
  call("getAddressFromLocation", json::array({1.0, 103.0}));  // 404
  // No notice is expected, so there is none to wait for. The test waits until no request is in
  // flight, then drains whatever the finished request may still have queued.
  ASSERT_TRUE(testing_support::pumpUntil(queue_, [&] { return http_.inFlight() == 0; }));
  queue_.drain();
  EXPECT_TRUE(notices_.empty());

  // A server that cannot be reached is also passed over in silence here, whereas the address
  // search reports LOCATION_ERROR for it.
  makeWithGeocoder("http://127.0.0.1:" + std::to_string(testing_support::unusedLocalPort()));
  call("getAddressFromLocation", json::array({1.299, 103.8456}));
  ASSERT_TRUE(testing_support::pumpUntil(queue_, [&] { return http_.inFlight() == 0; }));
  queue_.drain();
  EXPECT_TRUE(notices_.empty());
}

TEST_F(GeocoderTest, ReplyAfterTheExtensionIsGoneIsDropped) {
  makeWithGeocoder(server_.url(""));
  call("getLocationFromAddress", json::array({"Singapore 238801"}));
  call("AdMob.showBanner", json::array({1, ""}));
  // At this point a request is under way and a banner failure is waiting in the queue. Both come
  // due after the extension is gone and must neither touch it nor reach the listener.
  extension_.reset();
  ASSERT_TRUE(testing_support::pumpUntil(queue_, [&] { return http_.inFlight() == 0; }));
  queue_.drain();
  EXPECT_TRUE(notices_.empty());
}

}  // namespace
