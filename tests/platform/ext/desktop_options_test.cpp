/*
 * Checks how command-line arguments and environment variables become fields of a
 * DesktopExtensionOptions. Arguments go one at a time through applyDesktopExtensionOption, whose
 * outcome gives two separate answers: matched says the name belongs to this parser, error says the
 * value was refused. A bad value is therefore matched with an error, a foreign name unmatched
 * without one. applyDesktopExtensionEnvironment is the second source, and it removes the variables
 * it reads. The last test covers the masking of the data text inside argv itself.
 */
#include "platform/ext/desktop_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using platform::ext::applyDesktopExtensionOption;
using platform::ext::DesktopExtensionOptions;

TEST(DesktopExtensionOptions, DefaultsPlaceTheDeviceInCentralSingapore) {
  DesktopExtensionOptions options;
  // A tolerance of 0.01 degree is roughly 1.1 km here, so small changes to the default point pass
  // while another district fails.
  EXPECT_NEAR(options.position.latitude, 1.299, 0.01);
  EXPECT_NEAR(options.position.longitude, 103.846, 0.01);
  EXPECT_EQ(options.accuracySeries, (std::vector<double>{65, 40, 18}));
  EXPECT_GE(options.apiLevel, 19);
  EXPECT_FALSE(options.locationUnavailable);
  EXPECT_TRUE(options.appDataText.empty());
  EXPECT_TRUE(options.geocoderBaseUrl.empty());
}

TEST(DesktopExtensionOptions, AcceptedValues) {
  // One object takes all eight arguments in turn, so the checks after the loop also show that a
  // later option does not reset an earlier one.
  DesktopExtensionOptions o;
  for (const char* arg :
       {"--position=1.3521,103.8198", "--location-accuracy=100,50,10,5", "--location-interval=1.5",
        "--location-unavailable", "--geocoder=http://127.0.0.1:8123", "--api-level=23",
        "--app-data-text=abcDEF12345678", "--toast-seconds=3"}) {
    auto outcome = applyDesktopExtensionOption(o, arg);
    EXPECT_TRUE(outcome.matched) << arg;
    EXPECT_EQ(outcome.error, "") << arg;
  }
  // Exact comparison of doubles holds because the parsed text and this literal round to the same
  // nearest double. A parser that went through float would fail here.
  EXPECT_EQ(o.position.latitude, 1.3521);
  EXPECT_EQ(o.position.longitude, 103.8198);
  EXPECT_EQ(o.accuracySeries, (std::vector<double>{100, 50, 10, 5}));
  EXPECT_EQ(o.reportIntervalSeconds, 1.5);
  EXPECT_TRUE(o.locationUnavailable);
  EXPECT_EQ(o.geocoderBaseUrl, "http://127.0.0.1:8123");
  EXPECT_EQ(o.apiLevel, 23);
  EXPECT_EQ(o.appDataText, "abcDEF12345678");
  EXPECT_EQ(o.toastSeconds, 3);
}

TEST(DesktopExtensionOptions, RefusedValuesLeaveTheOptionsAlone) {
  // Each entry breaks a rule of its option: a position needs exactly two numbers and 91 exceeds
  // the latitude limit of 90, a series may not hold an empty item or -1, an interval must be above
  // zero, an API level must be whole.
  const char* refused[] = {
      "--position=1.3",
      "--position=1.3,103.8,5",
      "--position=91,103",
      "--position=a,b",
      "--location-accuracy=",
      "--location-accuracy=65,-1",
      "--location-accuracy=65,,18",
      "--location-interval=0",
      "--geocoder=ftp://host",
      "--geocoder=",
      "--api-level=19.5",
      "--api-level=x",
      "--app-data-text",
      "--toast-seconds=-2",
  };
  for (const char* arg : refused) {
    // A fresh object per argument keeps a value stored by one case from being blamed on the next.
    DesktopExtensionOptions o;
    auto outcome = applyDesktopExtensionOption(o, arg);
    EXPECT_TRUE(outcome.matched) << arg;
    EXPECT_NE(outcome.error, "") << arg;
    DesktopExtensionOptions defaults;
    // Catches a parser that stores while it reads: for "65,-1" it would leave a series of just 65
    // instead of the default 65, 40, 18.
    EXPECT_EQ(o.accuracySeries, defaults.accuracySeries) << arg;
    EXPECT_EQ(o.position.latitude, defaults.position.latitude) << arg;
    EXPECT_EQ(o.apiLevel, defaults.apiLevel) << arg;
  }
}

TEST(DesktopExtensionOptions, OtherArgumentsAreNotOurs) {
  // Near misses that a loose prefix comparison would accept: one letter too many, a name cut
  // short, and a real name without its dashes.
  for (const char* arg : {"--storage=/tmp/x", "--positions=1,2", "--location", "position=1,2"}) {
    DesktopExtensionOptions o;
    auto outcome = applyDesktopExtensionOption(o, arg);
    EXPECT_FALSE(outcome.matched) << arg;
    EXPECT_EQ(outcome.error, "") << arg;
  }
}

