#include "bitmap_font.h"

#include <pugixml.hpp>

#include <algorithm>
#include <sstream>

#include "shelf_packer.h"

namespace gen_assets {

namespace {

struct RenderedSet {
  std::vector<RenderedGlyph> glyphs;
  int inkTop = 0;     // pixels of the highest ink above the baseline
  int inkBottom = 0;  // pixels of the lowest ink below the baseline
};

Expected<RenderedSet> renderAll(FontFace& face, const std::u32string& chars, double emPixels) {
  if (auto sized = face.setEmPixels(emPixels); !sized) return Error{sized.error()};
  RenderedSet set;
  for (char32_t c : chars) {
    auto glyph = face.render(c);
    if (!glyph) return Error{glyph.error()};
    if (glyph->bitmap.width > 0 && glyph->bitmap.height > 0) {
      set.inkTop = std::max(set.inkTop, glyph->top);
      set.inkBottom = std::max(set.inkBottom, glyph->bitmap.height - glyph->top);
    }
    set.glyphs.push_back(std::move(*glyph));
  }
  return set;
}

}  // namespace

Expected<BitmapFont> buildBitmapFont(FontFace& face, const FontSettings& settings) {
  BitmapFont font;
  font.size = settings.points * settings.scale;
  // A character the face lacks is left out; the text renderer skips what its font lacks.
  std::u32string chars;
  for (char32_t c : settings.chars) {
    if (face.hasChar(c)) chars += c;
  }
  font.chars = chars;

  // The size of a text is its line box. The ink of every carried character lies in its upper
  // three quarters, from the line's top down; the lowest quarter is leading. So a text placed
  // under another, with its top three quarters of the other's size below the other's top,
  // clears the other's descenders, as the rows and headers are laid out. Hinting moves edges
  // by up to a pixel, so the fit is checked on the rendered glyphs.
  const int line = font.size;
  const int inkRoom = line * 3 / 4;
  double em = inkRoom;
  Expected<RenderedSet> rendered = Error{"no size tried"};
  for (int attempt = 0; attempt < 24; ++attempt) {
    rendered = renderAll(face, chars, em);
    if (!rendered) return Error{rendered.error()};
    const int ink = rendered->inkTop + rendered->inkBottom;
    if (ink <= 0) return Error{"the text font draws no ink"};
    if (ink <= inkRoom && attempt > 0) break;
    // Close in on the largest em that fits, then step down until the hinted ink fits too.
    em = ink <= inkRoom && attempt == 0 ? em * inkRoom / ink
                                        : std::min(em * inkRoom / ink, em - 0.25);
  }
  if (rendered->inkTop + rendered->inkBottom > inkRoom) {
    return Error{"cannot fit the text font's ink into its line"};
  }
  font.line = LineMetrics{rendered->inkTop, line - rendered->inkTop, line};
  font.emPixels = em;

  std::vector<Size> sizes;
  for (const RenderedGlyph& glyph : rendered->glyphs) {
    const bool blank = glyph.bitmap.width == 0 || glyph.bitmap.height == 0;
    sizes.push_back(blank ? Size{0, 0}
                          : Size{glyph.bitmap.width + 2 * kGlyphPadding,
                                 glyph.bitmap.height + 2 * kGlyphPadding});
  }

  auto packing = packShelves(sizes, kGlyphSpacing);
  if (!packing) return Error{"font page: " + packing.error()};
  font.page = Coverage(packing->width, packing->height);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const RenderedGlyph& glyph = rendered->glyphs[i];
    FontGlyph out;
    out.id = chars[i];
    out.xadvance = glyph.advance;
    if (sizes[i].width > 0) {
      out.x = packing->placements[i].x;
      out.y = packing->placements[i].y;
      out.width = sizes[i].width;
      out.height = sizes[i].height;
      out.xoffset = glyph.left - kGlyphPadding;
      out.yoffset = font.line.ascender - glyph.top - kGlyphPadding;
      font.page.paste(glyph.bitmap, out.x + kGlyphPadding, out.y + kGlyphPadding);
    }
    font.glyphs.push_back(out);
  }

  for (char32_t first : chars) {
    for (char32_t second : chars) {
      if (int amount = face.kerning(first, second); amount != 0) {
        font.kernings.push_back(Kerning{first, second, amount});
      }
    }
  }
  return font;
}

std::string fontDescriptor(const BitmapFont& font, const FontSettings& settings) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("font");

  pugi::xml_node info = root.append_child("info");
  info.append_attribute("face") = settings.faceName.c_str();
  info.append_attribute("size") = font.size;
  info.append_attribute("bold") = 0;
  info.append_attribute("italic") = 0;
  info.append_attribute("charset") = "";
  info.append_attribute("unicode") = 1;
  info.append_attribute("stretchH") = 100;
  info.append_attribute("smooth") = 1;
  info.append_attribute("aa") = 1;
  const std::string padding = std::to_string(kGlyphPadding);
  info.append_attribute("padding") =
      (padding + "," + padding + "," + padding + "," + padding).c_str();
  const std::string spacing = std::to_string(kGlyphSpacing);
  info.append_attribute("spacing") = (spacing + "," + spacing).c_str();
  info.append_attribute("outline") = 0;

  pugi::xml_node common = root.append_child("common");
  common.append_attribute("lineHeight") = font.line.lineHeight;
  common.append_attribute("base") = font.line.ascender;
  common.append_attribute("scaleW") = font.page.width;
  common.append_attribute("scaleH") = font.page.height;
  common.append_attribute("pages") = 1;
  common.append_attribute("packed") = 0;
  // The glyph is in the alpha channel; colour channels are all ones so the text tints.
  common.append_attribute("alphaChnl") = 0;
  common.append_attribute("redChnl") = 4;
  common.append_attribute("greenChnl") = 4;
  common.append_attribute("blueChnl") = 4;

  pugi::xml_node page = root.append_child("pages").append_child("page");
  page.append_attribute("id") = 0;
  page.append_attribute("file") = settings.pageFile.c_str();

  pugi::xml_node chars = root.append_child("chars");
  chars.append_attribute("count") = static_cast<unsigned>(font.glyphs.size());
  for (const FontGlyph& g : font.glyphs) {
    pugi::xml_node c = chars.append_child("char");
    c.append_attribute("id") = static_cast<unsigned>(g.id);
    c.append_attribute("x") = g.x;
    c.append_attribute("y") = g.y;
    c.append_attribute("width") = g.width;
    c.append_attribute("height") = g.height;
    c.append_attribute("xoffset") = g.xoffset;
    c.append_attribute("yoffset") = g.yoffset;
    c.append_attribute("xadvance") = g.xadvance;
    c.append_attribute("page") = 0;
    c.append_attribute("chnl") = 15;
  }

  pugi::xml_node kernings = root.append_child("kernings");
  kernings.append_attribute("count") = static_cast<unsigned>(font.kernings.size());
  for (const Kerning& k : font.kernings) {
    pugi::xml_node n = kernings.append_child("kerning");
    n.append_attribute("first") = static_cast<unsigned>(k.first);
    n.append_attribute("second") = static_cast<unsigned>(k.second);
    n.append_attribute("amount") = k.amount;
  }

  std::ostringstream out;
  doc.save(out, "  ");
  return out.str();
}

}  // namespace gen_assets
