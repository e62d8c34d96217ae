#include "icon_atlas.h"

#include <pugixml.hpp>

#include <sstream>

#include "icon_table.h"
#include "shelf_packer.h"

namespace gen_assets {

namespace {

// A clear pixel inside every icon region keeps its shape from touching the edge, so a
// stretched or filtered icon never picks up the edge of its neighbour.
constexpr int kIconInset = 1;
// The square's white reaches one pixel beyond its region on every side: sampling at the
// region's edge then blends white with white, and a stretched bar keeps hard, opaque edges.
constexpr int kQuadBleed = 1;

}  // namespace

Expected<IconAtlas> buildIconAtlas(FontFace& iconFont, const Codepoints& codepoints, int scale) {
  const auto icons = iconTable();
  std::vector<Coverage> pictures;
  std::vector<Size> sizes;

  const int quad = kQuadPoints * scale;
  Coverage square(quad + 2 * kQuadBleed, quad + 2 * kQuadBleed);
  square.fill(0, 0, square.width, square.height);
  sizes.push_back(Size{square.width, square.height});
  pictures.push_back(std::move(square));

  for (const IconEntry& icon : icons) {
    const auto code = codepoints.find(icon.glyph);
    if (code == codepoints.end()) {
      return Error{"the icon font has no glyph named '" + std::string(icon.glyph) + "' (for " +
                   std::string(icon.name) + ")"};
    }
    auto picture = iconFont.renderCentred(code->second, icon.points * scale, kIconInset);
    if (!picture) return Error{std::string(icon.name) + ": " + picture.error()};
    sizes.push_back(Size{picture->width, picture->height});
    pictures.push_back(std::move(*picture));
  }

  auto packing = packShelves(sizes, kAtlasGap);
  if (!packing) return Error{"icon atlas: " + packing.error()};
  IconAtlas atlas;
  atlas.image = Coverage(packing->width, packing->height);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const Placement& at = packing->placements[i];
    atlas.image.paste(pictures[i], at.x, at.y);
    if (i == 0) {
      atlas.regions.push_back(
          AtlasRegion{std::string(kQuadName), at.x + kQuadBleed, at.y + kQuadBleed, quad, quad});
    } else {
      atlas.regions.push_back(AtlasRegion{std::string(icons[i - 1].name), at.x, at.y,
                                          pictures[i].width, pictures[i].height});
    }
  }
  return atlas;
}

std::string atlasDescriptor(const IconAtlas& atlas, const std::string& imageFile) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("TextureAtlas");
  root.append_attribute("imagePath") = imageFile.c_str();
  for (const AtlasRegion& region : atlas.regions) {
    pugi::xml_node node = root.append_child("SubTexture");
    node.append_attribute("name") = region.name.c_str();
    node.append_attribute("x") = region.x;
    node.append_attribute("y") = region.y;
    node.append_attribute("width") = region.width;
    node.append_attribute("height") = region.height;
  }
  std::ostringstream out;
  doc.save(out, "  ");
  return out.str();
}

}  // namespace gen_assets