TEST(DesktopExtensionOptions, ValuesMayFollowAsTheNextArgument) {
  for (const char* name : {"--position", "--location-accuracy", "--location-interval", "--geocoder",
                           "--api-level", "--app-data-text", "--toast-seconds"})
    EXPECT_TRUE(platform::ext::desktopExtensionOptionTakesValue(name)) << name;
  // A flag has no value, and "--position=1,2" already carries its own. Answering true for either
  // would make a caller swallow the argument that follows.
  for (const char* name : {"--location-unavailable", "--window", "--position=1,2"})
    EXPECT_FALSE(platform::ext::desktopExtensionOptionTakesValue(name)) << name;
  DesktopExtensionOptions o;
  EXPECT_EQ(applyDesktopExtensionOption(o, "--position", "1.3521,103.8198").error, "");
  EXPECT_EQ(applyDesktopExtensionOption(o, "--geocoder", "http://127.0.0.1:1/").error, "");
  EXPECT_EQ(o.position.latitude, 1.3521);
  EXPECT_EQ(o.geocoderBaseUrl, "http://127.0.0.1:1/");
  auto bad = applyDesktopExtensionOption(o, "--api-level", "high");
  EXPECT_TRUE(bad.matched);
  EXPECT_NE(bad.error, "");
  // A following value does not turn a foreign name into a match.
  EXPECT_FALSE(applyDesktopExtensionOption(o, "--frames", "3").matched);
}

TEST(DesktopExtensionOptions, SecretsLeaveTheEnvironmentOnceRead) {
  ::setenv("VELOMBAR_DEMO_ACCOUNT_KEY", "k", 1);
  ::setenv(platform::ext::kAppDataTextVariable, "t", 1);
  DesktopExtensionOptions o;
  platform::ext::applyDesktopExtensionEnvironment(o);
  EXPECT_EQ(o.appDataText, "t");
  // A null result means the variable is gone, not merely blanked.
  EXPECT_EQ(std::getenv("VELOMBAR_DEMO_ACCOUNT_KEY"), nullptr);
  EXPECT_EQ(std::getenv(platform::ext::kAppDataTextVariable), nullptr);
}

TEST(DesktopExtensionOptions, DataTextComesFromTheEnvironmentAndIsNeverEchoed) {
  ::setenv(platform::ext::kAppDataTextVariable, "env-text-XYZ12345", 1);
  DesktopExtensionOptions o;
  platform::ext::applyDesktopExtensionEnvironment(o);
  ::unsetenv(platform::ext::kAppDataTextVariable);
  EXPECT_EQ(o.appDataText, "env-text-XYZ12345");
  EXPECT_EQ(std::getenv(platform::ext::kAppDataTextVariable), nullptr) << "read once, then gone";
  DesktopExtensionOptions untouched;
  platform::ext::applyDesktopExtensionEnvironment(untouched);
  EXPECT_EQ(untouched.appDataText, "");
  // The value is no number, so it is certain to be refused; the message must report that without
  // quoting what was typed.
  auto outcome = applyDesktopExtensionOption(o, "--api-level=secretXYZ");
  EXPECT_EQ(outcome.error.find("secretXYZ"), std::string::npos);
}

// The value stays readable in /proc/PID/cmdline unless it is overwritten in argv itself.
TEST(DesktopExtensionOptions, TheDataTextIsOverwrittenOnTheCommandLine) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> expected;
  };
  // The mask has the length of the value, so abc123 becomes six x's, whether it is attached or
  // follows as its own argument. A name at the very end has nothing to mask, a longer name is a
  // different option, and arguments after "--" stay as they are.
  const Case cases[] = {
      {{"velombar", "--app-data-text=abc123", "--headless"},
       {"velombar", "--app-data-text=xxxxxx", "--headless"}},
      {{"velombar", "--app-data-text", "abc123", "--frames=3"},
       {"velombar", "--app-data-text", "xxxxxx", "--frames=3"}},
      {{"velombar", "--app-data-text"}, {"velombar", "--app-data-text"}},
      {{"velombar", "--app-data-textual=abc"}, {"velombar", "--app-data-textual=abc"}},
      {{"velombar", "--", "--app-data-text=abc"}, {"velombar", "--", "--app-data-text=abc"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> storage = c.args;
    std::vector<char*> argv;
    // The loop variable must be a reference: the pointers have to lead into the strings held by
    // storage, which must not grow afterwards or they would dangle.
    for (auto& arg : storage) argv.push_back(arg.data());
    platform::ext::hideAppDataTextArguments(static_cast<int>(argv.size()), argv.data());
    std::vector<std::string> seen(argv.begin(), argv.end());
    EXPECT_EQ(seen, c.expected) << c.args[1];
  }
}

}  // namespace
