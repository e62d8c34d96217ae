/*
 * Turns the drawable's size into a Layout, applies it to the stage and to Application's static
 * stage size, and queues the assets before the root gets the picture and the registry. The static
 * size has to be set before the root starts, because the root places its picture by it. After
 * construction, work arrives through three listeners: a resize computes the layout anew, while
 * activation and deactivation change the frame rate and start or stop the loop. The listeners are
 * registered with this object as owner, which is how the destructor finds and removes them.
 */
#include "Startup_Mobile.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Application.h"
#include "Root.h"
#include "platform/codec/bitmap.h"
#include "platform/device/directories.h"
#include "platform/device/runtime.h"
#include "platform/display/event.h"
#include "platform/display/stage.h"
#include "platform/display/texture.h"
#include "platform/host/frame_loop.h"
#include "utils/AssetManager.h"

namespace display = platform::display;

namespace {

// Points across that the scale aims for; rounding on wide viewports moves the stage away from it.
constexpr double kBaseWidth = 320;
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

  double scale = width / kBaseWidth;
  // From 600 pixels up the scale is rounded to a whole number: 1080x1920 gives 3.375, then 3, and
  // so a stage of 360x640. A 480-pixel viewport keeps its 1.5.
  if (layout.viewportWidth >= 600) scale = std::floor(scale + 0.5);
  layout.stageWidth = static_cast<int>(width / scale);
  layout.stageHeight = static_cast<int>(height / scale);
  // The stage size was cut to whole points, so the scale is derived again to span the full width:
  // 1000 pixels at scale 3 give 333 points, and the scale becomes about 3.003.
  scale = width / layout.stageWidth;
  // Above 4 the stage grows instead of the scale. 1440x2560 first gives scale 5 and a stage of
  // 288x512, which becomes 360x640 at scale 4.
  if (scale > 4) {
    layout.stageWidth = static_cast<int>(layout.stageWidth * scale / 4);
    layout.stageHeight = static_cast<int>(layout.stageHeight * scale / 4);
    scale = 4;
  }
  layout.scale = scale;
  // The fraction is dropped, so 1.5 loads the 1x folders; the lower bound of 1 covers viewports
  // under 320 pixels, whose scale is below 1.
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
  Application::STAGE_WIDTH = mLayout.stageWidth;
  Application::STAGE_HEIGHT = mLayout.stageHeight;

  mAssets = std::make_shared<AssetManager>(mLayout.scale);
  mAssets->setVerbose(options.verbose);
  // This only fills the queue; loading begins when the root calls loadQueue.
  for (const std::string& folder : assetFolders(mLayout.assetScale)) {
    mAssets->enqueue(directories.installDir() / folder);
  }

  stage.setStageSize(mLayout.stageWidth, mLayout.stageHeight);
  stage.setViewport({0, 0, static_cast<double>(mLayout.viewportWidth),
                     static_cast<double>(mLayout.viewportHeight)});
  stage.setColor(kLaunchColor);

  // A new drawable size: the stage is measured afresh; the asset folders stay those loaded.
  stage.addEventListener(display::event_type::kResize, this,
                         [this](display::Event&) { onResize(); });
  frameLoop.addEventListener(display::event_type::kActivate, this,
                             [this](display::Event&) { onActivate(); });
  frameLoop.addEventListener(display::event_type::kDeactivate, this,
                             [this](display::Event&) { onDeactivate(); });

  mRoot = std::make_shared<Root>();
  stage.addChild(mRoot);

  std::shared_ptr<display::Texture> picture;
  // If the picture cannot be loaded, the pointer stays null and the root starts without one.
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
  layout.assetScale = mLayout.assetScale;
  // Compared before mLayout is overwritten. The viewport can change while the stage does not:
  // 1080x1920 and 720x1280 both give 360x640, so only the viewport needs updating and the screens
  // are left alone.
  const bool sameStage =
      layout.stageWidth == mLayout.stageWidth && layout.stageHeight == mLayout.stageHeight;
  mLayout = layout;
  stage.setStageSize(mLayout.stageWidth, mLayout.stageHeight);
  stage.setViewport({0, 0, static_cast<double>(mLayout.viewportWidth),
                     static_cast<double>(mLayout.viewportHeight)});
  if (sameStage) return;
  // Both values are set before stageResized, so that layout code run by it reads the new size.
  Application::STAGE_WIDTH = mLayout.stageWidth;
  Application::STAGE_HEIGHT = mLayout.stageHeight;
  Application::instance().stageResized();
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
