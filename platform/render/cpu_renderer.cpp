#include "platform/render/cpu_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace platform::render {

// A picture kept in memory as it came (straight alpha).
class CpuRenderer::Texture final : public NativeTexture {
public:
  explicit Texture(const Bitmap& pixels)
      : width(pixels.width), height(pixels.height), rgba(pixels.rgba) {}

  // Bilinear sample at texture coordinates (u, v), edges clamped, as GL_LINEAR with
  // GL_CLAMP_TO_EDGE samples; channels 0..255.
  void sample(float u, float v, float out[4]) const {
    const float x = u * static_cast<float>(width) - 0.5f;
    const float y = v * static_cast<float>(height) - 0.5f;
    const float fx0 = std::floor(x), fy0 = std::floor(y);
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
  std::vector<std::uint8_t> rgba;

private:
  const std::uint8_t* texel(int x, int y) const {
    return rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x)) *
                             4;
  }
};

namespace {

// Blends a straight-alpha colour (channels 0..255) over a pixel of the frame.
inline void blend(std::uint8_t* dst, float r, float g, float b, float a) {
  if (a <= 0.5f) return;
  const float k = a / 255.0f, rest = 1.0f - k;
  dst[0] = static_cast<std::uint8_t>(r * k + dst[0] * rest + 0.5f);
  dst[1] = static_cast<std::uint8_t>(g * k + dst[1] * rest + 0.5f);
  dst[2] = static_cast<std::uint8_t>(b * k + dst[2] * rest + 0.5f);
  dst[3] = static_cast<std::uint8_t>(a + dst[3] * rest + 0.5f);
}

// The first pixel whose centre lies at or after `edge`.
inline int firstCentreFrom(float edge) {
  return static_cast<int>(std::ceil(edge - 0.5f));
}

}  // namespace

CpuRenderer::CpuRenderer(int width, int height) {
  resize(width, height);
}

void CpuRenderer::resize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  frame_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
}

std::string CpuRenderer::describe() const {
  return "cpu, " + std::to_string(width_) + "x" + std::to_string(height_) + ", headless";
}

std::unique_ptr<NativeTexture> CpuRenderer::createTexture(const Bitmap& pixels) {
  if (pixels.empty() ||
      pixels.rgba.size() < static_cast<std::size_t>(pixels.width) * pixels.height * 4) {
    return nullptr;
  }
  return std::make_unique<Texture>(pixels);
}

void CpuRenderer::beginFrame(Color8 clearColor) {
  clip_.reset();
  const std::uint8_t pixel[4] = {clearColor.r, clearColor.g, clearColor.b, 255};
  for (std::size_t i = 0; i < frame_.size(); i += 4) std::memcpy(&frame_[i], pixel, 4);
}

void CpuRenderer::setClip(const std::optional<PixelRect>& clip) {
  clip_ = clip;
}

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
  const auto* cpuTexture = static_cast<const Texture*>(texture);
  const auto count = static_cast<int>(vertices.size());
  auto valid = [&](int index) { return index >= 0 && index < count; };
  std::size_t i = 0;
  while (i + 3 <= indices.size()) {
    if (i + 6 <= indices.size() &&
        std::all_of(indices.begin() + static_cast<long>(i),
                    indices.begin() + static_cast<long>(i) + 6, valid) &&
        fillRectangle(cpuTexture, vertices.data(), indices.data() + i)) {
      i += 6;
      continue;
    }
    const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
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
  if (texture == nullptr && tint.a == 255) {
    // An opaque fill replaces what is there, exactly as blending it would: one row of the
    // colour, copied into each row of the rectangle.
    const std::uint8_t pixel[4] = {tint.r, tint.g, tint.b, 255};
    const auto span = static_cast<std::size_t>(right - left) * 4;
    std::uint8_t* first = frame_.data() + (static_cast<std::size_t>(top) * width_ + left) * 4;
    for (std::size_t at = 0; at < span; at += 4) std::memcpy(first + at, pixel, 4);
    for (int y = top + 1; y < bottom; ++y) {
      std::memcpy(frame_.data() + (static_cast<std::size_t>(y) * width_ + left) * 4, first, span);
    }
    return true;
  }
  const float du = (tr.u - tl.u) / (tr.x - tl.x);
  const float dv = (bl.v - tl.v) / (bl.y - tl.y);
  for (int y = top; y < bottom; ++y) {
    std::uint8_t* dst = frame_.data() + (static_cast<std::size_t>(y) * width_ + left) * 4;
    if (texture == nullptr) {
      for (int x = left; x < right; ++x, dst += 4) blend(dst, tint.r, tint.g, tint.b, tint.a);
      continue;
    }
    const float v = tl.v + (static_cast<float>(y) + 0.5f - tl.y) * dv;
    for (int x = left; x < right; ++x, dst += 4) {
      const float u = tl.u + (static_cast<float>(x) + 0.5f - tl.x) * du;
      float texel[4];
      texture->sample(u, v, texel);
      blend(dst, texel[0] * tint.r / 255.0f, texel[1] * tint.g / 255.0f, texel[2] * tint.b / 255.0f,
            texel[3] * tint.a / 255.0f);
    }
  }
  return true;
}

void CpuRenderer::fillTriangle(const Texture* texture, const Vertex& a, const Vertex& b,
                               const Vertex& c) {
  float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  if (area == 0 || !std::isfinite(area)) return;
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
  clip_.reset();
}

std::optional<Bitmap> CpuRenderer::readPixels() {
  Bitmap bitmap;
  bitmap.width = width_;
  bitmap.height = height_;
  bitmap.rgba = frame_;
  return bitmap;
}

std::unique_ptr<CpuRenderer> createCpuRenderer(int width, int height) {
  return std::make_unique<CpuRenderer>(width, height);
}

}  // namespace platform::render
