#include "platform/render/headless_renderer.h"

#include <SDL.h>

#include <utility>

#include "platform/render/sdl_renderer.h"

namespace platform::render {

std::unique_ptr<Renderer> createHeadlessRenderer(int width, int height, std::string* error) {
  auto video = std::make_unique<SdlVideo>(SdlVideo::Mode::kHeadless);
  if (!video->ok()) {
    if (error != nullptr) *error = video->error();
    return nullptr;
  }
  // The window only carries the graphics context; frames go to a texture of their own size.
  SDL_Window* window = SDL_CreateWindow("velombar-headless", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
  if (window == nullptr) {
    if (error != nullptr) *error = std::string("SDL window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_Renderer* renderer = SdlRenderer::makeSdlRenderer(window, false, error);
  if (renderer == nullptr) {
    SDL_DestroyWindow(window);
    return nullptr;
  }
  std::unique_ptr<SdlRenderer> result(
      new SdlRenderer(std::move(video), window, renderer, width, height, false));
  if (!result->makeTarget()) {
    if (error != nullptr) *error = std::string("SDL target texture: ") + SDL_GetError();
    return nullptr;
  }
  return result;
}

}  // namespace platform::render
