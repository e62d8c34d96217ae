// The velombar-sim program itself, as scripts start it: port 0, the first line on stdout,
// real HTTP, and a clean exit on SIGTERM.

#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/sim/fixture.h"
#include "tests/support/paths.h"

extern char** environ;

namespace {

// A child process with its stdout and stderr on a pipe.
class Program {
public:
  explicit Program(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string path = (testing_support::buildDir() / "sim" / "velombar-sim").string();
    std::vector<char*> argv{path.data()};
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
  }
  ~Program() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }

  bool started() const { return pid_ > 0; }
  // One line of output; empty when the program ends or says nothing for a long while.
  std::string readLine() {
    std::string line;
    char c;
    for (;;) {
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 30'000) <= 0) return line;
      if (read(out_, &c, 1) != 1 || c == '\n') return line;
      line += c;
    }
  }
  // Everything up to the end of the output.
  std::string readAll() {
    std::string all;
    char buffer[4096];
    for (;;) {
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 30'000) <= 0) return all;
      ssize_t n = read(out_, buffer, sizeof buffer);
      if (n <= 0) return all;
      all.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // The exit status, after waiting for the end.
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  void signal(int sig) { kill(pid_, sig); }

private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool exited_ = false;
};

TEST(ProcessTest, ServesOnTheAnnouncedPortAndStopsOnSigterm) {
  sim_test::FixtureDatabase db;
  Program sim({"--port", "0", "--db", db.path().string(), "--time", "2015-06-27T14:05:30+08:00",
               "--frozen-clock", "--seed", "5"});
  ASSERT_TRUE(sim.started());
  std::string first = sim.readLine();
  const std::string prefix = "listening on 127.0.0.1:";
  ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
  int port = std::stoi(first.substr(prefix.size()));
  ASSERT_GT(port, 0);

  httplib::Client client("127.0.0.1", port);
  auto res = client.Get("/ltaodataservice/BusArrival?BusStopID=90031");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Date"), "Sat, 27 Jun 2015 06:05:30 GMT");
  EXPECT_EQ(nlohmann::json::parse(res->body)["Services"].size(), 2u);

  sim.signal(SIGTERM);
  EXPECT_EQ(sim.wait(), 0);
}

// The demo gives the key through the environment so that it never shows on a command line.
TEST(ProcessTest, TakesTheAccountKeyFromTheEnvironment) {
  sim_test::FixtureDatabase db;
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
    Program help({"--help"});
    ASSERT_TRUE(help.started());
    std::string text = help.readAll();
    EXPECT_NE(text.find("/ltaodataservice/BusArrival"), std::string::npos);
    EXPECT_EQ(help.wait(), 0);
  }
  {
    Program bad({"--port", "many"});
    ASSERT_TRUE(bad.started());
    EXPECT_NE(bad.readAll().find("--port"), std::string::npos);
    EXPECT_EQ(bad.wait(), 2);
  }
  {
    testing_support::TempDir dir;
    Program missing({"--db", (dir.path() / "none.db").string()});
    ASSERT_TRUE(missing.started());
    EXPECT_NE(missing.readAll().find("none.db"), std::string::npos);
    EXPECT_EQ(missing.wait(), 1);
  }
}

}  // namespace
