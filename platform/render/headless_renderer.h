#pragma once
// The headless backend: the CPU rasteriser (cpu_renderer.h) drawing into memory. It needs no
// display server and loads no graphics driver. The same scene gives the same pixels run after
// run; readPixels() returns the last frame.

#include <memory>
#include <string>

#include "platform/render/renderer.h"

namespace platform::render {

// A renderer of `width` × `height` device pixels; null with `error` set when it cannot be
// made.
std::unique_ptr<Renderer> createHeadlessRenderer(int width, int height, std::string* error);

}  // namespace platform::render
