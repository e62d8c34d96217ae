#pragma once
// An artwork descriptor (a texture atlas's or a bitmap font's XML, see texture_atlas.h and
// bitmap_font.h), parsed once. A loader asks what it describes and which picture it names,
// then builds the atlas or the font from this same parse.

#include <memory>
#include <string>
#include <string_view>

#include "platform/device/expected.h"

namespace pugi {
class xml_document;
}  // namespace pugi

namespace platform::display {

class XmlDescriptor {
public:
  enum class Kind { kTextureAtlas, kBitmapFont, kOther };

  // Fails with the XML parser's description of the fault.
  static Expected<XmlDescriptor> parse(std::string_view xml);

  Kind kind() const;
  // The name of the document's root element ("TextureAtlas", "font", ...).
  std::string rootName() const;
  // The picture an atlas names (its imagePath); empty when none.
  std::string atlasImage() const;
  // The file of a font's first page; empty when none.
  std::string fontFirstPage() const;

  // For the builders in platform/display.
  const pugi::xml_document& document() const { return *document_; }

private:
  explicit XmlDescriptor(std::shared_ptr<const pugi::xml_document> document);

  std::shared_ptr<const pugi::xml_document> document_;
};

}  // namespace platform::display
