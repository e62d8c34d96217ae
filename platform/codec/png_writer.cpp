/*
 * Encodes an RGBA picture as a PNG held in memory: signature, header chunk, one image data chunk
 * and the end chunk. Each row is filtered five ways, the cheapest result goes through a single
 * deflate stream that spans all rows, and the output is appended straight into the open data
 * chunk. Chunks are opened with a zero length that is patched at closing, so nothing else may be
 * appended between a chunk's data and its close. Failure at any step gives an empty vector.
 */
#include "platform/codec/png_writer.h"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace platform {

// Named, not anonymous: the runtime layer builds in unity batches beside other writers.
namespace png_writer_detail {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A filter's index is also the type byte written before the row, so the order is fixed by the PNG
// format.
constexpr std::size_t kFilters = 5;  // none, sub, up, average, Paeth
constexpr std::size_t kOutputStep = std::size_t{16} * 1024;
using OutputBuffer = std::array<std::uint8_t, kOutputStep>;

void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 24));
  out.push_back(static_cast<std::uint8_t>(value >> 16));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void patchU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value >> 24);
  out[at + 1] = static_cast<std::uint8_t>(value >> 16);
  out[at + 2] = static_cast<std::uint8_t>(value >> 8);
  out[at + 3] = static_cast<std::uint8_t>(value);
}

// Ends the chunk whose length field is at `start`: its length and its CRC of type and data.
void closeChunk(std::vector<std::uint8_t>& out, std::size_t start) {
  // The 8 bytes taken off are the length field and the type. For the header chunk, start is 8 and
  // the size 29, so the length is 13 and the CRC covers 17 bytes.
  const std::size_t length = out.size() - start - 8;
  patchU32(out, start, static_cast<std::uint32_t>(length));
  const uLong crc = crc32(0L, out.data() + start + 4, static_cast<uInt>(length + 4));
  putU32(out, static_cast<std::uint32_t>(crc));
}

std::size_t openChunk(std::vector<std::uint8_t>& out, const char (&type)[5]) {
  // An index and not a pointer, because the vector may reallocate as the chunk grows.
  const std::size_t start = out.size();
  putU32(out, 0);
  out.insert(out.end(), type, type + 4);
  return start;
}

std::uint8_t paeth(int a, int b, int c) {
  // Picks the neighbour nearest to a + b - c, with ties going to a, then b. For a = 10, b = 20, c
  // = 12 the estimate is 18, the distances are 8, 2 and 6, and 20 is returned.
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// Row y filtered each way into rows[f] (type byte first); the index of the one whose bytes,
// read as signed, sum smallest: the usual guess at what compresses best.
std::size_t filterRow(const std::uint8_t* row, const std::uint8_t* above, std::size_t bytes,
                      std::array<std::vector<std::uint8_t>, kFilters>& rows) {
  constexpr std::size_t kPixel = 4;
  std::size_t best = 0;
  std::uint64_t bestCost = std::numeric_limits<std::uint64_t>::max();
  for (std::size_t f = 0; f < kFilters; ++f) {
    std::uint8_t* out = rows[f].data();
    out[0] = static_cast<std::uint8_t>(f);
    std::uint64_t cost = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
      // a, b and c are the same channel of the pixel to the left, above, and above left.
      // Neighbours outside the picture count as 0. They come from the unfiltered rows, as the
      // decoder will have restored them by then.
      const int a = i >= kPixel ? row[i - kPixel] : 0;
      const int b = above ? above[i] : 0;
      const int c = above && i >= kPixel ? above[i - kPixel] : 0;
      int predicted = 0;
      switch (f) {
        case 1:
          predicted = a;
          break;
        case 2:
          predicted = b;
          break;
        case 3:
          predicted = (a + b) / 2;
          break;
        case 4:
          predicted = paeth(a, b, c);
          break;
        default:
          break;
      }
      // The difference wraps modulo 256, which the decoder undoes by adding: 5 - 250 is stored as
      // 11. Read as signed, a stored 255 costs 1, so small steps either way are cheap.
      const auto value = static_cast<std::uint8_t>(row[i] - predicted);
      out[i + 1] = value;
      cost +=
          static_cast<std::uint64_t>(std::abs(static_cast<int>(static_cast<std::int8_t>(value))));
    }
    // Strictly less, so on a tie the lower filter number wins; on the first row "up" equals "none"
    // and is never picked.
    if (cost < bestCost) {
      bestCost = cost;
      best = f;
    }
  }
  return best;
}

