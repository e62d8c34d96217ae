#include "platform/codec/zlib_stream.h"

#include <zlib.h>

#include <array>

#include "platform/device/secret_text.h"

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

bool inflateZlibInto(std::span<const std::uint8_t> bytes, std::size_t maxOutput,
                     const std::function<void(std::span<const std::uint8_t>)>& sink) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());

  std::size_t total = 0;
  std::array<std::uint8_t, 16384> chunk{};
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunk.size());
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    std::size_t produced = chunk.size() - stream.avail_out;
    if (total + produced > maxOutput) {
      status = Z_MEM_ERROR;
      break;
    }
    total += produced;
    sink({chunk.data(), produced});
    // No progress with input left means a truncated stream.
    if (status == Z_OK && produced == 0 && stream.avail_in == 0) {
      status = Z_BUF_ERROR;
      break;
    }
  }
  inflateEnd(&stream);
  wipeBytes(chunk.data(), chunk.size());
  return status == Z_STREAM_END;
}

std::optional<std::vector<std::uint8_t>> inflateZlib(std::span<const std::uint8_t> bytes,
                                                     std::size_t maxOutput) {
  std::vector<std::uint8_t> out;
  const bool ok = inflateZlibInto(bytes, maxOutput, [&out](std::span<const std::uint8_t> piece) {
    out.insert(out.end(), piece.begin(), piece.end());
  });
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace platform::codec
