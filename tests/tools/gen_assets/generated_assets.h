#pragma once
// Reading the artwork the build wrote into the install directory.

#include <pugixml.hpp>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/codec/bitmap.h"
#include "tests/support/paths.h"

namespace gen_assets_test {

inline constexpr int kScales[] = {1, 2, 3, 4};

inline std::filesystem::path fontFolder(int scale) {
  return testing_support::installDir() / "assets" / "fonts" / (std::to_string(scale) + "x");
}
inline std::filesystem::path textureFolder(int scale) {
  return testing_support::installDir() / "assets" / "textures" / (std::to_string(scale) + "x");
}

// The one descriptor in `folder` whose root element is `root`, loaded into `doc`; the path
// of that file, or nullopt when none or several are there.
inline std::optional<std::filesystem::path> loadDescriptor(const std::filesystem::path& folder,
                                                           const char* root,
                                                           pugi::xml_document& doc) {
  std::optional<std::filesystem::path> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".xml" && ext != ".fnt") continue;
    pugi::xml_document candidate;
    if (!candidate.load_file(entry.path().c_str())) continue;
    if (std::string(candidate.document_element().name()) != root) continue;
    if (found) return std::nullopt;
    found = entry.path();
    doc.reset(candidate);
  }
  return found;
}

// A picture's name as the asset loader derives it: the file name without its extension.
inline std::string baseName(const std::string& file) {
  return std::filesystem::path(file).stem().string();
}

// Whether every pixel of the rectangle is white, whatever its alpha: a tint then gives the
// shape exactly the tint's colour.
inline bool allWhite(const platform::Bitmap& image, int x, int y, int w, int h) {
  for (int py = y; py < y + h; ++py) {
    for (int px = x; px < x + w; ++px) {
      if ((image.pixel(px, py) >> 8) != 0xFFFFFFu) return false;
    }
  }
  return true;
}

inline int alphaAt(const platform::Bitmap& image, int x, int y) {
  return static_cast<int>(image.pixel(x, y) & 0xFF);
}

}  // namespace gen_assets_test