// Deflates `input` (Z_FINISH when last) onto the end of out.
bool deflateOnto(z_stream& zs, std::vector<std::uint8_t>& out, OutputBuffer& buffer,
                 const std::uint8_t* input, std::size_t size, bool last) {
  zs.next_in = const_cast<Bytef*>(input);  // zlib's interface is not const; it only reads
  zs.avail_in = static_cast<uInt>(size);
  const int flush = last ? Z_FINISH : Z_NO_FLUSH;
  for (;;) {
    zs.next_out = buffer.data();
    zs.avail_out = static_cast<uInt>(buffer.size());
    const int rc = ::deflate(&zs, flush);
    out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - zs.avail_out));
    if (rc == Z_STREAM_END) return true;
    // Z_BUF_ERROR only means that no progress was possible, as when the previous call took all
    // input and exactly filled the buffer.
    if (rc != Z_OK && rc != Z_BUF_ERROR) return false;
    // A full buffer may hide more pending output, so the loop goes round again until there is room
    // to spare. The last row leaves only through Z_STREAM_END.
    if (!last && zs.avail_in == 0 && zs.avail_out != 0) return true;
  }
}

std::vector<std::uint8_t> writeRows(const BitmapView& picture) {
  std::vector<std::uint8_t> out;
  if (picture.width <= 0 || picture.height <= 0) return out;
  const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4;
  // A buffer shorter than the size claims would be read past its end; a longer one is accepted and
  // its tail ignored.
  if (picture.rgba.size() < rowBytes * static_cast<std::size_t>(picture.height)) return out;

  out.assign(kSignature.begin(), kSignature.end());
  const std::size_t header = openChunk(out, "IHDR");
  putU32(out, static_cast<std::uint32_t>(picture.width));
  putU32(out, static_cast<std::uint32_t>(picture.height));
  out.insert(out.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, progressive
  closeChunk(out, header);

  z_stream zs{};
  if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK) return {};
  std::array<std::vector<std::uint8_t>, kFilters> rows;
  for (auto& row : rows) row.resize(rowBytes + 1);
  const std::size_t data = openChunk(out, "IDAT");
  OutputBuffer buffer{};
  bool ok = true;
  for (int y = 0; ok && y < picture.height; ++y) {
    const std::uint8_t* row = picture.rgba.data() + rowBytes * static_cast<std::size_t>(y);
    const std::uint8_t* above = y > 0 ? row - rowBytes : nullptr;
    const std::size_t best = filterRow(row, above, rowBytes, rows);
    // Only the last row finishes the stream. A failure ends the loop, and deflateEnd still runs to
    // free zlib's state.
    ok =
        deflateOnto(zs, out, buffer, rows[best].data(), rows[best].size(), y + 1 == picture.height);
  }
  deflateEnd(&zs);
  // PNG allows a chunk length of at most 2^31 - 1, and all image data goes into this one chunk.
  if (!ok || out.size() - data - 8 > std::numeric_limits<std::int32_t>::max()) return {};
  closeChunk(out, data);
  closeChunk(out, openChunk(out, "IEND"));
  return out;
}

}  // namespace png_writer_detail

std::vector<std::uint8_t> writePng(const BitmapView& picture) {
  return png_writer_detail::writeRows(picture);
}

}  // namespace platform
