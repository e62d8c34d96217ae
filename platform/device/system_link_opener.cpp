#include "platform/device/system_link_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <cerrno>
#include <csignal>

extern char** environ;

namespace platform {

namespace {

// What a desktop link handler needs to find the display, the session and the rider's
// browser; nothing else of the app's environment (keys, data texts) goes to the child.
bool passedToHandler(std::string_view entry) {
  static constexpr std::string_view kNames[] = {"PATH",
                                                "HOME",
                                                "USER",
                                                "LOGNAME",
                                                "LANG",
                                                "LANGUAGE",
                                                "DISPLAY",
                                                "WAYLAND_DISPLAY",
                                                "XAUTHORITY",
                                                "BROWSER",
                                                "DBUS_SESSION_BUS_ADDRESS",
                                                "DESKTOP_SESSION",
                                                "TMPDIR",
                                                "SHELL",
                                                "TERM"};
  const std::size_t equals = entry.find('=');
  // An entry without '=' has no name to compare and is not passed on.
  if (equals == std::string_view::npos) return false;
  const std::string_view name = entry.substr(0, equals);
  if (name.starts_with("XDG_") || name.starts_with("LC_")) return true;
  for (std::string_view allowed : kNames)
    if (name == allowed) return true;
  return false;
}

}  // namespace

std::vector<std::string> SystemLinkOpener::handlerEnvironment(char** from) {
  std::vector<std::string> out;
  // The list ends with a null pointer; a null list gives an empty result.
  for (char** entry = from; entry && *entry; ++entry) {
    if (passedToHandler(*entry)) out.emplace_back(*entry);
  }
  return out;
}

SystemLinkOpener::SystemLinkOpener(std::string program) : program_(std::move(program)) {}

SystemLinkOpener::~SystemLinkOpener() {
  reapFinished();
}

bool SystemLinkOpener::open(std::string_view url) {
  reapFinished();
  if (!isOpenableLink(url)) return false;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Nothing of the app's beyond standard input, output and error: not its sockets, pipes or
  // kept-alive connections, whether or not they were opened close-on-exec.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // The handler starts with default signal handling and nothing blocked, whatever the
  // app's threads have set up.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::string link(url);
  char* argv[] = {program_.data(), link.data(), nullptr};
  std::vector<std::string> environment = handlerEnvironment(environ);
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  int error = posix_spawnp(&pid, program_.c_str(), &actions, &attributes, argv, envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;
  children_.push_back(pid);
  return true;
}

void SystemLinkOpener::waitForHandlers() {
  for (pid_t pid : children_) {
    // A signal can interrupt the wait, which is then repeated; any other error ends it, for
    // instance when the child has already been collected.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  children_.clear();
}

void SystemLinkOpener::reapFinished() {
  std::erase_if(children_, [](pid_t pid) {
    pid_t done = ::waitpid(pid, nullptr, WNOHANG);
    // waitpid returns 0 for a handler still running, which stays in the list. One just collected
    // is dropped, and so is one that can no longer be waited for; after an interruption the pid is
    // kept for the next call.
    return done == pid || (done < 0 && errno != EINTR);
  });
}

}  // namespace platform
