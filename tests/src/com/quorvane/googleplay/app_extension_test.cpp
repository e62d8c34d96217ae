/*
 * Checks AppExtension, the shared instance that passes calls to the extension host by name and
 * reissues the host's notices as events. The fixture installs a fake host through a RuntimeScope:
 * calls are recorded in host_.calls, results come from host_.answers, and names listed in
 * host_.failing fail. As the instance outlives a single test, it is reset before and after each
 * one, so no listener or host is carried over.
 */
#include "com/quorvane/googleplay/AppExtension.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Ads.h"
#include "platform/runtime/runtime.h"
#include "tests/support/fake_extension_host.h"

namespace {

using nlohmann::json;

class AppExtensionTest : public testing::Test {
protected:
  AppExtensionTest() : scope_(services()) { AppExtension::resetForTesting(); }
  // The body runs before the members are destroyed, so the instance is dropped while the scope and
  // the host still exist.
  ~AppExtensionTest() override { AppExtension::resetForTesting(); }

  platform::Services services() {
    platform::Services s;
    s.extension = &host_;
    return s;
  }

  // Must stay declared before scope_, because services() takes its address while scope_ is being
  // built; the reverse order of destruction also ends the scope before the host goes.
  testing_support::FakeExtensionHost host_;
  platform::RuntimeScope scope_;
};

TEST_F(AppExtensionTest, CallsGoToTheHostByNameWithTheirArguments) {
  auto& extension = AppExtension::getInstance();
  extension.checkLocation();
  extension.muteLocation();
  extension.getAddressFromLocation(1.299, 103.8456);
  extension.getLocationFromAddress("Singapore 238801");
  extension.toast("Bookmark added");
  // Calls made through ads reach the host with the prefix "AdMob." before the name.
  extension.ads.showBanner(1, "");
  std::vector<std::pair<std::string, json>> expected = {
      {"checkLocation", json::array()},
      {"muteLocation", json::array()},
      {"getAddressFromLocation", json::array({1.299, 103.8456})},
      {"getLocationFromAddress", json::array({"Singapore 238801"})},
      {"toast", json::array({"Bookmark added"})},
      {"AdMob.showBanner", json::array({1, ""})},
  };
  // Must stop the test on a mismatch, since the loop below indexes calls by the length of
  // expected.
  ASSERT_EQ(host_.calls.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(host_.calls[i].name, expected[i].first);
    EXPECT_EQ(host_.calls[i].args, expected[i].second) << expected[i].first;
  }
}

TEST_F(AppExtensionTest, AnswersAndTheirDefaults) {
  auto& extension = AppExtension::getInstance();
  EXPECT_EQ(extension.getAPILevel(), 0) << "no answer";
  EXPECT_EQ(extension.getAppData(), "");
  host_.answers["getAPILevel"] = 21;
  host_.answers["getAppData"] = "text-ABCDEFGH";
  EXPECT_EQ(extension.getAPILevel(), 21);
  EXPECT_EQ(extension.getAppData(), "text-ABCDEFGH");
  // A string of digits is not converted: the answer has the wrong type, so the default 0 comes
  // back and not 21.
  host_.answers["getAPILevel"] = "21";
  EXPECT_EQ(extension.getAPILevel(), 0) << "not an integer";
  host_.failing = {"getAPILevel", "getAppData"};
  EXPECT_EQ(extension.getAPILevel(), 0);
  EXPECT_EQ(extension.getAppData(), "");
}

TEST(AppExtensionWithoutHost, EveryCallGivesItsDefault) {
  AppExtension::resetForTesting();
  {
    // Services without an extension: calls with a result give their default, and the others simply
    // return.
    platform::RuntimeScope scope(platform::Services{});
    auto& extension = AppExtension::getInstance();
    EXPECT_EQ(extension.getAPILevel(), 0);
    EXPECT_EQ(extension.getAppData(), "");
    extension.checkLocation();
    extension.toast("x");
  }
  AppExtension::resetForTesting();
}

TEST_F(AppExtensionTest, NoticesAreReissuedByNameWithTheLevelText) {
  auto& extension = AppExtension::getInstance();
  std::vector<std::string> heard;
  int owner = 0;
  auto handler = [&](platform::display::Event& event) {
    // Null if the event carries no string, which would show up in the log as "?".
    const auto* text = event.dataAs<std::string>();
    heard.push_back(event.type() + "=" + (text ? *text : "?"));
  };
  extension.addEventListener("LOCATION_ADDRESS_FOUND", &owner, handler);
  extension.addEventListener("LOCATION_ADDRESS_FOUND", &owner, handler);  // counts once
  ASSERT_TRUE(host_.notify("LOCATION_ADDRESS_FOUND", "68 Orchard Road"));
  // Nobody listens for this name, so heard must keep its single entry.
  host_.notify("ADDRESS_NOT_FOUND", "");
  EXPECT_EQ(heard, (std::vector<std::string>{"LOCATION_ADDRESS_FOUND=68 Orchard Road"}));
  extension.removeEventListener("LOCATION_ADDRESS_FOUND", &owner);
  host_.notify("LOCATION_ADDRESS_FOUND", "again");
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(AppExtensionTest, NoticeAfterTheInstanceIsGoneIsDropped) {
  AppExtension::getInstance();
  AppExtension::resetForTesting();
  EXPECT_TRUE(host_.notify("LOCATION_CHANGED", "{}"));  // the old listener, now inert
  auto& fresh = AppExtension::getInstance();
  int heard = 0;
  fresh.addEventListener("LOCATION_CHANGED", &heard, [&](platform::display::Event&) { ++heard; });
  host_.notify("LOCATION_CHANGED", "{}");
  // Exactly one: the handler hears the notice sent after it was added and nothing of the earlier
  // one.
  EXPECT_EQ(heard, 1);
}

TEST_F(AppExtensionTest, AdsShowBannerListensOnceAndAsksForPositionOne) {
  Ads::instance().showBanner();
  Ads::instance().showBanner();
  auto& extension = AppExtension::getInstance();
  EXPECT_TRUE(extension.hasEventListener("BANNER_AD_LOADED", &Ads::instance()));
  EXPECT_TRUE(extension.hasEventListener("BANNER_AD_FAILED", &Ads::instance()));
  // Each showBanner asks the host again, while the listeners are registered under the one Ads
  // instance as owner.
  EXPECT_EQ(host_.count("AdMob.showBanner"), 2);
  EXPECT_EQ(host_.calls.back().args, json::array({1, ""}));
  host_.notify("BANNER_AD_FAILED", "");  // nothing happens, and nothing breaks
  host_.failing = {"AdMob.showBanner"};
  Ads::instance().showBanner();  // a failure is ignored
}

}  // namespace
