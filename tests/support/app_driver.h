#pragma once
// The headless app driver: boots the real app (Startup_Mobile, Root, Application) on the
// headless renderer with a fake device clock, a fresh temporary private storage directory,
// a chosen install directory and screen size, and lets a test step frames, touch the stage,
// press Back, find what is shown and take screenshots.
//
//   testing_support::AppDriver app;                 // 480 x 800, the build's install dir
//   ASSERT_TRUE(app.startUp());                      // runs until the first screen is active
//   app.tap(*app.findText("Near By"));
//   app.step(0.5);                                   // frame and device clocks move together
//   app.writeScreenshot("nearby.png");
//
// Frames run through the app's own frame loop (headless): touches, the main queue, the
// frame clock, the per-frame event; the picture is drawn only when a screenshot is asked
// for. The device clock moves on with every frame.
//
// The app's singletons live for the process; the driver resets them (each one's test-only
// reset) when it starts and when it ends, so tests in one process do not see each other.
// ctest runs every test in a process of its own as well.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/codec/bitmap.h"
#include "platform/display/geometry.h"
#include "platform/ext/desktop_options.h"

class Application;
class Screen;
class Startup_Mobile;

namespace platform {
class Directories;
class FakeClock;
class FrameLoop;
class HttpClient;
class NullWebViewFactory;
class WebViewFactory;
class RecordingLinkOpener;
class MainQueue;
namespace display {
class DisplayObject;
class FontRegistry;
class Juggler;
class Stage;
class TextField;
}  // namespace display
namespace ext {
class DesktopExtension;
class RecordingNotifier;
}  // namespace ext
namespace automation {
class Gestures;
class SteppedClock;
}  // namespace automation
}  // namespace platform

namespace testing_support {

class FakeExtensionHost;
class TempDir;

struct AppDriverOptions {
  // The screen in device pixels (the window stands in for it).
  int width = 480;
  int height = 800;
  // Empty: the build's install directory.
  std::filesystem::path installDir;
  // The device clock at boot: 2015-06-27 09:00 in Singapore.
  double startMs = 1435366800000.0;
  // The asset loader's log.
  bool verbose = false;
  // Boot the app in the constructor; otherwise call boot() (after preparing storage, say).
  bool boot = true;
  // Answers of the fake extension host by call name ("getAppData", "getAPILevel", ...).
  std::map<std::string, nlohmann::json, std::less<>> extensionAnswers;
  // When set, the desktop extension (position reports on the frame clock, geocoder over
  // HTTP, toasts) with these options instead of the fake host.
  std::optional<platform::ext::DesktopExtensionOptions> desktopExtension;
  // Real web views (WebKit on the X server of DISPLAY, each in a window of its own at the
  // viewport's place on the screen) instead of the recording ones; without an X server the
  // factory still hands out recording views.
  bool realWebViews = false;
};

class AppDriver {
public:
  static constexpr double kFrameSeconds = 1.0 / 30;
  using Point = platform::display::Point;
  using DisplayObject = platform::display::DisplayObject;

  explicit AppDriver(AppDriverOptions options = {});
  ~AppDriver();
  AppDriver(const AppDriver&) = delete;
  AppDriver& operator=(const AppDriver&) = delete;

  // Creates Startup_Mobile: the start-up picture shows and the assets start loading.
  void boot();
  bool booted() const { return startup_ != nullptr; }
  // Runs until the first screen is active; false when it is not within the timeout.
  bool startUp(double timeoutSeconds = 10);

  // One frame of `seconds`.
  void frame(double seconds = kFrameSeconds);
  // Frames of 1/30 s (the last one shorter) until `seconds` have passed.
  void step(double seconds);
  // Frames until `done` holds, waiting briefly for worker threads between frames; false when
  // `timeoutSeconds` of frame time pass first.
  bool runUntil(const std::function<bool()>& done, double timeoutSeconds = 10);
  // Drains the main queue without moving the clocks, waiting up to `wait` for a first post.
  void pump(std::chrono::milliseconds wait = std::chrono::milliseconds(20));
  // Lets the database and the main queue finish what the latest frame started, without
  // moving the clocks; statements waiting for the database to open count too. Adds a test
  // failure when they are not done within 10 s of wall time.
  void settle();
  // Pumps the main queue, without moving the clocks, until no HTTP request is in flight and
  // the database has settled; false when requests are still out after 10 s of wall time.
  bool awaitReplies();

