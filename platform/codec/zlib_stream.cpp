/*
 * Compresses a buffer in one call, and inflates one in 16 KB steps so that the output limit is
 * enforced while the data grows. Only a run that reaches the end of the stream returns bytes.
 */
#include "platform/codec/zlib_stream.h"

#include <zlib.h>

#include <array>

namespace platform::codec {

std::vector<std::uint8_t> deflateZlib(std::span<const std::uint8_t> bytes) {
  // compressBound gives the worst case; compress2 then overwrites size with the real length, to
  // which the buffer is cut below.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<std::uint8_t> out(size);
  // compress2 only fails on a too-small buffer or bad level, neither possible here.
  compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()),
            Z_DEFAULT_COMPRESSION);
  out.resize(size);
  return out;
}

std::optional<std::vector<std::uint8_t>> inflateZlib(std::span<const std::uint8_t> bytes,
                                                     std::size_t maxOutput) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return std::nullopt;
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());

  std::vector<std::uint8_t> out;
  std::array<std::uint8_t, 16384> chunk{};
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunk.size());
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    std::size_t produced = chunk.size() - stream.avail_out;
    // Tested before appending, so out does not grow past maxOutput. The status set here only has
    // to differ from Z_STREAM_END.
    if (out.size() + produced > maxOutput) {
      status = Z_MEM_ERROR;
      break;
    }
    out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(produced));
    // No progress with input left means a truncated stream.
    if (status == Z_OK && produced == 0 && stream.avail_in == 0) {
      status = Z_BUF_ERROR;
      break;
    }
  }
  // Every way out of the loop passes here, releasing zlib's internal state.
  inflateEnd(&stream);
  if (status != Z_STREAM_END) return std::nullopt;
  return out;
}

}  // namespace platform::codec
