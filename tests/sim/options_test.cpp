/*
 * Feeds argument lists, without a program name in front, to sim::parseCommandLine and checks what
 * comes back: a filled-in result, or an empty one with a message in error. The cases run from a
 * full command line through the defaults and refused input to the help text.
 */
#include "sim/options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/paths.h"

namespace {

using Args = std::vector<std::string>;

TEST(OptionsTest, ReadsEveryOption) {
  std::string error;
  auto line =
      sim::parseCommandLine({"--port", "8123", "--db", "/tmp/x.db", "--seed", "99", "--account-key",
                             "k", "--time", "2015-06-27T14:05:30+08:00", "--frozen-clock", "--log"},
                            error);
  ASSERT_TRUE(line) << error;
  EXPECT_EQ(line->port, 8123);
  EXPECT_EQ(line->server.database, "/tmp/x.db");
  EXPECT_EQ(line->server.seed, 99u);
  EXPECT_EQ(line->server.accountKey, "k");
  // 14:05:30 at +08:00 is 06:05:30 UTC, 1435385130 seconds after the epoch; startMs holds
  // milliseconds.
  EXPECT_EQ(line->server.clock.startMs, 1435385130000.0);
  EXPECT_TRUE(line->server.clock.frozen);
  EXPECT_TRUE(line->server.logRequests);
  EXPECT_FALSE(line->help);
}

TEST(OptionsTest, Defaults) {
  std::string error;
  auto line = sim::parseCommandLine({}, error);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->port, 0);
  // The build's plain database, found beside the executable rather than by a built-in path.
  EXPECT_EQ(
      std::filesystem::weakly_canonical(line->server.database),
      std::filesystem::weakly_canonical(testing_support::buildDir() / "data" / "20150627b.db"));
  // No --account-key means no key at all, which differs from an empty key: RefusesBadValues has
  // that one turned down.
  EXPECT_FALSE(line->server.accountKey);
  EXPECT_FALSE(line->server.clock.startMs);
  EXPECT_FALSE(line->server.clock.frozen);
}

TEST(OptionsTest, RefusesBadValues) {
  // Each row needs at least one element, because the failure messages read args[0]. The port rows
  // fall outside 0 to 65535 on both sides, and --port or --db as the last argument lacks its
  // value.
  const Args cases[] = {{"--port"},
                        {"--port", "x"},
                        {"--port", "70000"},
                        {"--port", "-1"},
                        {"--seed", "many"},
                        {"--time", "soon"},
                        {"--account-key", ""},
                        {"--bogus"},
                        {"--db"}};
  for (const Args& args : cases) {
    // Declared inside the loop so that a message left by one refusal cannot pass for the next
    // row's.
    std::string error;
    EXPECT_FALSE(sim::parseCommandLine(args, error)) << args[0];
    EXPECT_FALSE(error.empty()) << args[0];
  }
}

TEST(OptionsTest, HelpNamesEveryOptionEndpointAndControl) {
  std::string error;
  auto line = sim::parseCommandLine({"--help"}, error);
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->help);
  const std::string help = sim::helpText();
  // Looked up as plain substrings, so the order and layout of the help may change freely; a new
  // option or endpoint needs its own entry here to be covered.
  for (const char* word : {"--port",
                           "--db",
                           "--seed",
                           "--account-key",
                           "--time",
                           "--frozen-clock",
                           "--log",
                           "--help",
                           "/ltaodataservice/BusArrival",
                           "/staticmap",
                           "/geocode/search",
                           "/geocode/reverse",
                           "/__sim/time",
                           "/__sim/advance",
                           "/__sim/stop/CODE",
                           "/__sim/staticmap",
                           "/__sim/geocode",
                           "/__sim/faults",
                           "/__sim/reset",
                           "/__sim/requests",
                           "listening on 127.0.0.1:PORT"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
}

}  // namespace
