#pragma once
// Keeps SDL's video subsystem initialised while any holder lives. The headless backend asks
// for SDL's "offscreen" driver (no display server needed) unless SDL_VIDEODRIVER says
// otherwise; the first holder decides the driver for the process.

#include <string>

namespace platform::render {

class SdlVideo {
public:
  // kEvents: only SDL's event queue (a headless run's quit on Ctrl+C, events tests push).
  enum class Mode { kWindowed, kHeadless, kEvents };

  explicit SdlVideo(Mode mode);
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

private:
  bool ok_ = false;
  unsigned subsystems_ = 0;
  std::string error_;
};

}  // namespace platform::render
