// The velombar-sim program itself, as scripts start it: port 0, the first line on stdout,
// real HTTP, and a clean exit on SIGTERM.

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/sim/fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/paths.h"

namespace {

// velombar-sim of the build with its stdout and stderr on a pipe.
class Program : public testing_support::ChildProcess {
public:
  // Both streams share one pipe, so readLine and readAll return a message whichever of the two the
  // program writes it to.
  explicit Program(std::vector<std::string> args)
      : ChildProcess(testing_support::buildDir() / "sim" / "velombar-sim", std::move(args),
                     Errors::kOnThePipe) {}
};

TEST(ProcessTest, ServesOnTheAnnouncedPortAndStopsOnSigterm) {
  sim_test::FixtureDatabase db;
  // The frozen clock makes the expected Date exact: 14:05:30 at +08:00 is 06:05:30 GMT, however
  // long the program takes to start.
  Program sim({"--port", "0", "--db", db.path().string(), "--time", "2015-06-27T14:05:30+08:00",
               "--frozen-clock", "--seed", "5"});
  ASSERT_TRUE(sim.started());
  // With --port 0 the system picks the port, so this line has to be read before a client can be
  // made.
  std::string first = sim.readLine();
  const std::string prefix = "listening on 127.0.0.1:";
  // rfind with position 0 matches at the start of the text or not at all. It is an ASSERT because
  // substr and stoi below need the prefix to be there.
  ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
  int port = std::stoi(first.substr(prefix.size()));
  ASSERT_GT(port, 0);

  httplib::Client client("127.0.0.1", port);
  auto res = client.Get("/ltaodataservice/BusArrival?BusStopID=90031");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Date"), "Sat, 27 Jun 2015 06:05:30 GMT");
  EXPECT_EQ(nlohmann::json::parse(res->body)["Services"].size(), 2u);

  // Left to its default action, SIGTERM would end the process by signal, so a status of 0 means
  // the program caught it and returned normally.
  sim.signal(SIGTERM);
  EXPECT_EQ(sim.wait(), 0);
}

// The demo gives the key through the environment so that it never shows on a command line.
TEST(ProcessTest, TakesTheAccountKeyFromTheEnvironment) {
  sim_test::FixtureDatabase db;
  // The child inherits the environment as it starts, so the key is set before the constructor and
  // removed right after it. Programs started later by this test process then run without a key.
  setenv("VELOMBAR_SIM_ACCOUNT_KEY", "k3y-from-env", 1);
  Program sim({"--port", "0", "--db", db.path().string()});
  unsetenv("VELOMBAR_SIM_ACCOUNT_KEY");
  ASSERT_TRUE(sim.started());
  const std::string first = sim.readLine();
  const std::string prefix = "listening on 127.0.0.1:";
  ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
  httplib::Client client("127.0.0.1", std::stoi(first.substr(prefix.size())));
  const std::string path = "/ltaodataservice/BusArrival?BusStopID=90031";
  auto without = client.Get(path);
  ASSERT_TRUE(without);
  EXPECT_EQ(without->status, 401);
  auto with = client.Get(path, {{"AccountKey", "k3y-from-env"}});
  ASSERT_TRUE(with);
  EXPECT_EQ(with->status, 200);
  sim.signal(SIGTERM);
  EXPECT_EQ(sim.wait(), 0);
}

TEST(ProcessTest, HelpAndBadCommandLines) {
  {
    // The braces end one child's life before the next one starts.
    Program help({"--help"});
    ASSERT_TRUE(help.started());
    std::string text = help.readAll();
    EXPECT_NE(text.find("/ltaodataservice/BusArrival"), std::string::npos);
    EXPECT_EQ(help.wait(), 0);
  }
  {
    // An unusable option value exits with 2 and names the option, whereas a database that can't be
    // opened exits with 1.
    Program bad({"--port", "many"});
    ASSERT_TRUE(bad.started());
    EXPECT_NE(bad.readAll().find("--port"), std::string::npos);
    EXPECT_EQ(bad.wait(), 2);
  }
  {
    // A path inside a new temporary directory can't exist by accident.
    testing_support::TempDir dir;
    Program missing({"--db", (dir.path() / "none.db").string()});
    ASSERT_TRUE(missing.started());
    EXPECT_NE(missing.readAll().find("none.db"), std::string::npos);
    EXPECT_EQ(missing.wait(), 1);
  }
}

}  // namespace
