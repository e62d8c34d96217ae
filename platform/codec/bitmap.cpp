/*
 * Converts between encoded images and RGBA pixels in memory, and loads and saves them as files.
 * Failures come back as an empty result or false, without a reason.
 */
#include "platform/codec/bitmap.h"

#include <stb/stb_image.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "platform/device/whole_file.h"

namespace platform {

// Packs red into the top byte and alpha into the lowest: 255, 128, 0, 255 gives 0xFF8000FF.
// Outside the picture it returns 0, the same as a fully transparent black pixel.
std::uint32_t Bitmap::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

std::optional<Bitmap> decodeImage(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
  // The decoder takes its length as an int, so larger input must be refused before the cast.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
  if (!checkPng(bytes, limits).within()) return std::nullopt;
  int w = 0, h = 0, channels = 0;
  // The final 4 makes the decoder return four channels whatever the file holds, which the w * h *
  // 4 copy below relies on.
  std::unique_ptr<stbi_uc, void (*)(void*)> data(
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4),
      stbi_image_free);
  if (!data || w <= 0 || h <= 0 || w > limits.maxWidth || h > limits.maxHeight) return std::nullopt;
  Bitmap bitmap;
  bitmap.width = w;
  bitmap.height = h;
  bitmap.rgba.assign(data.get(), data.get() + static_cast<std::size_t>(w) * h * 4);
  return bitmap;
}

// Far above the largest picture of ours (a 4x atlas page).
constexpr std::size_t kMaxImageFileBytes = std::size_t{64} << 20;

std::optional<Bitmap> loadImageFile(const std::string& path) {
  const FileBytes bytes = readFileBytes(path, kMaxImageFileBytes);
  if (!bytes) return std::nullopt;
  return decodeImage(*bytes, kImageFileLimits);
}

std::vector<std::uint8_t> encodePng(const Bitmap& bitmap) {
  return writePng(bitmap.view());
}

// Writes beside the target and renames only after a complete write, so a failed write leaves the
// old file at `path` untouched.
bool writePngFile(const Bitmap& bitmap, const std::string& path) {
  std::vector<std::uint8_t> png = encodePng(bitmap);
  if (png.empty()) return false;
  std::string temp = path + ".part";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < png.size()) {
    const ssize_t n = ::write(fd, png.data() + done, png.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // close() comes first in the test so that it runs even after a short write.
  const bool written = ::close(fd) == 0 && done == png.size();
  return written && std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace platform
