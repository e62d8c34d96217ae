#pragma once
// The texture atlas for one content scale: "QUAD" and every icon of the icon table as white
// shapes whose alpha is their coverage, so that any tint colours them, plus the atlas
// descriptor (TextureAtlas XML).

#include <string>
#include <vector>

#include "codepoints.h"
#include "coverage.h"
#include "font_face.h"
#include "tools/gen-assets/step_result.h"

namespace gen_assets {

struct AtlasRegion {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
};

struct IconAtlas {
  Coverage image;
  std::vector<AtlasRegion> regions;  // "QUAD" first, then the icons in table order
};

// Pixels between neighbouring items of the atlas.
inline constexpr int kAtlasGap = 2;

Expected<IconAtlas> buildIconAtlas(FontFace& iconFont, const Codepoints& codepoints, int scale);
std::string atlasDescriptor(const IconAtlas& atlas, const std::string& imageFile);

}  // namespace gen_assets
