#pragma once
// The window backend without graphics hardware: the CPU rasteriser (cpu_renderer.h) draws
// each frame in memory at the window's drawable size, and the frame is copied into the
// window's own surface (SDL's software framebuffer: shared memory with an X server) and
// shown. No OpenGL library is loaded, so a window costs about what a headless run does, and
// its pixels are those of a headless shot of the same scene.

#include <memory>
#include <optional>
#include <string>

#include "platform/render/cpu_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl_video.h"
#include "platform/render/sdl_window.h"

struct SDL_Window;

namespace platform::render {

class CpuWindowRenderer final : public Renderer {
public:
  // A window of its own; null with `error` set when SDL cannot make one or give it a surface.
  static std::unique_ptr<CpuWindowRenderer> createWindowed(const WindowOptions& options,
                                                           std::string* error);
  ~CpuWindowRenderer() override;

  SDL_Window* window() const { return window_; }

  int pixelWidth() const override { return frame_.pixelWidth(); }
  int pixelHeight() const override { return frame_.pixelHeight(); }
  std::string describe() const override;
  void resize(int width, int height) override;
  std::unique_ptr<NativeTexture> createTexture(const Bitmap& pixels) override;
  std::unique_ptr<NativeTexture> createTextureInPlace(const Bitmap& pixels) override;
  void beginFrame(Color8 clearColor) override;
  void setClip(const std::optional<PixelRect>& clip) override;
  void drawTriangles(NativeTexture* texture, std::span<const Vertex> vertices,
                     std::span<const int> indices) override;
  // Draws the frame's last pixels, then copies the frame to the window and shows it.
  void endFrame() override;
  std::optional<Bitmap> readPixels() override;

private:
  CpuWindowRenderer(std::unique_ptr<SdlVideo> video, SDL_Window* window, int width, int height);
  // The window's drawable size, when it differs from the frame's, becomes the frame's.
  void followDrawableSize();
  // Copies the frame into the window's surface and shows it; false when SDL refuses.
  bool present();

  std::unique_ptr<SdlVideo> video_;  // first made, last gone
  SDL_Window* window_;
  CpuRenderer frame_;
  bool frameOpen_ = false;
};

}  // namespace platform::render
