/*
 * Turns a font descriptor and its page textures into a table of glyphs, and text into textured
 * quads. Both fromXml and fromFile end in fromDescriptor, which divides pixel metrics by the first
 * page's scale, so what is stored is in points at the font's own size. layout breaks and measures
 * lines in those units and multiplies its results back to the size in use; appendLayout makes
 * vertices of them. Placed glyphs point into the font's table, so a layout must not outlive its
 * font.
 */
#include "platform/display/bitmap_font.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>

#include "platform/device/whole_file.h"
#include "platform/display/quad_batch.h"

namespace platform::display {

namespace {

// Tolerance for the rounding that dividing by a scale brings: a line exactly as wide as its box
// must not wrap, shrink or be cut.
constexpr double kEpsilon = 1e-6;

// Far above any font descriptor (a few thousand glyphs).
constexpr std::size_t kMaxDescriptorBytes = std::size_t{16} << 20;

}  // namespace

// The lead byte gives the number of bytes that follow and the top bits; each follower adds six
// bits. C3 A9 gives 3, then 3 << 6 | 0x29, which is U+00E9.
std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    char32_t c = 0;
    if (byte < 0x80) {
      out.push_back(byte);
      ++i;
      continue;
    } else if ((byte & 0xE0) == 0xC0) {
      extra = 1, c = byte & 0x1F;
    } else if ((byte & 0xF0) == 0xE0) {
      extra = 2, c = byte & 0x0F;
    } else if ((byte & 0xF8) == 0xF0) {
      extra = 3, c = byte & 0x07;
    } else {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    bool ok = i + extra < text.size();
    for (size_t k = 1; ok && k <= extra; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      ok = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    // Only the lead byte is consumed, so decoding resumes at the very next byte and a valid
    // character right after a broken sequence is kept.
    if (!ok) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(c);
    i += extra + 1;
  }
  return out;
}

BitmapFont::Result BitmapFont::fromXml(std::shared_ptr<Texture> page, std::string_view xml) {
  std::vector<std::shared_ptr<Texture>> pages;
  pages.push_back(std::move(page));
  return fromXml(std::move(pages), xml);
}

BitmapFont::Result BitmapFont::fromXml(std::vector<std::shared_ptr<Texture>> pages,
                                       std::string_view xml) {
  if (pages.empty() || !pages.front()) return Result::failure("bitmap font without a page texture");
  auto descriptor = XmlDescriptor::parse(xml);
  if (!descriptor) return Result::failure("font XML: " + descriptor.error());
  return fromDescriptor(std::move(pages), *descriptor);
}

BitmapFont::Result BitmapFont::fromDescriptor(std::vector<std::shared_ptr<Texture>> pages,
                                              const XmlDescriptor& descriptor) {
  if (pages.empty() || !pages.front()) return Result::failure("bitmap font without a page texture");
  const pugi::xml_document& doc = descriptor.document();
  pugi::xml_node root = doc.child("font");
  if (!root) {
    return Result::failure(std::string("not a bitmap font: root element '") +
                           doc.document_element().name() + "'");
  }
  // The first page's scale converts all metrics, also those of glyphs on other pages; a lineHeight
  // of 38 at scale 2 becomes 19 points.
  double scale = pages.front()->scale();
  auto font = std::make_shared<BitmapFont>();
  pugi::xml_node info = root.child("info");
  pugi::xml_node common = root.child("common");
  font->name_ = info.attribute("face").as_string();
  font->lineHeight_ = common.attribute("lineHeight").as_double() / scale;
  font->baseline_ = common.attribute("base").as_double() / scale;
  // A negative size asks for matching the cell height; only its magnitude matters here.
  font->size_ = std::abs(info.attribute("size").as_double()) / scale;
  if (font->size_ <= 0) font->size_ = font->lineHeight_;
  if (font->size_ <= 0 || font->lineHeight_ <= 0) {
    return Result::failure("bitmap font without a size or line height");
  }
  // Written as a negated range test so that NaN, for which <= is false, is refused too.
  if (!(font->size_ <= kMaxPoints && font->lineHeight_ <= kMaxPoints &&
        std::isfinite(font->baseline_) && std::abs(font->baseline_) <= kMaxPoints)) {
    return Result::failure("bitmap font with a size or line height beyond any screen");
  }
  for (pugi::xml_node ch : root.child("chars").children("char")) {
    BitmapChar glyph;
    glyph.id = static_cast<char32_t>(ch.attribute("id").as_uint());
    glyph.xOffset = ch.attribute("xoffset").as_double() / scale;
    glyph.yOffset = ch.attribute("yoffset").as_double() / scale;
    glyph.xAdvance = ch.attribute("xadvance").as_double() / scale;
    double w = ch.attribute("width").as_double(), h = ch.attribute("height").as_double();
    glyph.width = w / scale;
    glyph.height = h / scale;
    size_t page = ch.attribute("page").as_uint(0);
    // A glyph on a page that was not given stays out of the table, so text treats it as a
    // character the font lacks.
    if (page >= pages.size() || !pages[page]) continue;
    // Without an area there is no picture to cut out, but the entry is kept for its advance: a
    // space still moves the pen.
    if (w > 0 && h > 0) {
      Rectangle region{ch.attribute("x").as_double() / scale, ch.attribute("y").as_double() / scale,
                       glyph.width, glyph.height};
      glyph.texture = Texture::fromTexture(pages[page], region);
    }
    font->chars_[glyph.id] = std::move(glyph);
  }
  // The capitals' top: that of "H", or of the line without one.
  if (const BitmapChar* h = font->glyph(U'H'); h != nullptr && h->texture) {
    // The padding attribute is a comma-separated list; as_int stops at the first comma and so
    // takes the padding above the glyph, which is part of its picture.
    const double padding = root.child("info").attribute("padding").as_int() / scale;
    font->capTop_ = h->yOffset + padding;
  }
  for (pugi::xml_node k : root.child("kernings").children("kerning")) {
    auto first = static_cast<char32_t>(k.attribute("first").as_uint());
    auto second = static_cast<char32_t>(k.attribute("second").as_uint());
    font->kernings_[{first, second}] = k.attribute("amount").as_double() / scale;
  }
  return Result::success(std::move(font));
}

std::string BitmapFont::firstPageFile(std::string_view xml) {
  auto descriptor = XmlDescriptor::parse(xml);
  return descriptor ? descriptor->fontFirstPage() : std::string();
}

BitmapFont::Result BitmapFont::fromFile(const std::string& path, double scale) {
  auto xml = readFileText(path, kMaxDescriptorBytes);
  if (!xml) return Result::failure("cannot read '" + path + "'");
  auto descriptor = XmlDescriptor::parse(*xml);
  if (!descriptor) return Result::failure("font XML: cannot parse '" + path + "'");
  const pugi::xml_document& doc = descriptor->document();
  std::vector<std::shared_ptr<Texture>> pages;
  auto folder = std::filesystem::path(path).parent_path();
  for (pugi::xml_node page : doc.child("font").child("pages").children("page")) {
    // The id is the index, so pages may be listed in any order. Skipped ids stay null and lose
    // their glyphs; without id 0 fromDescriptor refuses the font.
    size_t id = page.attribute("id").as_uint();
    auto texture = Texture::fromFile((folder / page.attribute("file").as_string()).string(), scale);
    if (!texture) return Result::failure(texture.error);
    if (pages.size() <= id) pages.resize(id + 1);
    pages[id] = std::move(texture.value);
  }
  if (pages.empty()) return Result::failure("font '" + path + "' names no page");
  return fromDescriptor(std::move(pages), *descriptor);
}

const BitmapChar* BitmapFont::glyph(char32_t c) const {
  auto it = chars_.find(c);
  return it == chars_.end() ? nullptr : &it->second;
}

double BitmapFont::kerning(char32_t first, char32_t second) const {
  if (kernings_.empty()) return 0;
  auto it = kernings_.find({first, second});
  return it == kernings_.end() ? 0 : it->second;
}

double BitmapFont::lineWidth(const std::vector<char32_t>& chars, bool useKerning) const {
  // Advance-based, without trailing spaces, so aligned lines line up on their letters.
  size_t end = chars.size();
  while (end > 0 && chars[end - 1] == U' ') --end;
  double pen = 0;
  for (size_t i = 0; i < end; ++i) {
    const BitmapChar* g = glyph(chars[i]);
    if (g == nullptr) continue;
    if (useKerning && i > 0) pen += kerning(chars[i - 1], chars[i]);
    pen += g->xAdvance;
  }
  return pen;
}

// Drops characters from the end until the rest and the mark fit together. When even the mark alone
// is too wide, the loop runs out and the line is left empty.
void BitmapFont::cutToWidth(std::vector<char32_t>& chars, double boxWidth, bool useKerning) const {
  if (lineWidth(chars, useKerning) <= boxWidth + kEpsilon) return;
  constexpr char32_t kEllipsis = U'\u2026';
  const char32_t mark = glyph(kEllipsis) != nullptr ? kEllipsis : U'.';
  std::vector<char32_t> tail =
      mark == kEllipsis ? std::vector<char32_t>{mark} : std::vector<char32_t>{mark, mark, mark};
  while (!chars.empty()) {
    chars.pop_back();
    while (!chars.empty() && chars.back() == U' ') chars.pop_back();
    std::vector<char32_t> cut = chars;
    cut.insert(cut.end(), tail.begin(), tail.end());
    if (lineWidth(cut, useKerning) <= boxWidth + kEpsilon) {
      chars = std::move(cut);
      return;
    }
  }
}

// Fills lines greedily in one pass. Empty text gives no lines, while text ending in a line feed
// gives an empty last line.
std::vector<BitmapFont::Line> BitmapFont::breakLines(const std::u32string& text, double boxWidth,
                                                     bool wordWrap, bool useKerning) const {
  std::vector<Line> lines;
  if (text.empty()) return lines;
  Line current;
  double pen = 0;
  long lastSpace = -1;
  // Recomputes pen and lastSpace from what is left in current. Glyph pointers need no check here,
  // since only characters with a glyph are put on current.
  auto restart = [&] {
    pen = 0;
    lastSpace = -1;
    for (size_t i = 0; i < current.chars.size(); ++i) {
      const BitmapChar* g = glyph(current.chars[i]);
      if (useKerning && i > 0) pen += kerning(current.chars[i - 1], current.chars[i]);
      pen += g->xAdvance;
      if (current.chars[i] == U' ') lastSpace = static_cast<long>(i);
    }
  };
  for (char32_t c : text) {
    if (c == U'\r') continue;
    if (c == U'\n') {
      lines.push_back(std::move(current));
      current = {};
      restart();
      continue;
    }
    const BitmapChar* g = glyph(c);
    if (g == nullptr) continue;
    double kern = useKerning && !current.chars.empty() ? kerning(current.chars.back(), c) : 0;
    // The picture's right edge is tested, not the advance, so blank space after the last letter
    // forces no break. A line's first character is accepted however narrow the box, so no empty
    // line comes of wrapping it.
    if (wordWrap && c != U' ' && !current.chars.empty() &&
        pen + kern + g->xOffset + g->width > boxWidth + kEpsilon) {
      Line done;
      // With "ab cd" and no room for the d, current holds "ab c" and lastSpace is 2: "ab" is
      // finished, the space dropped and "c" carried over. Without a space the word itself is
      // split.
      if (lastSpace >= 0) {
        done.chars.assign(current.chars.begin(), current.chars.begin() + lastSpace);
        current.chars.erase(current.chars.begin(), current.chars.begin() + lastSpace + 1);
      } else {
        done = std::move(current);
        current = {};
      }
      lines.push_back(std::move(done));
      restart();
      kern = useKerning && !current.chars.empty() ? kerning(current.chars.back(), c) : 0;
    }
    current.chars.push_back(c);
    pen += kern + g->xAdvance;
    if (c == U' ') lastSpace = static_cast<long>(current.chars.size() - 1);
  }
  lines.push_back(std::move(current));
  return lines;
}

TextLayout BitmapFont::layout(std::string_view text, double width, double height,
                              const TextFormat& format) const {
  std::u32string chars = decodeUtf8(text);
  TextLayout out;
  out.fontSize = format.size > 0 && std::isfinite(format.size) ? format.size : size_;
  out.fontSize = std::min(out.fontSize, kMaxPoints);
  std::vector<Line> lines;
  double boxW = 0, boxH = 0;
  // Breaks the whole text at one size, overwriting lines, the box and out's size, scale and fits;
  // later steps use what the last call left. With a font of size 32 asked for 16, scale is 0.5 and
  // a box 100 wide counts as 200.
  auto tryAt = [&](double fontSize) {
    out.fontSize = fontSize;
    out.scale = out.fontSize / size_;
    boxW = width / out.scale;
    boxH = height / out.scale;
    lines = breakLines(chars, boxW, format.wordWrap, format.kerning);
    double widest = 0;
    for (const Line& line : lines) widest = std::max(widest, lineWidth(line.chars, format.kerning));
    const bool widthFits = widest <= boxW + kEpsilon;
    out.fits = widthFits && static_cast<double>(lines.size()) * lineHeight_ <= boxH + kEpsilon;
    // One line keeps its size for its box's height: the box says where it sits.
    return format.wordWrap ? out.fits : widthFits;
  };
  const double start = out.fontSize;
  if (!tryAt(start) && format.autoScale && start > 1) {
    // Shrink to fit: the largest of start - 1, start - 2, ... (never below 1) that fits,
    // found by bisection, so a huge size costs a few dozen layouts, not one per point.
    const auto steps = static_cast<long long>(std::ceil(start - 1));
    // With start 20.5, steps is 20 and the sizes run 19.5, 18.5 and so on to 1.5, then 1 in place
    // of 0.5.
    auto sizeAt = [&](long long k) { return std::max(1.0, start - static_cast<double>(k)); };
    long long lo = 1, hi = steps;
    // Relies on text that fits at one size also fitting at smaller ones. hi is the lowest step
    // known to fit, or else the last step, untested.
    while (lo < hi) {
      const long long mid = lo + (hi - lo) / 2;
      if (tryAt(sizeAt(mid))) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    // The last probe may have been another size, so the chosen one is laid out again. When nothing
    // fits, this is size 1.
    tryAt(sizeAt(lo));
  }
  // Comes after the size is settled, so out.fits still tells that the full text did not fit. An
  // unbounded width leaves nothing to cut against.
  if (format.ellipsis && std::isfinite(boxW)) {
    for (Line& line : lines) cutToWidth(line.chars, boxW, format.kerning);
  }

  size_t shown = lines.size();
  if (static_cast<double>(shown) * lineHeight_ > boxH + kEpsilon) {
    // A box 100 high with lines of 38 shows 2. A box lower than one line still shows the first.
    shown = std::max<size_t>(1, static_cast<size_t>(std::floor(boxH / lineHeight_ + kEpsilon)));
    shown = std::min(shown, lines.size());
  }
  out.lineCount = static_cast<int>(shown);
  double blockHeight = static_cast<double>(shown) * lineHeight_;
  double top = 0;
  if (format.vAlign == VAlign::kCenter) top = (boxH - blockHeight) / 2;
  // Centres the span from the capitals' top to the baseline instead of the line's height. With
  // line height 38, capTop_ 6 and baseline_ 30, top moves down by 19 - 18 = 1.
  if (format.vAlign == VAlign::kCenterCaps) {
    top = (boxH - blockHeight) / 2 + lineHeight_ / 2 - (capTop_ + baseline_) / 2;
  }
  if (format.vAlign == VAlign::kBottom) top = boxH - blockHeight;

  double widest = 0;
  bool anyInk = false;
  double inkL = 0, inkT = 0, inkR = 0, inkB = 0;
  for (size_t i = 0; i < shown; ++i) {
    const auto& lineChars = lines[i].chars;
    double w = lineWidth(lineChars, format.kerning);
    widest = std::max(widest, w);
    double left = 0;
    if (std::isfinite(boxW)) {
      if (format.hAlign == HAlign::kCenter) left = (boxW - w) / 2;
      if (format.hAlign == HAlign::kRight) left = boxW - w;
    }
    double pen = 0, lineTop = top + static_cast<double>(i) * lineHeight_;
    for (size_t k = 0; k < lineChars.size(); ++k) {
      const BitmapChar* g = glyph(lineChars[k]);
      if (format.kerning && k > 0) pen += kerning(lineChars[k - 1], lineChars[k]);
      if (g->texture) {
        double gx = (left + pen + g->xOffset) * out.scale;
        double gy = (lineTop + g->yOffset) * out.scale;
        out.glyphs.push_back({g, gx, gy});
        double gr = gx + g->width * out.scale, gb = gy + g->height * out.scale;
        // The first picture sets the bounds; starting from zeros would stretch them to the box's
        // origin.
        if (!anyInk) {
          inkL = gx, inkT = gy, inkR = gr, inkB = gb;
          anyInk = true;
        }
        inkL = std::min(inkL, gx), inkT = std::min(inkT, gy);
        inkR = std::max(inkR, gr), inkB = std::max(inkB, gb);
      }
      pen += g->xAdvance;
    }
  }
  out.textWidth = widest * out.scale;
  out.textHeight = blockHeight * out.scale;
  out.inkBounds = anyInk ? Rectangle{inkL, inkT, inkR - inkL, inkB - inkT} : Rectangle{};
  return out;
}

// Relies on layout placing only glyphs with a texture. Positions are already scaled, while a
// glyph's size is still at the font's own size, hence the factor here.
void BitmapFont::appendLayout(QuadBatch& batch, const TextLayout& layout, std::uint32_t color,
                              const Matrix& m, double alpha) const {
  render::Color8 c = toVertexColor(color, alpha);
  for (const PlacedGlyph& placed : layout.glyphs) {
    const Texture& t = *placed.glyph->texture;
    auto [u0, v0, u1, v1] = t.uv();
    double w = placed.glyph->width * layout.scale, h = placed.glyph->height * layout.scale;
    auto at = [&](double x, double y, float u, float v) {
      Point p = m.transform({placed.x + x, placed.y + y});
      return render::Vertex{static_cast<float>(p.x), static_cast<float>(p.y), c, u, v};
    };
    batch.addCorners(t.source(),
                     {at(0, 0, u0, v0), at(w, 0, u1, v0), at(0, h, u0, v1), at(w, h, u1, v1)});
  }
}

void BitmapFont::appendText(QuadBatch& batch, std::string_view text, double width, double height,
                            const TextFormat& format, const Matrix& matrix, double alpha) const {
  appendLayout(batch, layout(text, width, height, format), format.color, matrix, alpha);
}

}  // namespace platform::display
