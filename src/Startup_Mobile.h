#pragma once
// The entry object: measures the screen (on the desktop, the window's drawable stands in for
// the device screen), fixes the logical stage size and the content scale, queues the asset
// folders of that scale, shows the start-up picture through the root and hands over to it,
// and ties the app's activation and deactivation to the frame rate.

#include <memory>
#include <string>
#include <vector>

#include "platform/device/lifetime.h"

class AssetManager;
class Root;

namespace platform::display {
class Event;
}

class Startup_Mobile {
public:
  // The stage and scale that a viewport (device pixels) gives.
  struct Layout {
    int viewportWidth = 0;
    int viewportHeight = 0;
    double scale = 1;     // device pixels per point
    int stageWidth = 0;   // points
    int stageHeight = 0;  // points
    int assetScale = 1;   // the asset folders' scale, 1 to 4
    // Windows wider than tall show two panes side by side when there is room for them.
    int panes = 1;
    int paneWidth = 0;  // points: the width every screen lays itself out in
  };

  // From the full-screen size and the visible bounds, in device pixels.
  static Layout computeLayout(int fullWidth, int fullHeight, int visibleWidth, int visibleHeight);
  // The folders of the install directory to load at that asset scale.
  static std::vector<std::string> assetFolders(int assetScale);
  // The start-up picture, in the install directory.
  static constexpr const char* STARTUP_PICTURE = "assets/startup.png";

  struct Options {
    bool verbose = false;  // the asset loader's log (a debugging runtime)
  };

  // Needs the runtime's stage, juggler, fonts, directories and frame loop.
  explicit Startup_Mobile(Options options);
  Startup_Mobile() : Startup_Mobile(Options{}) {}
  ~Startup_Mobile();
  Startup_Mobile(const Startup_Mobile&) = delete;
  Startup_Mobile& operator=(const Startup_Mobile&) = delete;

  const Layout& layout() const { return mLayout; }
  Root& root() const { return *mRoot; }
  const std::shared_ptr<AssetManager>& assets() const { return mAssets; }

  // The asset folders' scale of the registry in use.
  int loadedAssetScale() const { return mLoadedAssetScale; }

private:
  void onResize();
  // Loads the folders of the layout's asset scale beside the registry in use, when it
  // differs, and swaps them in once they are all in.
  void loadAssetsForScale();
  void swapAssets(int assetScale);
  void onActivate();
  void onDeactivate();

  Layout mLayout;
  std::shared_ptr<AssetManager> mAssets;
  std::shared_ptr<AssetManager> mPendingAssets;
  int mLoadedAssetScale = 1;
  int mLoadingAssetScale = 0;  // 0: nothing loading
  std::shared_ptr<Root> mRoot;
  // Expires with this object, so a load finishing after it is gone does nothing.
  platform::Lifetime mLife;
};
