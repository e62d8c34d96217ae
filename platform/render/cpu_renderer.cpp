#include "platform/render/cpu_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace platform::render {

// A picture in memory as it came (straight alpha): a copy of its own, or the caller's pixels
// read in place.
class CpuRenderer::Texture final : public NativeTexture {
public:
  // Copies the pixels.
  explicit Texture(const Bitmap& pixels)
      : width(pixels.width), height(pixels.height), copy_(pixels.rgba), data_(copy_.data()) {}
  // Reads them where they are; the caller keeps them.
  struct InPlace {};
  Texture(const Bitmap& pixels, InPlace)
      : width(pixels.width), height(pixels.height), data_(pixels.rgba.data()) {}
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Bilinear sample at texture coordinates (u, v), edges clamped, as GL_LINEAR with
  // GL_CLAMP_TO_EDGE samples; channels 0..255.
  void sample(float u, float v, float out[4]) const {
    const float x = u * static_cast<float>(width) - 0.5f;
    const float y = v * static_cast<float>(height) - 0.5f;
    // Beyond the picture's edges every texel clamps to the edge: kept within reach of an int.
    const float fx0 = std::clamp(std::floor(x), -1.0f, static_cast<float>(width));
    const float fy0 = std::clamp(std::floor(y), -1.0f, static_cast<float>(height));
    const float fx = x - fx0, fy = y - fy0;
    const int x0 = std::clamp(static_cast<int>(fx0), 0, width - 1);
    const int x1 = std::clamp(static_cast<int>(fx0) + 1, 0, width - 1);
    const int y0 = std::clamp(static_cast<int>(fy0), 0, height - 1);
    const int y1 = std::clamp(static_cast<int>(fy0) + 1, 0, height - 1);
    const std::uint8_t* p00 = texel(x0, y0);
    const std::uint8_t* p10 = texel(x1, y0);
    const std::uint8_t* p01 = texel(x0, y1);
    const std::uint8_t* p11 = texel(x1, y1);
    for (int c = 0; c < 4; ++c) {
      const float top = p00[c] + (p10[c] - p00[c]) * fx;
      const float bottom = p01[c] + (p11[c] - p01[c]) * fx;
      out[c] = top + (bottom - top) * fy;
    }
  }

  int width, height;

  // The texel every texel of columns left..right and rows top..bottom (clamped to the
  // picture) is, as 4 bytes; nullopt when they differ.
  std::optional<std::uint32_t> uniformTexel(int left, int top, int right, int bottom) const;

  const std::uint8_t* texel(int x, int y) const {
    return data_ + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)) *
                       4;
  }

private:
  std::vector<std::uint8_t> copy_;
  const std::uint8_t* data_;
};

