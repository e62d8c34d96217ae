#pragma once
// Bitmap fonts by name, so that text fields can name their font ("font"). The registry the
// app uses is a runtime service (platform::Runtime::fonts()); the asset loader fills it.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/display/bitmap_font.h"

namespace platform::display {

class FontRegistry {
public:
  // Replaces a font of the same name.
  void registerFont(const std::string& name, std::shared_ptr<BitmapFont> font);
  void unregisterFont(std::string_view name);
  std::shared_ptr<BitmapFont> find(std::string_view name) const;
  bool empty() const { return fonts_.empty(); }

private:
  std::map<std::string, std::shared_ptr<BitmapFont>, std::less<>> fonts_;
};

}  // namespace platform::display
