/*
 * Turns an XML descriptor into a sorted map from names to texture regions that share one picture.
 * fromXml and fromFile both end in fromDescriptor, which checks the root element and passes usable
 * SubTexture entries to addRegion. That method converts pixels to points and has
 * Texture::fromTexture cut the region. Loading problems come back as failed results with a
 * message.
 */
#include "platform/display/texture_atlas.h"

#include <pugixml.hpp>

#include <filesystem>
#include <utility>

#include "platform/device/whole_file.h"

namespace platform::display {

namespace {

using AtlasResult = LoadResult<std::shared_ptr<TextureAtlas>>;

// Far above any atlas descriptor (a few hundred regions).
constexpr std::size_t kMaxDescriptorBytes = std::size_t{16} << 20;

}  // namespace

TextureAtlas::TextureAtlas(std::shared_ptr<Texture> texture) : texture_(std::move(texture)) {}

AtlasResult TextureAtlas::fromXml(std::shared_ptr<Texture> texture, std::string_view xml) {
  if (!texture) return AtlasResult::failure("texture atlas without a texture");
  auto descriptor = XmlDescriptor::parse(xml);
  if (!descriptor) return AtlasResult::failure("atlas XML: " + descriptor.error());
  return fromDescriptor(std::move(texture), *descriptor);
}

AtlasResult TextureAtlas::fromDescriptor(std::shared_ptr<Texture> texture,
                                         const XmlDescriptor& descriptor) {
  // Tested here as well as in fromXml because this function can be called directly, and addRegion
  // dereferences the texture for its scale.
  if (!texture) return AtlasResult::failure("texture atlas without a texture");
  const pugi::xml_document& doc = descriptor.document();
  pugi::xml_node root = doc.child("TextureAtlas");
  if (!root) {
    return AtlasResult::failure(std::string("not a texture atlas: root element '") +
                                doc.document_element().name() + "'");
  }
  auto atlas = std::make_shared<TextureAtlas>(std::move(texture));
  atlas->imagePath_ = root.attribute("imagePath").as_string();
  for (pugi::xml_node sub : root.children("SubTexture")) {
    if (sub.attribute("rotated").as_bool(false)) continue;
    std::string name = sub.attribute("name").as_string();
    // An entry without a name could not be told apart in the map; skipping it still lets the rest
    // of the atlas load.
    if (name.empty()) continue;
    // pugixml reads a missing attribute as 0, so an incomplete entry gives a region at 0 or of
    // zero size rather than a failure.
    Rectangle region{sub.attribute("x").as_double(), sub.attribute("y").as_double(),
                     sub.attribute("width").as_double(), sub.attribute("height").as_double()};
    std::optional<Rectangle> frame;
    // A frame needs both of its sizes; frameX and frameY may be absent and then count as 0.
    if (sub.attribute("frameWidth") && sub.attribute("frameHeight")) {
      frame = Rectangle{sub.attribute("frameX").as_double(), sub.attribute("frameY").as_double(),
                        sub.attribute("frameWidth").as_double(),
                        sub.attribute("frameHeight").as_double()};
    }
    atlas->addRegion(name, region, frame);
  }
  return AtlasResult::success(std::move(atlas));
}

AtlasResult TextureAtlas::fromFile(const std::string& xmlPath, double scale) {
  auto xml = readFileText(xmlPath, kMaxDescriptorBytes);
  if (!xml) return AtlasResult::failure("cannot read '" + xmlPath + "'");
  auto descriptor = XmlDescriptor::parse(*xml);
  if (!descriptor) return AtlasResult::failure("atlas XML: cannot parse '" + xmlPath + "'");
  const std::string image = descriptor->atlasImage();
  if (image.empty()) return AtlasResult::failure("atlas '" + xmlPath + "' names no picture");
  // The picture is looked up relative to the descriptor, not the working directory:
  // "art/icons.xml" naming "icons.png" opens "art/icons.png".
  auto imagePath = (std::filesystem::path(xmlPath).parent_path() / image).string();
  auto texture = Texture::fromFile(imagePath, scale);
  if (!texture) return AtlasResult::failure(texture.error);
  return fromDescriptor(std::move(texture.value), *descriptor);
}

void TextureAtlas::addRegion(const std::string& name, const Rectangle& pixels,
                             std::optional<Rectangle> framePixels) {
  double s = texture_->scale();
  // fromTexture takes points and multiplies by the same scale again. At scale 2, pixel 64 becomes
  // 32 points here and pixel 64 again there.
  Rectangle region{pixels.x / s, pixels.y / s, pixels.width / s, pixels.height / s};
  std::optional<Rectangle> frame;
  if (framePixels) {
    // The frame is converted too, because Texture::width() and height() return its size as points
    // without dividing.
    frame = Rectangle{framePixels->x / s, framePixels->y / s, framePixels->width / s,
                      framePixels->height / s};
  }
  // A repeated name replaces the earlier region, so the last entry wins. Textures already handed
  // out stay valid through their shared pointers.
  regions_[name] = Texture::fromTexture(texture_, region, frame);
}

void TextureAtlas::removeRegion(const std::string& name) {
  regions_.erase(name);
}

std::shared_ptr<Texture> TextureAtlas::getTexture(std::string_view name) const {
  // The map's transparent comparison (std::less<>) lets a string_view be looked up without
  // building a string.
  auto it = regions_.find(name);
  return it == regions_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<Texture>> TextureAtlas::getTextures(std::string_view prefix) const {
  std::vector<std::shared_ptr<Texture>> out;
  // Name order is by character, so "walk_10" comes before "walk_2"; numbered frames need leading
  // zeros to come out in sequence. An empty prefix matches every name.
  for (const auto& [name, texture] : regions_) {
    if (name.starts_with(prefix)) out.push_back(texture);
  }
  return out;
}

std::vector<std::string> TextureAtlas::getNames(std::string_view prefix) const {
  std::vector<std::string> out;
  for (const auto& [name, texture] : regions_) {
    // Same filter and order as getTextures, so equal positions in the two results belong together
    // while the regions stay unchanged.
    if (name.starts_with(prefix)) out.push_back(name);
  }
  return out;
}

}  // namespace platform::display