namespace {

// Blends a straight-alpha colour (channels 0..255) over a pixel of the frame.
inline void blend(std::uint8_t* dst, float r, float g, float b, float a) {
  // Colours this close to transparent leave the pixel as it is.
  if (a <= 0.5f) return;
  const float k = a / 255.0f, rest = 1.0f - k;
  // The cast truncates, so 0.5 is added to round. Red 200 with alpha 128 over 100 gives about
  // 150.7 with that half included, stored as 150.
  dst[0] = static_cast<std::uint8_t>(r * k + dst[0] * rest + 0.5f);
  dst[1] = static_cast<std::uint8_t>(g * k + dst[1] * rest + 0.5f);
  dst[2] = static_cast<std::uint8_t>(b * k + dst[2] * rest + 0.5f);
  // Alpha adds up without being scaled by itself, so a pixel that beginFrame set to 255 stays at
  // 255.
  dst[3] = static_cast<std::uint8_t>(a + dst[3] * rest + 0.5f);
}

// x / 255 rounded to the nearest, for 0 <= x <= 255 * 255.
inline std::uint32_t roundedBy255(std::uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// The float blend above in integers, for a colour whose channels are whole numbers: the
// same pixels, since (c * a + d * (255 - a)) / 255 + 0.5 rounds down exactly as
// (c * a + d * (255 - a) + 127) / 255 does. Alpha 0 leaves the pixel, 255 replaces it.
inline void blendWhole(std::uint8_t* dst, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                       std::uint32_t a) {
  if (a == 0) return;
  if (a == 255) {
    dst[0] = static_cast<std::uint8_t>(r);
    dst[1] = static_cast<std::uint8_t>(g);
    dst[2] = static_cast<std::uint8_t>(b);
    dst[3] = 255;
    return;
  }
  const std::uint32_t rest = 255 - a;
  dst[0] = static_cast<std::uint8_t>((r * a + dst[0] * rest + 127) / 255);
  dst[1] = static_cast<std::uint8_t>((g * a + dst[1] * rest + 127) / 255);
  dst[2] = static_cast<std::uint8_t>((b * a + dst[2] * rest + 127) / 255);
  dst[3] = static_cast<std::uint8_t>(a + (dst[3] * rest + 127) / 255);
}

// A sampled texel multiplied by the quad's colour and blended over a pixel, in integers that
// keep 8 bits below the unit of a channel until the pixel's own rounding: channels of
// `texel` are 0..255 * 256, as filtering leaves them. Within one step of the float blend
// above, and equal to it where the texel and the colour are whole (opaque, or alpha 0).
inline void blendTinted(std::uint8_t* dst, const std::uint32_t texel[4], Color8 tint) {
  constexpr std::uint32_t kOne = 255 * 256;  // alpha 1 in the units of `alpha`
  const std::uint32_t alpha = (texel[3] * tint.a + 127) / 255;
  if (alpha < 128) return;  // below half a step, as the float blend leaves it
  if (alpha == kOne) {
    dst[0] = static_cast<std::uint8_t>((texel[0] * tint.r + 255 * 128) / kOne);
    dst[1] = static_cast<std::uint8_t>((texel[1] * tint.g + 255 * 128) / kOne);
    dst[2] = static_cast<std::uint8_t>((texel[2] * tint.b + 255 * 128) / kOne);
    dst[3] = 255;
    return;
  }
  // (colour * alpha + pixel * (1 - alpha)) over 256 * 256 * 255: at most 255 * 256 squared,
  // which 32 bits hold.
  constexpr std::uint32_t kWhole = 256 * kOne, kHalf = kWhole / 2;
  const std::uint32_t rest = kOne - alpha;
  auto channel = [&](std::uint32_t colour, std::uint8_t tintChannel, std::uint8_t under) {
    const std::uint32_t tinted = (colour * tintChannel + 127) / 255;
    return static_cast<std::uint8_t>((tinted * alpha + under * rest * 256 + kHalf) / kWhole);
  };
  dst[0] = channel(texel[0], tint.r, dst[0]);
  dst[1] = channel(texel[1], tint.g, dst[1]);
  dst[2] = channel(texel[2], tint.b, dst[2]);
  dst[3] = static_cast<std::uint8_t>((alpha * kOne + dst[3] * rest * 256 + kHalf) / kWhole);
}

// The first pixel whose centre lies at or after `edge`.
inline int firstCentreFrom(float edge) {
  // Edge 2.5 gives 2 and edge 2.6 gives 3. Using the same rule for the start and the excluded end
  // lets rectangles that meet at an edge share no pixel and leave no gap.
  return static_cast<int>(std::ceil(edge - 0.5f));
}

// Fixed point with 16 fraction bits, as the rectangle's sampling steps across texels.
constexpr double kFixedOne = 65536.0;

}  // namespace

CpuRenderer::CpuRenderer(int width, int height) {
  resize(width, height);
}

void CpuRenderer::resize(int width, int height) {
  // Sizes below 1 are raised to 1, so the frame is never empty. Resizing discards the old picture
  // and leaves all bytes zero until the next beginFrame.
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  frame_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
}

std::string CpuRenderer::describe() const {
  return "cpu, " + std::to_string(width_) + "x" + std::to_string(height_) + ", headless";
}

std::unique_ptr<NativeTexture> CpuRenderer::createTexture(const Bitmap& pixels) {
  // The buffer must hold four bytes for every pixel, since texel() indexes it without a check of
  // its own.
  if (pixels.empty() ||
      pixels.rgba.size() < static_cast<std::size_t>(pixels.width) * pixels.height * 4) {
    return nullptr;
  }
  return std::make_unique<Texture>(pixels);
}

std::unique_ptr<NativeTexture> CpuRenderer::createTextureInPlace(const Bitmap& pixels) {
  if (pixels.empty() ||
      pixels.rgba.size() < static_cast<std::size_t>(pixels.width) * pixels.height * 4) {
    return nullptr;
  }
  return std::make_unique<Texture>(pixels, Texture::InPlace{});
}

void CpuRenderer::beginFrame(Color8 clearColor) {
  clip_.reset();
  // The alpha of clearColor is ignored: the frame starts opaque.
  const std::uint8_t pixel[4] = {clearColor.r, clearColor.g, clearColor.b, 255};
  for (std::size_t i = 0; i < frame_.size(); i += 4) std::memcpy(&frame_[i], pixel, 4);
}

void CpuRenderer::setClip(const std::optional<PixelRect>& clip) {
  clip_ = clip;
}

// A clip outside the frame can give right <= left or bottom <= top; callers must test for that
// before they form a pixel pointer.
CpuRenderer::Bounds CpuRenderer::drawArea() const {
  Bounds area{0, 0, width_, height_};
  if (clip_) {
    area.left = std::max(area.left, clip_->x);
    area.top = std::max(area.top, clip_->y);
    area.right = std::min(area.right, clip_->x + clip_->width);
    area.bottom = std::min(area.bottom, clip_->y + clip_->height);
  }
  return area;
}

void CpuRenderer::drawTriangles(NativeTexture* texture, std::span<const Vertex> vertices,
                                std::span<const int> indices) {
  // The cast is unchecked: texture must be null or come from createTexture of this class.
  const auto* cpuTexture = static_cast<const Texture*>(texture);
  const auto count = static_cast<int>(vertices.size());
  auto valid = [&](int index) { return index >= 0 && index < count; };
  std::size_t i = 0;
  while (i + 3 <= indices.size()) {
    // All six indices are checked before fillRectangle, which reads vertices without checking. If
    // it declines, only one triangle is drawn and the next attempt starts three indices on, so a
    // quad after a lone triangle is still found.
    if (i + 6 <= indices.size() &&
        std::all_of(indices.begin() + static_cast<long>(i),
                    indices.begin() + static_cast<long>(i) + 6, valid) &&
        fillRectangle(cpuTexture, vertices.data(), indices.data() + i)) {
      i += 6;
      continue;
    }
    const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
    // A triangle with an index out of range is skipped, and the rest of the list is still drawn.
    // One or two leftover indices are ignored.
    if (valid(a) && valid(b) && valid(c)) {
      fillTriangle(cpuTexture, vertices[static_cast<std::size_t>(a)],
                   vertices[static_cast<std::size_t>(b)], vertices[static_cast<std::size_t>(c)]);
    }
    i += 3;
  }
}

bool CpuRenderer::fillRectangle(const Texture* texture, const Vertex* all, const int* indices) {
  // The painter's quads: top left, top right, bottom left; top right, bottom right, bottom left.
  if (indices[1] != indices[3] || indices[2] != indices[5]) return false;
  const Vertex& tl = all[indices[0]];
  const Vertex& tr = all[indices[1]];
  const Vertex& bl = all[indices[2]];
  const Vertex& br = all[indices[4]];
  if (tl.y != tr.y || bl.y != br.y || tl.x != bl.x || tr.x != br.x) return false;
  if (tl.u != bl.u || tr.u != br.u || tl.v != tr.v || bl.v != br.v) return false;
  if (!(tl.color == tr.color && tl.color == bl.color && tl.color == br.color)) return false;
  if (tl.x >= tr.x || tl.y >= bl.y) return false;

  const Bounds area = drawArea();
  const int left = std::max(area.left, firstCentreFrom(tl.x));
  const int right = std::min(area.right, firstCentreFrom(tr.x));
  const int top = std::max(area.top, firstCentreFrom(tl.y));
  const int bottom = std::min(area.bottom, firstCentreFrom(bl.y));
  if (left >= right || top >= bottom) return true;

  const Color8 tint = tl.color;
  if (texture == nullptr) {
    fillFlat(tint, Bounds{left, top, right, bottom});
    return true;
  }
  drawTexturedRectangle(*texture, tl, tr, bl, Bounds{left, top, right, bottom});
  return true;
}

void CpuRenderer::fillFlat(Color8 colour, const Bounds& pixels) {
  if (colour.a == 0) return;
  const auto span = static_cast<std::size_t>(pixels.right - pixels.left) * 4;
  std::uint8_t* first =
      frame_.data() + (static_cast<std::size_t>(pixels.top) * width_ + pixels.left) * 4;
  if (colour.a == 255) {
    // An opaque fill replaces what is there, exactly as blending it would: one row of the
    // colour, copied into each row of the rectangle.
    const std::uint8_t pixel[4] = {colour.r, colour.g, colour.b, 255};
    for (std::size_t at = 0; at < span; at += 4) std::memcpy(first + at, pixel, 4);
    for (int y = pixels.top + 1; y < pixels.bottom; ++y) {
      std::memcpy(frame_.data() + (static_cast<std::size_t>(y) * width_ + pixels.left) * 4, first,
                  span);
    }
    return;
  }
  // A translucent fill: the same colour blended into every pixel, in integers.
  for (int y = pixels.top; y < pixels.bottom; ++y) {
    std::uint8_t* dst = frame_.data() + (static_cast<std::size_t>(y) * width_ + pixels.left) * 4;
    for (int x = pixels.left; x < pixels.right; ++x, dst += 4) {
      blendWhole(dst, colour.r, colour.g, colour.b, colour.a);
    }
  }
}

std::optional<std::uint32_t> CpuRenderer::Texture::uniformTexel(int left, int top, int right,
                                                                int bottom) const {
  left = std::clamp(left, 0, width - 1);
  right = std::clamp(right, 0, width - 1);
  top = std::clamp(top, 0, height - 1);
  bottom = std::clamp(bottom, 0, height - 1);
  std::uint32_t first;
  std::memcpy(&first, texel(left, top), 4);
  for (int y = top; y <= bottom; ++y) {
    const std::uint8_t* p = texel(left, y);
    for (int x = left; x <= right; ++x, p += 4) {
      std::uint32_t value;
      std::memcpy(&value, p, 4);
      if (value != first) return std::nullopt;
    }
  }
  return first;
}

void CpuRenderer::drawTexturedRectangle(const Texture& texture, const Vertex& tl, const Vertex& tr,
                                        const Vertex& bl, const Bounds& pixels) {
  // Where each pixel's centre falls in texels, less half a texel: whole numbers are texel
  // centres. Steps across the rectangle in fixed point, exactly as far as the float
  // coordinates go; a bilinear weight keeps 12 bits (GL's filtering keeps 8).
  const double texelsPerPixelX = static_cast<double>(tr.u - tl.u) / (tr.x - tl.x) * texture.width;
  auto texelAt = [](double coordinate, double size) { return coordinate * size - 0.5; };
  const double firstX =
      texelAt(tl.u + (pixels.left + 0.5 - tl.x) * (tr.u - tl.u) / (tr.x - tl.x), texture.width);
  // Coordinates beyond any picture (not finite, or a billion texels out) draw nothing rather
  // than overflow the fixed point.
  {
    const double lastX = firstX + texelsPerPixelX * (pixels.right - pixels.left - 1);
    const double firstY =
        texelAt(tl.v + (pixels.top + 0.5 - tl.y) * (bl.v - tl.v) / (bl.y - tl.y), texture.height);
    const double lastY = texelAt(
        tl.v + (pixels.bottom - 0.5 - tl.y) * (bl.v - tl.v) / (bl.y - tl.y), texture.height);
    constexpr double kFar = 1e9;
    for (const double coordinate : {firstX, lastX, firstY, lastY}) {
      if (!(std::abs(coordinate) <= kFar)) return;
    }
  }
  // Fixed point with the bilinear weight (its 12 bits) rounded: half its last bit added once.
  const auto startX = static_cast<std::int64_t>(std::floor(firstX * kFixedOne)) + 8;
  const auto stepX = static_cast<std::int64_t>(std::llround(texelsPerPixelX * kFixedOne));
  const int lastColumn = texture.width - 1, lastRow = texture.height - 1;
  const Color8 tint = tl.color;

  // A picture of one colour where it is sampled (a single texel stretched over the rectangle,
  // as a painter's plain fills are, or a cell of one colour) is a flat fill of that colour:
  // filtering between equal texels gives each of them exactly. Looked for where the texels
  // are few beside the pixels, so the look costs little.
  {
    auto rowAt = [&](int y) {
      return static_cast<int>(std::floor(
          texelAt(tl.v + (y + 0.5 - tl.y) * (bl.v - tl.v) / (bl.y - tl.y), texture.height)));
    };
    const auto lastX = startX + stepX * (pixels.right - pixels.left - 1);
    const int columnFrom = static_cast<int>(std::min(startX, lastX) >> 16);
    const int columnTo = static_cast<int>(std::max(startX, lastX) >> 16) + 1;
    const int rowA = rowAt(pixels.top), rowB = rowAt(pixels.bottom - 1);
    const int rowFrom = std::min(rowA, rowB), rowTo = std::max(rowA, rowB) + 1;
    const double texels =
        (static_cast<double>(std::min(columnTo, lastColumn) - std::max(columnFrom, 0)) + 1) *
        (std::min(rowTo, lastRow) - std::max(rowFrom, 0) + 1);
    const double area = static_cast<double>(pixels.right - pixels.left) *
                        static_cast<double>(pixels.bottom - pixels.top);
    if (texels * 4 <= area) {
      if (auto one = texture.uniformTexel(columnFrom, rowFrom, columnTo, rowTo)) {
        std::uint8_t texel[4];
        std::memcpy(texel, &*one, 4);
        auto tinted = [](std::uint8_t c, std::uint8_t t) {
          return static_cast<std::uint8_t>(roundedBy255(std::uint32_t{c} * t));
        };
        fillFlat(Color8{tinted(texel[0], tint.r), tinted(texel[1], tint.g),
                        tinted(texel[2], tint.b), tinted(texel[3], tint.a)},
                 pixels);
        return;
      }
    }
  }

  // Texels one to one with pixels and centre on centre: each pixel is one texel, so
  // bilinear filtering would return it as it is (its neighbours weigh nothing).
  const bool oneToOne = stepX == 65536 && ((startX >> 4) & 0xFFF) == 0;
  const auto firstColumn = static_cast<std::int64_t>(startX >> 16);
  const std::int64_t spanWidth = pixels.right - pixels.left;
  const bool columnsInside = firstColumn >= 0 && firstColumn + spanWidth - 1 <= lastColumn;

  for (int y = pixels.top; y < pixels.bottom; ++y) {
    std::uint8_t* dst = frame_.data() + (static_cast<std::size_t>(y) * width_ + pixels.left) * 4;
    const double rowTexel =
        texelAt(tl.v + (y + 0.5 - tl.y) * (bl.v - tl.v) / (bl.y - tl.y), texture.height);
    const auto fixedY = static_cast<std::int64_t>(std::floor(rowTexel * 4096.0 + 0.5));
    const auto row = static_cast<int>(fixedY >> 12);
    const auto weightY = static_cast<std::uint32_t>(fixedY & 0xFFF);
    const int row0 = std::clamp(row, 0, lastRow);
    const int row1 = std::clamp(row + 1, 0, lastRow);

    if (oneToOne && columnsInside && (weightY == 0 || row0 == row1)) {
      const std::uint8_t* src = texture.texel(static_cast<int>(firstColumn), row0);
      for (int x = pixels.left; x < pixels.right; ++x, dst += 4, src += 4) {
        const std::uint32_t texel[4] = {src[0] * 256u, src[1] * 256u, src[2] * 256u, src[3] * 256u};
        blendTinted(dst, texel, tint);
      }
      continue;
    }
    const std::uint8_t* line0 = texture.texel(0, row0);
    const std::uint8_t* line1 = texture.texel(0, row1);
    const std::uint32_t keepY = 4096 - weightY;
    std::int64_t at = startX;
    for (int x = pixels.left; x < pixels.right; ++x, dst += 4, at += stepX) {
      const auto column = static_cast<int>(at >> 16);
      const auto weightX = static_cast<std::uint32_t>((at >> 4) & 0xFFF);
      const std::size_t c0 = static_cast<std::size_t>(std::clamp(column, 0, lastColumn)) * 4;
      const std::size_t c1 = static_cast<std::size_t>(std::clamp(column + 1, 0, lastColumn)) * 4;
      const std::uint32_t keepX = 4096 - weightX;
      std::uint32_t texel[4];
      for (int c = 0; c < 4; ++c) {
        const std::uint32_t upper = line0[c0 + c] * keepX + line0[c1 + c] * weightX;
        const std::uint32_t lower = line1[c0 + c] * keepX + line1[c1 + c] * weightX;
        // At most 255 * 4096 * 4096: 32 bits hold it.
        texel[c] = (upper * keepY + lower * weightY + 32768) >> 16;
      }
      blendTinted(dst, texel, tint);
    }
  }
}

void CpuRenderer::fillTriangle(const Texture* texture, const Vertex& a, const Vertex& b,
                               const Vertex& c) {
  float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  if (area == 0 || !std::isfinite(area)) return;
  if (texture != nullptr) {
    // Coordinates that are not numbers name no texel: nothing to draw.
    for (const Vertex* v : {&a, &b, &c}) {
      if (!std::isfinite(v->u) || !std::isfinite(v->v)) return;
    }
  }
  // Counter-clockwise in screen space (y down) for the edge tests below.
  const Vertex* v0 = &a;
  const Vertex* v1 = &b;
  const Vertex* v2 = &c;
  if (area < 0) {
    std::swap(v1, v2);
    area = -area;
  }
  const Bounds clip = drawArea();
  const float minX = std::min({v0->x, v1->x, v2->x}), maxX = std::max({v0->x, v1->x, v2->x});
  const float minY = std::min({v0->y, v1->y, v2->y}), maxY = std::max({v0->y, v1->y, v2->y});
  const int left = std::max(clip.left, firstCentreFrom(minX));
  const int right = std::min(clip.right, firstCentreFrom(maxX) + 1);
  const int top = std::max(clip.top, firstCentreFrom(minY));
  const int bottom = std::min(clip.bottom, firstCentreFrom(maxY) + 1);
  if (left >= right || top >= bottom) return;

  // Edge i is opposite vertex i; its value is the weight of that vertex times the area.
  auto edge = [](const Vertex& p, const Vertex& q, float x, float y) {
    return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
  };
  // Pixels on an edge belong to the triangle only on its top or left edges, so triangles
  // that share an edge draw each pixel once.
  auto topLeft = [](const Vertex& p, const Vertex& q) {
    const float dx = q.x - p.x, dy = q.y - p.y;
    return (dy == 0 && dx < 0) || dy > 0;
  };
  const bool tl0 = topLeft(*v1, *v2), tl1 = topLeft(*v2, *v0), tl2 = topLeft(*v0, *v1);
  auto inside = [](float w, bool isTopLeft) { return w > 0 || (w == 0 && isTopLeft); };

  for (int y = top; y < bottom; ++y) {
    const float py = static_cast<float>(y) + 0.5f;
    std::uint8_t* dst = frame_.data() + (static_cast<std::size_t>(y) * width_ + left) * 4;
    for (int x = left; x < right; ++x, dst += 4) {
      const float px = static_cast<float>(x) + 0.5f;
      const float w0 = edge(*v1, *v2, px, py);
      const float w1 = edge(*v2, *v0, px, py);
      const float w2 = edge(*v0, *v1, px, py);
      if (!inside(w0, tl0) || !inside(w1, tl1) || !inside(w2, tl2)) continue;
      const float k0 = w0 / area, k1 = w1 / area, k2 = w2 / area;
      auto mix = [&](std::uint8_t c0, std::uint8_t c1, std::uint8_t c2) {
        return static_cast<float>(c0) * k0 + static_cast<float>(c1) * k1 +
               static_cast<float>(c2) * k2;
      };
      float r = mix(v0->color.r, v1->color.r, v2->color.r);
      float g = mix(v0->color.g, v1->color.g, v2->color.g);
      float bl = mix(v0->color.b, v1->color.b, v2->color.b);
      float al = mix(v0->color.a, v1->color.a, v2->color.a);
      if (texture != nullptr) {
        float texel[4];
        texture->sample(v0->u * k0 + v1->u * k1 + v2->u * k2, v0->v * k0 + v1->v * k1 + v2->v * k2,
                        texel);
        r = r * texel[0] / 255.0f;
        g = g * texel[1] / 255.0f;
        bl = bl * texel[2] / 255.0f;
        al = al * texel[3] / 255.0f;
      }
      blend(dst, r, g, bl, al);
    }
  }
}

void CpuRenderer::endFrame() {
  // Only the clip is dropped; the pixels stay for readPixels until the next beginFrame or resize.
  clip_.reset();
}

std::optional<Bitmap> CpuRenderer::readPixels() {
  Bitmap bitmap;
  bitmap.width = width_;
  bitmap.height = height_;
  // A copy, so later drawing does not change a picture already handed out.
  bitmap.rgba = frame_;
  return bitmap;
}

std::optional<BitmapView> CpuRenderer::framePixels() const {
  return BitmapView{width_, height_, frame_};
}

std::unique_ptr<CpuRenderer> createCpuRenderer(int width, int height) {
  return std::make_unique<CpuRenderer>(width, height);
}

}  // namespace platform::render
