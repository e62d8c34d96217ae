// Pictures from outside (the static map reply): the bounds check of a PNG's header and image
// data, then the decoder within those bounds. Nothing decoded may exceed the limits.
#include <cstddef>
#include <cstdint>

#include "platform/codec/bitmap.h"
#include "platform/codec/png_bounds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::ImageLimits limits{};
  (void)platform::isRefusedPicture({data, size}, limits);
  auto bitmap = platform::decodeImage({data, size}, limits);
  if (bitmap) {
    if (bitmap->width > limits.maxWidth || bitmap->height > limits.maxHeight ||
        bitmap->rgba.size() != static_cast<std::size_t>(bitmap->width) * bitmap->height * 4 ||
        bitmap->rgba.size() > limits.maxDecodedBytes)
      __builtin_trap();
  }
  return 0;
}
