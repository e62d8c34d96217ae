#pragma once
// Which backend draws a window: SDL's GPU renderer, or the CPU rasteriser presented through
// the window's own surface. Without graphics hardware, SDL's GPU renderer runs on Mesa's
// software OpenGL (llvmpipe and LLVM: tens of MiB resident), slower and far larger than the
// CPU rasteriser, so "auto" takes the GPU only where there is one. Whether there is one is
// told without loading any GL library: a DRI render node this process may open, and Mesa's
// own switch to software (LIBGL_ALWAYS_SOFTWARE).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::render {

enum class RendererChoice { kAuto, kGpu, kCpu };

// "auto", "gpu" or "cpu"; nullopt for anything else.
std::optional<RendererChoice> parseRendererChoice(std::string_view text);
std::string_view rendererChoiceName(RendererChoice choice);

// Whether `driDir` holds a render node ("renderD128", ...) this process can open for reading
// and writing.
bool hasGpuRenderNode(const std::filesystem::path& driDir = "/dev/dri");

// What "auto" stands for here: kGpu with a render node and without LIBGL_ALWAYS_SOFTWARE set
// (to anything but "0"), kCpu otherwise. kGpu and kCpu stand for themselves.
RendererChoice resolveRendererChoice(RendererChoice choice,
                                     const std::filesystem::path& driDir = "/dev/dri");

}  // namespace platform::render
