/*
 * Turns a setting's text into a backend choice and back, and settles an automatic choice for this
 * machine. The environment variable is consulted before the device directory, so the directory is
 * scanned only when the variable leaves the question open.
 */
#include "platform/render/renderer_choice.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace platform::render {

std::optional<RendererChoice> parseRendererChoice(std::string_view text) {
  if (text == "auto") return RendererChoice::kAuto;
  if (text == "gpu") return RendererChoice::kGpu;
  if (text == "cpu") return RendererChoice::kCpu;
  return std::nullopt;
}

std::string_view rendererChoiceName(RendererChoice choice) {
  switch (choice) {
    case RendererChoice::kGpu:
      return "gpu";
    case RendererChoice::kCpu:
      return "cpu";
    case RendererChoice::kAuto:
      break;
  }
  return "auto";
}

bool hasGpuRenderNode(const std::filesystem::path& driDir) {
  // The error_code overloads make a missing or unreadable directory end the loop and count as
  // having no node, instead of throwing.
  std::error_code ec;
  for (std::filesystem::directory_iterator it(driDir, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!it->path().filename().string().starts_with("renderD")) continue;
    // A node the process may not open (no access to the GPU's group) is as good as none.
    const int fd = ::open(it->path().c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    ::close(fd);
    return true;
  }
  return false;
}

RendererChoice resolveRendererChoice(RendererChoice choice, const std::filesystem::path& driDir) {
  if (choice != RendererChoice::kAuto) return choice;
  const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  // Unset, empty and "0" leave the decision to the node search; "1", or even "false", gives kCpu.
  if (software != nullptr && software[0] != '\0' && std::string_view(software) != "0")
    return RendererChoice::kCpu;
  return hasGpuRenderNode(driDir) ? RendererChoice::kGpu : RendererChoice::kCpu;
}

}  // namespace platform::render
