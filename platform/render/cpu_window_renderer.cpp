#include "platform/render/cpu_window_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace platform::render {

namespace {

// Copies the overlap of an RGBA frame (top row first, `width` × `height`) into a surface.
// 32-bit surfaces of 8-bit channels (what X servers and Wayland give) are packed here, as
// their masks say; others go through SDL's general conversion.
bool copyFrame(const std::uint8_t* rgba, int width, int height, SDL_Surface* surface) {
  const int w = std::min(width, surface->w), h = std::min(height, surface->h);
  if (w <= 0 || h <= 0) return true;
  const SDL_PixelFormat* f = surface->format;
  const auto srcPitch = static_cast<std::size_t>(width) * 4;
  auto* dstBase = static_cast<std::uint8_t*>(surface->pixels);
  if (f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0) {
    const std::uint32_t opaque = f->Amask;  // a window is opaque: alpha, if kept, is full
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* src = rgba + static_cast<std::size_t>(y) * srcPitch;
      std::uint32_t* dst =
          reinterpret_cast<std::uint32_t*>(dstBase + static_cast<std::size_t>(y) * surface->pitch);
      for (int x = 0; x < w; ++x, src += 4) {
        dst[x] = (std::uint32_t{src[0]} << f->Rshift) | (std::uint32_t{src[1]} << f->Gshift) |
                 (std::uint32_t{src[2]} << f->Bshift) | opaque;
      }
    }
    return true;
  }
  // The frame's alpha is not the window's: the general path is given it as opaque as the
  // window shows it, a row at a time through a small buffer.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 4);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = rgba + static_cast<std::size_t>(y) * srcPitch;
    for (int x = 0; x < w; ++x) {
      std::memcpy(&row[static_cast<std::size_t>(x) * 4], src + static_cast<std::size_t>(x) * 4, 3);
      row[static_cast<std::size_t>(x) * 4 + 3] = 255;
    }
    if (SDL_ConvertPixels(w, 1, SDL_PIXELFORMAT_RGBA32, row.data(), w * 4, f->format,
                          dstBase + static_cast<std::size_t>(y) * surface->pitch,
                          surface->pitch) != 0)
      return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<CpuWindowRenderer> CpuWindowRenderer::createWindowed(const WindowOptions& options,
                                                                     std::string* error) {
  auto video = std::make_unique<SdlVideo>(SdlVideo::Mode::kWindowed);
  if (!video->ok()) {
    if (error != nullptr) *error = video->error();
    return nullptr;
  }
  // Left to itself, SDL backs a window's surface with a texture of its GPU renderer, which is
  // exactly the OpenGL this backend stays clear of.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Window* window = createSdlWindow(options, error);
  if (window == nullptr) return nullptr;
  if (SDL_GetWindowSurface(window) == nullptr) {
    if (error != nullptr) *error = std::string("SDL window surface: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    return nullptr;
  }
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window, &w, &h);
  return std::unique_ptr<CpuWindowRenderer>(new CpuWindowRenderer(std::move(video), window, w, h));
}

CpuWindowRenderer::CpuWindowRenderer(std::unique_ptr<SdlVideo> video, SDL_Window* window, int width,
                                     int height)
    : video_(std::move(video)), window_(window), frame_(width, height) {}

CpuWindowRenderer::~CpuWindowRenderer() {
  SDL_DestroyWindow(window_);
}

void CpuWindowRenderer::followDrawableSize() {
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  if (w > 0 && h > 0 && (w != frame_.pixelWidth() || h != frame_.pixelHeight()))
    frame_.resize(w, h);
}

void CpuWindowRenderer::resize(int width, int height) {
  // A window's drawable is what the system made it.
  (void)width;
  (void)height;
  followDrawableSize();
}

std::string CpuWindowRenderer::describe() const {
  return "cpu, " + std::to_string(pixelWidth()) + "x" + std::to_string(pixelHeight()) + ", window";
}

std::unique_ptr<NativeTexture> CpuWindowRenderer::createTexture(const Bitmap& pixels) {
  return frame_.createTexture(pixels);
}

std::unique_ptr<NativeTexture> CpuWindowRenderer::createTextureInPlace(const Bitmap& pixels) {
  return frame_.createTextureInPlace(pixels);
}

void CpuWindowRenderer::beginFrame(Color8 clearColor) {
  followDrawableSize();
  frame_.beginFrame(clearColor);
  frameOpen_ = true;
}

void CpuWindowRenderer::setClip(const std::optional<PixelRect>& clip) {
  frame_.setClip(clip);
}

void CpuWindowRenderer::drawTriangles(NativeTexture* texture, std::span<const Vertex> vertices,
                                      std::span<const int> indices) {
  frame_.drawTriangles(texture, vertices, indices);
}

void CpuWindowRenderer::endFrame() {
  if (!frameOpen_) return;
  frameOpen_ = false;
  frame_.endFrame();
  present();
}

bool CpuWindowRenderer::present() {
  // After a resize SDL makes the surface again at the new size; a frame drawn at the old one
  // shows where it overlaps, and the resize's own frame follows.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return false;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  const bool copied =
      copyFrame(frame_.pixels().data(), frame_.pixelWidth(), frame_.pixelHeight(), surface);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return copied && SDL_UpdateWindowSurface(window_) == 0;
}

std::optional<Bitmap> CpuWindowRenderer::readPixels() {
  return frame_.readPixels();
}

}  // namespace platform::render
