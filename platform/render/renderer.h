#pragma once
// What the display needs from a graphics backend: textures made from decoded pictures, and
// a frame drawn as runs of textured, vertex-coloured triangles under an optional clip, in
// device pixels with the origin top left. Colours of a texture are multiplied by the vertex
// colour and blended over what lies beneath by their alpha (straight, not premultiplied).
//
// Backends: sdl_renderer.h (a window, SDL's GPU renderer), cpu_renderer.h (headless, into
// memory; headless_renderer.h makes one) and cpu_window_renderer.h (a window without a GPU:
// the CPU's frames shown through the window's surface); renderer_choice.h picks a window's.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/codec/bitmap.h"
#include "platform/device/lifetime.h"

namespace platform::render {

struct Color8 {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  friend bool operator==(const Color8&, const Color8&) = default;
};

struct Vertex {
  float x = 0, y = 0;  // device pixels
  Color8 color;
  float u = 0, v = 0;  // 0..1 across the texture
};

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A picture uploaded to a backend. Destroying it frees the backend's copy.
class NativeTexture {
public:
  virtual ~NativeTexture() = default;
};

class Renderer {
public:
  Renderer();
  virtual ~Renderer() = default;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Lives exactly as long as the renderer: textures remember which renderer uploaded them
  // through it, and a texture outliving its renderer knows not to free its copy.
  const Lifetime& lifetime() const { return life_; }

  // The drawable's size in device pixels.
  virtual int pixelWidth() const = 0;
  virtual int pixelHeight() const = 0;
  // The drawable changed size: a window takes its new size from the system, a headless
  // backend the one given. The next frame is drawn at it.
  virtual void resize(int width, int height) {
    (void)width;
    (void)height;
  }
  // A short description of the backend ("opengl, 480x800", ...).
  virtual std::string describe() const = 0;

  // Null when the backend cannot take the picture (too large, out of memory).
  virtual std::unique_ptr<NativeTexture> createTexture(const Bitmap& pixels) = 0;
  // The same for a picture its caller keeps, unchanged and in place, for as long as the
  // texture lives: a backend that draws from memory reads it there instead of keeping a copy.
  // Others upload it as createTexture does.
  virtual std::unique_ptr<NativeTexture> createTextureInPlace(const Bitmap& pixels) {
    return createTexture(pixels);
  }

  virtual void beginFrame(Color8 clearColor) = 0;
  // Limits the following draws to a rectangle; nullopt draws everywhere.
  virtual void setClip(const std::optional<PixelRect>& clip) = 0;
  // One draw call: triangles given by `indices` into `vertices`; null texture draws the
  // vertex colours alone.
  virtual void drawTriangles(NativeTexture* texture, std::span<const Vertex> vertices,
                             std::span<const int> indices) = 0;
  // Ends the frame: shows it (a window) or keeps it for reading (headless).
  virtual void endFrame() = 0;
  // The last finished frame, top row first; nullopt when the backend cannot read it back.
  virtual std::optional<Bitmap> readPixels() = 0;
  // The last finished frame where it lies, for a backend that draws into memory, so that a
  // shot is written without a copy of it; nullopt for the others (use readPixels). Valid
  // until the next frame begins or the drawable changes size.
  virtual std::optional<BitmapView> framePixels() const { return std::nullopt; }
  // Waits until the graphics hardware (or Mesa's threads) has drawn everything submitted,
  // so that a measurement includes the drawing itself.
  virtual void finish() {}

private:
  Lifetime life_;
};

}  // namespace platform::render
