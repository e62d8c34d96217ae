#pragma once
// The root of the app's display tree. It shows the start-up picture while the assets load,
// has the settings read meanwhile, and hands over to Application once every asset is in.
// Every screen lives inside it; it is drawn at opacity 0.999.

#include <memory>
#include <string_view>

#include "platform/device/lifetime.h"
#include "platform/display/sprite.h"

class AssetManager;

namespace platform::display {
class Image;
class Texture;
}  // namespace platform::display

class Root : public platform::display::Sprite {
public:
  // The asset registry every screen fetches its textures from (getTexture).
  static std::shared_ptr<AssetManager> assets;
  // The texture of that name in the registry; none before the registry is set.
  static std::shared_ptr<platform::display::Texture> texture(std::string_view name);

  Root() = default;
  ~Root() override;

  // Shows background (the start-up picture) and starts loading assets; at progress 1 the
  // picture goes and Application::startApp runs.
  void startApplication(std::shared_ptr<platform::display::Texture> background,
                        std::shared_ptr<AssetManager> assets);

  // The start-up picture while it is shown; null afterwards.
  platform::display::Image* background() const { return mBackground.get(); }

private:
  void onProgress(double ratio);

  std::shared_ptr<platform::display::Image> mBackground;
  // Expires with the root, so a late progress report does nothing.
  platform::Lifetime mLife;
};
