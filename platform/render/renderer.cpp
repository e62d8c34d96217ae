#include "platform/render/renderer.h"

namespace platform::render {

Renderer::Renderer() : life_(std::make_shared<char>(0)) {}

}  // namespace platform::render
