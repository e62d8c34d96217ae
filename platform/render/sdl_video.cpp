#include "platform/render/sdl_video.h"

#include <SDL.h>

#include <cstdlib>

namespace platform::render {

SdlVideo::SdlVideo(Mode mode) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    if (mode != Mode::kEvents && std::getenv("SDL_VIDEODRIVER") == nullptr) {
      // A headless run earlier in the process must not leave a window offscreen.
      if (mode == Mode::kHeadless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
      } else {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
      }
    }
    // Real fingers arrive as touches; the mouse must not echo them, nor they the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  }
  // SDL counts the initialisations of each subsystem, so each holder quits its own.
  subsystems_ = mode == Mode::kEvents ? SDL_INIT_EVENTS : SDL_INIT_VIDEO | SDL_INIT_EVENTS;
  if (SDL_InitSubSystem(subsystems_) != 0) {
    error_ = std::string("SDL video: ") + SDL_GetError();
    return;
  }
  ok_ = true;
}

SdlVideo::~SdlVideo() {
  if (ok_) SDL_QuitSubSystem(subsystems_);
}

}  // namespace platform::render
