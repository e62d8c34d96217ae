#include "Startup_Mobile.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Application.h"
#include "Root.h"
#include "platform/codec/bitmap.h"
#include "platform/device/directories.h"
#include "platform/display/event.h"
#include "platform/display/font_registry.h"
#include "platform/display/stage.h"
#include "platform/display/texture.h"
#include "platform/host/frame_loop.h"
#include "platform/runtime/runtime.h"
#include "utils/AssetManager.h"
#include "utils/AssetRescale.h"

namespace display = platform::display;

namespace {

constexpr double kBaseWidth = 320;
// A window wider than tall takes its scale from its height, so that the stage is this high.
constexpr double kBaseHeight = 320;
// Two panes only where each is at least as wide as the narrowest portrait stage.
constexpr int kMinPaneWidth = 266;
constexpr int kForegroundFps = 30;
constexpr int kBackgroundFps = 1;
constexpr std::uint32_t kLaunchColor = 0x1A1A1A;  // the start-up picture's ground

}  // namespace

Startup_Mobile::Layout Startup_Mobile::computeLayout(int fullWidth, int fullHeight,
                                                     int visibleWidth, int visibleHeight) {
  Layout layout;
  layout.viewportWidth = std::min(fullWidth, visibleWidth);
  layout.viewportHeight = std::min(fullHeight, visibleHeight);
  const double width = layout.viewportWidth;
  const double height = layout.viewportHeight;

  const bool wide = layout.viewportWidth > layout.viewportHeight;
  double scale = 1;
  if (wide) {
    // Rounded down from 600 pixels up, so the stage never falls below 320 points high, and
    // never below the 1x assets.
    scale = height / kBaseHeight;
    if (layout.viewportHeight >= 600) scale = std::floor(scale);
    scale = std::max(1.0, scale);
  } else {
    scale = width / kBaseWidth;
    if (layout.viewportWidth >= 600) scale = std::floor(scale + 0.5);
  }
  layout.stageWidth = static_cast<int>(width / scale);
  layout.stageHeight = static_cast<int>(height / scale);
  if (layout.stageWidth <= 0 || layout.stageHeight <= 0) return layout;
  scale = wide ? height / layout.stageHeight : width / layout.stageWidth;
  if (scale > 4) {
    layout.stageWidth = static_cast<int>(layout.stageWidth * scale / 4);
    layout.stageHeight = static_cast<int>(layout.stageHeight * scale / 4);
    scale = 4;
  }
  layout.paneWidth = layout.stageWidth;
  if (wide && layout.stageWidth / 2 >= kMinPaneWidth) {
    layout.panes = 2;
    layout.paneWidth = layout.stageWidth / 2;
  }
  layout.scale = scale;
  layout.assetScale = std::max(1, static_cast<int>(scale));
  return layout;
}

std::vector<std::string> Startup_Mobile::assetFolders(int assetScale) {
  const std::string scale = std::to_string(assetScale);
  return {"assets/fonts/" + scale + "x", "assets/textures/" + scale + "x"};
}

Startup_Mobile::Startup_Mobile(Options options) {
  platform::FrameLoop& frameLoop = platform::Runtime::frameLoop();
  display::Stage& stage = platform::Runtime::stage();
  platform::Directories& directories = platform::Runtime::directories();

  // On the desktop the window's drawable is the device screen.
  const display::Rectangle visible = frameLoop.visibleBounds();
  mLayout = computeLayout(frameLoop.screenWidth(), frameLoop.screenHeight(),
                          static_cast<int>(visible.width), static_cast<int>(visible.height));
  Application::STAGE_WIDTH = mLayout.paneWidth;
  Application::STAGE_HEIGHT = mLayout.stageHeight;
  Application::PANES = mLayout.panes;

  mLoadedAssetScale = mLayout.assetScale;
  mAssets = std::make_shared<AssetManager>(mLayout.scale);
  mAssets->setVerbose(options.verbose);
  for (const std::string& folder : assetFolders(mLayout.assetScale)) {
    mAssets->enqueue(directories.installDir() / folder);
  }

  stage.setStageSize(mLayout.stageWidth, mLayout.stageHeight);
  stage.setViewport({0, 0, static_cast<double>(mLayout.viewportWidth),
                     static_cast<double>(mLayout.viewportHeight)});
  stage.setColor(kLaunchColor);

  // A new drawable size: the stage is measured afresh, and a new scale step loads its folders.
  stage.addEventListener(display::event_type::kResize, this,
                         [this](display::Event&) { onResize(); });
  frameLoop.addEventListener(display::event_type::kActivate, this,
                             [this](display::Event&) { onActivate(); });
  frameLoop.addEventListener(display::event_type::kDeactivate, this,
                             [this](display::Event&) { onDeactivate(); });

  mRoot = std::make_shared<Root>();
  stage.addChild(mRoot);

  std::shared_ptr<display::Texture> picture;
  if (auto bitmap =
          platform::loadImageFile((directories.installDir() / STARTUP_PICTURE).string())) {
    picture = display::Texture::fromBitmap(std::move(*bitmap), mLayout.scale);
  }
  mRoot->startApplication(std::move(picture), mAssets);
}