  // Touches, in stage points. Each touch phase is delivered at the next frame.
  void touchBegin(int id, Point at);
  void touchMove(int id, Point to);
  void touchEnd(int id, Point at);
  // Down and up on one spot, a frame apart.
  void tap(Point at);
  void tap(const DisplayObject& object);
  // From one point to another in a straight line over `seconds`, a move every frame.
  void drag(Point from, Point to, double seconds = 0.5);
  // A quick drag (0.1 s).
  void fling(Point from, Point to);
  // Down, `seconds` without moving, up.
  void hold(Point at, double seconds = 1.2);
  // Two fingers on a horizontal line through `centre`, from `fromDistance` apart to
  // `toDistance` apart over `seconds`.
  void pinch(Point centre, double fromDistance, double toDistance, double seconds = 0.5);
  // The device's Back key; true when the app consumed it. An unconsumed Back does what the
  // system would: the app goes to the background.
  bool back();
  // Sends the app to the background and brings it back.
  void deactivate();
  void activate();

  // The first shown object (visible up to the stage) of that name, else null.
  DisplayObject* find(std::string_view name) const;
  // The same, hidden or not.
  DisplayObject* findAny(std::string_view name) const;
  // The first shown text field showing exactly `text`, else null.
  platform::display::TextField* findText(std::string_view text) const;
  // Every shown text, in display order (back to front): text fields, and the texts drawn
  // into list rows where they lie on the stage.
  std::vector<std::string> shownTexts() const;
  // Where the first of those showing exactly `text` stands on the stage, else nullopt.
  std::optional<platform::display::Rectangle> textBounds(std::string_view text) const;
  // Whether the object and all its parents are visible and it is on the stage.
  bool isShown(const DisplayObject& object) const;
  // The centre of the object's bounds on the stage.
  Point centreOf(const DisplayObject& object) const;

  // Draws the stage headless and returns the picture (device pixels); nullopt when the
  // headless renderer could not be made.
  std::optional<platform::Bitmap> screenshot();
  bool writeScreenshot(const std::filesystem::path& file);

  Application& app() const;
  Screen* activeScreen() const;
  Startup_Mobile& startup() const { return *startup_; }
  platform::FakeClock& clock() const { return *clock_; }
  platform::MainQueue& queue() const { return *queue_; }
  platform::display::Juggler& juggler() const { return *juggler_; }
  platform::display::Stage& stage() const { return *stage_; }
  platform::FrameLoop& frameLoop() const { return *frameLoop_; }
  platform::Directories& directories() const { return *directories_; }
  // The fake extension host (unused when the desktop extension was chosen).
  FakeExtensionHost& extension() const { return *extension_; }
  // The desktop extension, when chosen; else null.
  platform::ext::DesktopExtension* desktopExtension() const { return desktop_.get(); }
  // Real HTTP (tests talk to servers on 127.0.0.1), web views that record what they are
  // asked, and links recorded instead of opened.
  platform::HttpClient& http() const { return *http_; }
  platform::NullWebViewFactory& webViews() const { return *webViews_; }
  // The factory the app uses: the recording one, or the real one when chosen.
  platform::WebViewFactory& webViewFactory() const;
  platform::RecordingLinkOpener& links() const { return *links_; }
  // Desktop notifications, recorded instead of shown.
  platform::ext::RecordingNotifier& notifier() const { return *notifier_; }
  const std::filesystem::path& storageDir() const;
  const AppDriverOptions& options() const { return options_; }

  // Every singleton of the app and its process-wide values, as at process start.
  static void resetSingletons();

private:
  struct Installed;

  AppDriverOptions options_;
  std::unique_ptr<TempDir> temp_;
  std::unique_ptr<platform::FakeClock> clock_;
  std::unique_ptr<platform::MainQueue> queue_;
  std::unique_ptr<platform::display::Juggler> juggler_;
  std::unique_ptr<platform::display::Stage> stage_;
  std::unique_ptr<platform::display::FontRegistry> fonts_;
  std::unique_ptr<platform::Directories> directories_;
  std::unique_ptr<FakeExtensionHost> extension_;
  std::unique_ptr<platform::ext::DesktopExtension> desktop_;
  std::unique_ptr<platform::HttpClient> http_;
  std::unique_ptr<platform::NullWebViewFactory> webViews_;
  std::unique_ptr<platform::WebViewFactory> realWebViews_;
  std::unique_ptr<platform::RecordingLinkOpener> links_;
  std::unique_ptr<platform::ext::RecordingNotifier> notifier_;
  std::unique_ptr<platform::FrameLoop> frameLoop_;
  std::unique_ptr<Installed> installed_;
  // Time and touches, shared with scripted runs.
  std::unique_ptr<platform::automation::SteppedClock> stepped_;
  std::unique_ptr<platform::automation::Gestures> gestures_;
  std::unique_ptr<Startup_Mobile> startup_;
};

}  // namespace testing_support
