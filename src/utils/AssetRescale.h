#pragma once
// Moves a display tree from one asset registry to another of a different scale: every image
// that shows a picture of the old registry is given the picture of the same name in the new
// one, keeping its size on the stage. Pictures the new registry lacks stay as they were, so
// nothing goes blank.

#include <cstddef>

class AssetManager;

namespace platform::display {
class DisplayObject;
}

namespace asset_rescale {

// The number of images given a new picture.
std::size_t retexture(platform::display::DisplayObject& root, const AssetManager& from,
                      const AssetManager& to);

}  // namespace asset_rescale
