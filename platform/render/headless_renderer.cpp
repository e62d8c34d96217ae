/*
 * Refuses sizes below 1, which CpuRenderer would raise to 1, and otherwise returns the CPU
 * backend, leaving error untouched.
 */
#include "platform/render/headless_renderer.h"

#include "platform/render/cpu_renderer.h"

namespace platform::render {

std::unique_ptr<Renderer> createHeadlessRenderer(int width, int height, std::string* error) {
  if (width <= 0 || height <= 0) {
    if (error != nullptr) {
      *error = "headless drawable of " + std::to_string(width) + "x" + std::to_string(height);
    }
    return nullptr;
  }
  return createCpuRenderer(width, height);
}

}  // namespace platform::render
