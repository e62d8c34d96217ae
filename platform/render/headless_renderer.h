#pragma once
// The headless backend: the SDL backend drawing into memory through a hidden window of
// SDL's offscreen driver (EGL with Mesa's OpenGL when present, SDL's software renderer
// otherwise). It needs no display server. The same scene gives the same pixels run after
// run; readPixels() returns the last frame.

#include <memory>
#include <string>

#include "platform/render/renderer.h"

namespace platform::render {

// A renderer of `width` × `height` device pixels; null with `error` set when SDL fails.
std::unique_ptr<Renderer> createHeadlessRenderer(int width, int height, std::string* error);

}  // namespace platform::render
