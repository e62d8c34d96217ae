#pragma once
// The SDL2 backend: draws with SDL's renderer (OpenGL or GLES where there is a GPU driver,
// SDL's software renderer otherwise) into a target texture the size of the drawable, then
// copies it to the window and presents it. Drawing into a texture lets a frame be read back
// at any time, the same way in a window and headless.

#include <memory>
#include <optional>
#include <string>

#include "platform/render/renderer.h"
#include "platform/render/sdl_video.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace platform::render {

class SdlRenderer : public Renderer {
public:
  struct Options {
    std::string title = "Velombar";
    std::string iconFile;  // the window's icon (PNG); a missing or bad file leaves SDL's own
    int width = 480;       // window size in screen units (pixels without high-DPI scaling)
    int height = 800;
    bool software = false;  // SDL's software renderer instead of the GPU
  };

  // A window of its own; null with `error` set when SDL cannot make one.
  static std::unique_ptr<SdlRenderer> createWindowed(const Options& options, std::string* error);
  ~SdlRenderer() override;

  SDL_Window* window() const { return window_; }

  int pixelWidth() const override { return width_; }
  int pixelHeight() const override { return height_; }
  std::string describe() const override;
  void resize(int width, int height) override;
  std::unique_ptr<NativeTexture> createTexture(const Bitmap& pixels) override;
  void beginFrame(Color8 clearColor) override;
  void setClip(const std::optional<PixelRect>& clip) override;
  void drawTriangles(NativeTexture* texture, std::span<const Vertex> vertices,
                     std::span<const int> indices) override;
  void endFrame() override;
  std::optional<Bitmap> readPixels() override;
  void finish() override;

protected:
  // Takes ownership of the window and renderer. `present` copies each frame to the window.
  SdlRenderer(std::unique_ptr<SdlVideo> video, SDL_Window* window, SDL_Renderer* renderer,
              int width, int height, bool present);
  // Makes (again) the target texture at the current size; false when SDL refuses.
  bool makeTarget();
  // Drawable size changed (high-DPI move, resize): for windows only.
  void followDrawableSize();

  static SDL_Renderer* makeSdlRenderer(SDL_Window* window, bool software, std::string* error);

private:
  std::unique_ptr<SdlVideo> video_;
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* target_ = nullptr;
  int width_, height_;
  bool present_;
  bool frameOpen_ = false;
};

}  // namespace platform::render
