#pragma once
// A texture holding many named pictures, described by an XML descriptor:
//
//   <TextureAtlas imagePath="icons.png">
//     <SubTexture name="ICON_GEAR.png" x="0" y="0" width="32" height="32"
//                 frameX="-2" frameY="-2" frameWidth="36" frameHeight="36"/>
//   </TextureAtlas>
//
// Positions and sizes are pixels of the atlas picture; the frame attributes are optional
// (a picture trimmed of its transparent border: the frame's offset and full size). Rotated
// regions are not supported and are skipped.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/load_result.h"
#include "platform/display/texture.h"
#include "platform/display/xml_descriptor.h"

namespace platform::display {

class TextureAtlas {
public:
  explicit TextureAtlas(std::shared_ptr<Texture> texture);

  // The atlas of `xml` over `texture`; fails on a descriptor that is no atlas.
  static LoadResult<std::shared_ptr<TextureAtlas>> fromXml(std::shared_ptr<Texture> texture,
                                                           std::string_view xml);
  static LoadResult<std::shared_ptr<TextureAtlas>> fromDescriptor(std::shared_ptr<Texture> texture,
                                                                  const XmlDescriptor& descriptor);
  // The descriptor file and the picture its imagePath names (beside it), at `scale`.
  static LoadResult<std::shared_ptr<TextureAtlas>> fromFile(const std::string& xmlPath,
                                                            double scale = 1.0);

  const std::shared_ptr<Texture>& texture() const { return texture_; }
  const std::string& imagePath() const { return imagePath_; }

  // The region of that exact name, or null.
  std::shared_ptr<Texture> getTexture(std::string_view name) const;
  // Regions whose names start with `prefix`, in name order.
  std::vector<std::shared_ptr<Texture>> getTextures(std::string_view prefix = {}) const;
  std::vector<std::string> getNames(std::string_view prefix = {}) const;

  // A region in the atlas picture's pixels, with an optional frame in pixels.
  void addRegion(const std::string& name, const Rectangle& pixels,
                 std::optional<Rectangle> framePixels = std::nullopt);
  void removeRegion(const std::string& name);

private:
  std::shared_ptr<Texture> texture_;
  std::string imagePath_;
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> regions_;
};

}  // namespace platform::display
