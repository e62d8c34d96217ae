/*
 * Makes a centred window and then gives it its icon. The icon is optional: each way it can fail
 * returns quietly, and the window is handed back to the caller, who owns it, all the same.
 */
#include "platform/render/sdl_window.h"

#include <SDL.h>

#include <optional>

#include "platform/codec/bitmap.h"

namespace platform::render {

namespace {

void setWindowIcon(SDL_Window* window, const std::string& iconFile) {
  if (iconFile.empty()) return;
  std::optional<Bitmap> icon = loadImageFile(iconFile);
  if (!icon || icon->empty()) return;
  // The surface borrows the bitmap's pixels, so `icon` must outlive it. A row is four bytes per
  // pixel, 256 for an icon 64 wide.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      icon->rgba.data(), icon->width, icon->height, 32, icon->width * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);  // SDL keeps its own copy
  SDL_FreeSurface(surface);
}

}  // namespace

SDL_Window* createSdlWindow(const WindowOptions& options, std::string* error) {
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, options.width, options.height,
                                        SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    if (error != nullptr) *error = std::string("SDL window: ") + SDL_GetError();
    return nullptr;
  }
  setWindowIcon(window, options.iconFile);
  return window;
}

}  // namespace platform::render
