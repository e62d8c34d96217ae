#pragma once
// Programs of the build started as child processes, for the tests and the benchmarks (header
// only, so a benchmark needs no test library): the standard output (and, when asked, the
// standard error) comes back on a pipe, and the child is killed and reaped with the object
// unless it was waited for. No shell is involved.
//
//   SimProcess  velombar-sim as the demo starts it: on port 0, the port read from the first
//               line it prints ("listening on 127.0.0.1:PORT").

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace testing_support {

class ChildProcess {
public:
  enum class Errors { kInherited, kOnThePipe };

  // `args` follow the program's own path; the environment is the caller's.
  ChildProcess(const std::filesystem::path& program, std::vector<std::string> args,
               Errors errors = Errors::kInherited) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (errors == Errors::kOnThePipe) {
      posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    }
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string path = program.string();
    std::vector<char*> argv{path.data()};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
  }
  ~ChildProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }

  // One line of output without its end; what came so far when the output ends or the child
  // says nothing for `timeoutMs`.
  std::string readLine(int timeoutMs = 30'000) {
    std::string line;
    char c;
    while (waitForOutput(timeoutMs) && read(out_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  // Everything up to the end of the output (or a silence of `timeoutMs`).
  std::string readAll(int timeoutMs = 30'000) {
    std::string all;
    char buffer[4096];
    while (waitForOutput(timeoutMs)) {
      const ssize_t n = read(out_, buffer, sizeof buffer);
      if (n <= 0) break;
      all.append(buffer, static_cast<std::size_t>(n));
    }
    return all;
  }

  void signal(int sig) {
    if (pid_ > 0 && !exited_) kill(pid_, sig);
  }
  // The exit status (128 + the signal for a child a signal ended), after waiting for the end.
  int wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

private:
  bool waitForOutput(int timeoutMs) {
    if (out_ < 0) return false;
    pollfd ready{out_, POLLIN, 0};
    return poll(&ready, 1, timeoutMs) > 0;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  bool exited_ = false;
};

class SimProcess {
public:
  // `program` is the build's velombar-sim; "--port 0" goes before `args`.
  SimProcess(const std::filesystem::path& program, std::vector<std::string> args)
      : process_(program, withFreePort(std::move(args))) {
    if (!process_.started()) return;
    const std::string line = process_.readLine();
    const std::string prefix = "listening on 127.0.0.1:";
    if (line.rfind(prefix, 0) == 0) port_ = std::stoi(line.substr(prefix.size()));
  }

  // 0 when the program did not start or announced no port.
  int port() const { return port_; }
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
  static std::vector<std::string> withFreePort(std::vector<std::string> args) {
    args.insert(args.begin(), {"--port", "0"});
    return args;
  }

  ChildProcess process_;
  int port_ = 0;
};

}  // namespace testing_support
