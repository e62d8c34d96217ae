/*
 * Maps names to shared fonts. Registering null leaves an existing font in place, an unknown name
 * finds null, and a font handed out earlier survives being unregistered.
 */
#include "platform/display/font_registry.h"

#include <utility>

namespace platform::display {

void FontRegistry::registerFont(const std::string& name, std::shared_ptr<BitmapFont> font) {
  if (font) fonts_[name] = std::move(font);
}

void FontRegistry::unregisterFont(std::string_view name) {
  auto it = fonts_.find(name);
  if (it != fonts_.end()) fonts_.erase(it);
}

std::shared_ptr<BitmapFont> FontRegistry::find(std::string_view name) const {
  auto it = fonts_.find(name);
  return it == fonts_.end() ? nullptr : it->second;
}

}  // namespace platform::display
