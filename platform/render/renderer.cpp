/*
 * Gives the renderer its default constructor, which also starts its lifetime.
 */
#include "platform/render/renderer.h"

namespace platform::render {

Renderer::Renderer() = default;

}  // namespace platform::render
