#pragma once
// A PNG writer that reads the picture where it lies, a row at a time: it keeps no copy of the
// picture (the frame of a headless run is megabytes), only five filtered rows and the
// compressor's state, and the PNG itself as it grows.

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// 8-bit RGBA, rows top to bottom, no padding: a Bitmap's pixels or a renderer's frame.
struct BitmapView {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> rgba;  // width * height * 4 bytes
};

// The PNG of the picture (colour type 6, 8 bits, no interlace); empty when the view is empty
// or holds fewer bytes than its size asks for.
std::vector<std::uint8_t> writePng(const BitmapView& picture);

}  // namespace platform
