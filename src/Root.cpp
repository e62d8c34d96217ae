/*
 * Publishes the asset registry, fits the start-up picture to the stage and turns the loader's
 * progress into the hand-over to Application. startApplication stores the registry before queueing
 * the load, and onProgress later ends the start-up. With no registry nothing is queued, so
 * onProgress is not called.
 */
#include "Root.h"

#include <cmath>
#include <utility>

#include "Application.h"
#include "platform/display/image.h"
#include "platform/display/quad.h"
#include "platform/display/stage.h"
#include "platform/display/texture.h"
#include "platform/runtime/runtime.h"
#include "utils/AssetManager.h"

std::shared_ptr<AssetManager> Root::assets;

Root::~Root() = default;

std::shared_ptr<platform::display::Texture> Root::texture(std::string_view name) {
  return assets ? assets->getTexture(name) : nullptr;
}

void Root::startApplication(std::shared_ptr<platform::display::Texture> background,
                            std::shared_ptr<AssetManager> registry) {
  assets = std::move(registry);
  setAlpha(0.999);

  if (background) {
    mBackground = std::make_shared<platform::display::Image>(std::move(background));
    // The whole stage, both panes of a wide window.
    const double stageWidth = Application::STAGE_WIDTH * Application::PANES;
    const double stageHeight = Application::STAGE_HEIGHT;
    if (stageWidth >= mBackground->width()) {
      // Truncated to whole points: a 320-point picture on a 533-point stage gets x = 106, not
      // 106.5.
      mBackground->setX(std::trunc((stageWidth - mBackground->width()) / 2));
    } else {
      const double scale = stageWidth / mBackground->quadWidth();
      mBackground->setScale(scale);
      mBackground->setPosition(0, 0);
    }
    // Height is read after any scaling above; a picture at least as tall as the stage keeps its y.
    if (stageHeight > mBackground->height()) {
      mBackground->setY(std::trunc((stageHeight - mBackground->height()) / 2));
    }
    addChild(mBackground);
  }

  const platform::Lifetime::Token life = mLife.token();
  if (assets) {
    assets->loadQueue([this, life](double ratio) {
      // The callback holds a bare this, so the token is tested before any member is touched.
      if (life.alive()) onProgress(ratio);
    });
  }
  Application::loadAppData();
}

void Root::onProgress(double ratio) {
  if (ratio != 1.0) return;
  if (mBackground) {
    mBackground->removeFromParent();
    mBackground.reset();
  }
  Application::instance().startApp();
}
