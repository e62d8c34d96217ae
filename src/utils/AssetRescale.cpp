/*
 * Swaps textures in two passes: retexture first pairs the old registry's textures with their
 * namesakes in the new one, then walk goes down the display tree and exchanges those it
 * recognises. Matching is by texture object, not by name, so both registries must be loaded
 * beforehand.
 */
#include "utils/AssetRescale.h"

#include <map>
#include <memory>
#include <string>

#include "platform/display/display_object.h"
#include "platform/display/display_object_container.h"
#include "platform/display/image.h"
#include "platform/display/texture.h"
#include "utils/AssetManager.h"

namespace display = platform::display;

namespace asset_rescale {
namespace {

using Replacements = std::map<const display::Texture*, std::shared_ptr<display::Texture>>;

std::size_t walk(display::DisplayObject& object, const Replacements& replacements) {
  std::size_t changed = 0;
  if (auto* image = dynamic_cast<display::Image*>(&object)) {
    // An image without a texture finds no match, since null keys are kept out of the map.
    if (const auto found = replacements.find(image->texture().get()); found != replacements.end()) {
      // The quad keeps its size in points; only the picture's pixels change.
      image->setTexture(found->second);
      ++changed;
    }
  }
  if (auto* container = dynamic_cast<display::DisplayObjectContainer*>(&object)) {
    for (const auto& child : container->children()) {
      if (child) changed += walk(*child, replacements);
    }
  }
  return changed;
}

}  // namespace

std::size_t retexture(display::DisplayObject& root, const AssetManager& from,
                      const AssetManager& to) {
  Replacements replacements;
  for (const std::string& name : from.getTextureNames()) {
    const auto before = from.getTexture(name);
    auto after = to.getTexture(name);
    // If one texture goes by several names, emplace keeps the replacement found for the first.
    if (before && after) replacements.emplace(before.get(), std::move(after));
  }
  return walk(root, replacements);
}

}  // namespace asset_rescale
