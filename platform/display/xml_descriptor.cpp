/*
 * Parses the XML once and answers each question by reading the kept tree, which copies of a
 * descriptor share.
 */
#include "platform/display/xml_descriptor.h"

#include <pugixml.hpp>

#include <utility>

namespace platform::display {

XmlDescriptor::XmlDescriptor(std::shared_ptr<const pugi::xml_document> document)
    : document_(std::move(document)) {}

Expected<XmlDescriptor> XmlDescriptor::parse(std::string_view xml) {
  auto document = std::make_shared<pugi::xml_document>();
  // pugixml copies the buffer here, so the caller's text may go away after the call.
  const pugi::xml_parse_result parsed = document->load_buffer(xml.data(), xml.size());
  if (!parsed) return Error{parsed.description()};
  return XmlDescriptor(std::move(document));
}

XmlDescriptor::Kind XmlDescriptor::kind() const {
  const std::string root = rootName();
  if (root == "TextureAtlas") return Kind::kTextureAtlas;
  if (root == "font") return Kind::kBitmapFont;
  return Kind::kOther;
}

std::string XmlDescriptor::rootName() const {
  return document_->document_element().name();
}

std::string XmlDescriptor::atlasImage() const {
  // A missing element or attribute yields pugixml's null handle, which reads as an empty string,
  // so the chain needs no checks.
  return document_->child("TextureAtlas").attribute("imagePath").as_string();
}

std::string XmlDescriptor::fontFirstPage() const {
  return document_->child("font").child("pages").child("page").attribute("file").as_string();
}

}  // namespace platform::display