Startup_Mobile::~Startup_Mobile() {
  // The runtime or either service may be gone before this object, so each is checked before its
  // listeners are removed.
  if (platform::Runtime::installed() && platform::Runtime::current().frameLoop) {
    platform::Runtime::frameLoop().removeEventListeners(this);
  }
  if (platform::Runtime::installed() && platform::Runtime::current().stage) {
    platform::Runtime::stage().removeEventListeners(this);
  }
  if (mRoot) mRoot->removeFromParent();
}

void Startup_Mobile::onResize() {
  platform::FrameLoop& frameLoop = platform::Runtime::frameLoop();
  display::Stage& stage = platform::Runtime::stage();
  const display::Rectangle visible = frameLoop.visibleBounds();
  Layout layout = computeLayout(frameLoop.screenWidth(), frameLoop.screenHeight(),
                                static_cast<int>(visible.width), static_cast<int>(visible.height));
  if (layout.stageWidth <= 0 || layout.stageHeight <= 0) return;
  const bool sameStage = layout.stageWidth == mLayout.stageWidth &&
                         layout.stageHeight == mLayout.stageHeight && layout.panes == mLayout.panes;
  mLayout = layout;
  stage.setStageSize(mLayout.stageWidth, mLayout.stageHeight);
  stage.setViewport({0, 0, static_cast<double>(mLayout.viewportWidth),
                     static_cast<double>(mLayout.viewportHeight)});
  if (!sameStage) {
    Application::STAGE_WIDTH = mLayout.paneWidth;
    Application::STAGE_HEIGHT = mLayout.stageHeight;
    Application::PANES = mLayout.panes;
    Application::instance().stageResized();
  }
  loadAssetsForScale();
}

void Startup_Mobile::loadAssetsForScale() {
  // Until the first folders are in, the start-up goes on at the scale it began with.
  if (!Application::font) return;
  const int wanted = mLayout.assetScale;
  if (wanted == mLoadedAssetScale || wanted == mLoadingAssetScale) return;
  // The shown pictures stay until the new folder is in whole, so no frame misses one.
  mLoadingAssetScale = wanted;
  auto next = std::make_shared<AssetManager>(mLayout.scale);
  next->setVerbose(mAssets ? mAssets->verbose() : false);
  platform::Directories& directories = platform::Runtime::directories();
  for (const std::string& folder : assetFolders(wanted)) {
    next->enqueue(directories.installDir() / folder);
  }
  mPendingAssets = next;
  const platform::Lifetime::Token life = mLife.token();
  next->loadQueue([this, life, wanted, loading = next.get()](double ratio) {
    if (!life.alive() || ratio != 1.0 || mPendingAssets.get() != loading) return;
    swapAssets(wanted);
  });
}

void Startup_Mobile::swapAssets(int assetScale) {
  std::shared_ptr<AssetManager> next = std::move(mPendingAssets);
  mLoadingAssetScale = 0;
  if (mAssets && next) {
    asset_rescale::retexture(platform::Runtime::stage(), *mAssets, *next);
  }
  mAssets = next;
  mLoadedAssetScale = assetScale;
  Root::assets = mAssets;
  // The new font replaced the old one under the same name as it loaded.
  Application::font = platform::Runtime::fonts().find("font");
  // Rows drawn from the old registry are drawn afresh from this one.
  Application::instance().assetsReplaced();
  // A resize during the load may have crossed another step.
  loadAssetsForScale();
}

void Startup_Mobile::onActivate() {
  platform::FrameLoop& frameLoop = platform::Runtime::frameLoop();
  frameLoop.setFrameRate(kForegroundFps);
  frameLoop.start();
}

void Startup_Mobile::onDeactivate() {
  platform::FrameLoop& frameLoop = platform::Runtime::frameLoop();
  // Undone by onActivate, which sets the foreground rate again before it starts the loop.
  frameLoop.setFrameRate(kBackgroundFps);
  Application::instance().sleep();
  frameLoop.stop(true);
}
