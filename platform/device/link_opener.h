#pragma once
// Opening a link with the system's handler for it (a browser, a store app). The app only
// ever opens http, https and market links; anything else is refused without starting a
// process, so no address can make the device run something else.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// True for http://host..., https://host... and market:... links (scheme in any case) that
// hold no spaces or control characters and are at most 8 KiB long.
bool isOpenableLink(std::string_view url);

class LinkOpener {
public:
  virtual ~LinkOpener() = default;
  // Hands url to the system; false when it is refused or no handler could be started.
  // The app does not wait for, or hear back from, the handler.
  virtual bool open(std::string_view url) = 0;
};

// Records what the app asked to open instead of opening it (tests, headless runs).
class RecordingLinkOpener final : public LinkOpener {
public:
  bool open(std::string_view url) override;
  const std::vector<std::string>& opened() const { return opened_; }
  const std::vector<std::string>& refused() const { return refused_; }

private:
  std::vector<std::string> opened_;
  std::vector<std::string> refused_;
};

}  // namespace platform
