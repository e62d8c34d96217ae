// velombar-sim: the local stand-in for every outside service of the app.

#include <pthread.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/secret_environment.h"
#include "sim/options.h"
#include "sim/server.h"

int main(int argc, char** argv) {
  std::string error;
  std::optional<sim::CommandLine> line =
      sim::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!line) {
    std::fprintf(stderr, "velombar-sim: %s\n", error.c_str());
    return 2;
  }
  if (line->help) {
    std::fputs(sim::helpText().c_str(), stdout);
    return 0;
  }
  if (line->version) {
    std::printf("velombar-sim %s\n", VELOMBAR_VERSION);
    return 0;
  }
  // The environment keeps the key off the command line, where other users could read it.
  platform::forbidCoreDumps();
  if (auto key = platform::takeSecretVariable("VELOMBAR_SIM_ACCOUNT_KEY");
      !line->server.accountKey && key) {
    line->server.accountKey = std::string(key->view());
  }

  // Signals are taken by one thread that stops the server, so every other thread blocks them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  std::unique_ptr<sim::Server> server = sim::Server::create(line->server, error);
  if (!server) {
    std::fprintf(stderr, "velombar-sim: %s\n", error.c_str());
    return 1;
  }
  int port = server->bind(line->port);
  if (port < 0) {
    std::fprintf(stderr, "velombar-sim: cannot listen on 127.0.0.1:%d\n", line->port);
    return 1;
  }
  std::printf("listening on 127.0.0.1:%d\n", port);
  std::fflush(stdout);

  std::atomic<bool> signalled{false};
  std::thread signalWaiter([&] {
    int received = 0;
    sigwait(&signals, &received);
    signalled = true;
    server->stop();
  });
  bool ok = server->serve();
  // Serving ended on its own: wake the waiter so it can finish.
  // SIGTERM is blocked in every thread and taken by the waiter's sigwait: it wakes the
  // waiter and does not end the process.
  // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread)
  if (!signalled) pthread_kill(signalWaiter.native_handle(), SIGTERM);
  signalWaiter.join();
  return ok ? 0 : 1;
}
