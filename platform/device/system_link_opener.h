#pragma once
// Opens links with a named handler program (xdg-open by default; the desktop's run uses
// GioLinkOpener instead), started directly (posix_spawnp, no shell), with the link as its one
// argument, stdin on /dev/null, no other descriptor of the app's beyond 0-2, and a clean
// environment: only what a desktop handler needs (display, session, locale, PATH, HOME),
// never the app's keys.

#include <sys/types.h>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/link_opener.h"

namespace platform {

class SystemLinkOpener final : public LinkOpener {
public:
  // program is looked up on PATH unless it holds a '/'.
  explicit SystemLinkOpener(std::string program = "xdg-open");
  // Collects handlers that have finished; never waits for one still running.
  ~SystemLinkOpener() override;

  bool open(std::string_view url) override;

  // Waits until every handler started so far has finished (tests).
  void waitForHandlers();

  // The entries of `from` (an environ-style list) that a handler is given.
  static std::vector<std::string> handlerEnvironment(char** from);

private:
  void reapFinished();

  std::string program_;
  std::vector<pid_t> children_;
};

}  // namespace platform
