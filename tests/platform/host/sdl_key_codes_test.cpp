// The key codes the window's keys reach the app with: digits from either row of digit keys,
// Backspace and Enter (either one), so that the search keypad can be typed on.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/display/input_events.h"
#include "platform/host/sdl_event_pump.h"

namespace {

TEST(SdlKeyCodes, DigitsBackspaceAndEnterFromEitherRowOfKeys) {
  namespace k = platform::display::key_code;
  const std::pair<SDL_Keycode, int> cases[] = {
      {SDLK_0, '0'},
      {SDLK_9, '9'},
      {SDLK_KP_0, '0'},
      {SDLK_KP_1, '1'},
      {SDLK_KP_5, '5'},
      {SDLK_KP_9, '9'},
      {SDLK_KP_MULTIPLY, '*'},
      {SDLK_BACKSPACE, k::kBackspace},
      {SDLK_RETURN, k::kEnter},
      {SDLK_KP_ENTER, k::kEnter},
      {SDLK_ESCAPE, k::kBack},
      {SDLK_a, 'a'},
      {SDLK_F1, -1},
  };
  for (const auto& [key, code] : cases) {
    EXPECT_EQ(platform::keyCodeOf(key), code) << SDL_GetKeyName(key);
  }
}

}  // namespace
