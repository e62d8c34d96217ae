#pragma once
// The core of the app: the one instance of every screen class, the switch between screens
// with horizontal slides, the play/paused state, the frame loop hook, and the start-up
// sequence once the assets are in. Also the process-wide settings (`appData`) and service
// configuration (`VELOMBAR`).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "screens/Screen.h"
#include "screens/ScreenClass.h"
#include "screens/ScreenParams.h"

namespace platform::display {
class BitmapFont;
class DisplayObjectContainer;
class Event;
}  // namespace platform::display

class Application {
public:
  // The logical stage in points; start-up replaces these from the screen's size.
  static int STAGE_WIDTH;
  static int STAGE_HEIGHT;
  // A window wider than tall, with room for two, shows two panes side by side, each
  // STAGE_WIDTH wide: the screen with the focus and the one beside it. 1 otherwise.
  static int PANES;

  static constexpr int STATE_PLAY = 0;
  static constexpr int STATE_PAUSED = 1;

  static constexpr std::string_view DB_FILE = "20150627b.db";
  // Database files of earlier data releases, deleted at start.
  static constexpr std::string_view OLD_DB_FILES[] = {"20150514.db", "20150514a.db", "20150514m.db",
                                                      "20150627.db", "20150627a.db"};

  // The bitmap font "font" that every row text is drawn with; set by startApp.
  static std::shared_ptr<platform::display::BitmapFont> font;

  // The rider's settings: flag name to value; an absent flag reads as false.
  static nlohmann::json appData;
  // The service configuration (DATA_MALL, NOWCAST, GMAPS); absent when it cannot be decoded.
  static std::optional<nlohmann::json>& VELOMBAR;
  // Reads the settings from local storage and decodes the service configuration.
  static void loadAppData();
  // The rider's toast when a stored file could not be read and was set aside at start-up.
  static constexpr std::string_view UNREADABLE_STORE_TOAST =
      "Saved data could not be read and was set aside";
  // Writes appData back to local storage; false when it could not be stored (the stored
  // settings are then as they were).
  static bool saveAppData();

  // An overlay over the active screen (the map) registers how to close it while it is shown,
  // and null when it goes; Back closes it before the screen sees the key.
  static void setOverlayCloser(std::function<bool()> close);
  // Closes the registered overlay; true when it closed something.
  static bool closeOverlay();
  // Whether an overlay is registered (it keeps the keys while it is shown).
  static bool overlayShown();

  // The singleton, made on first use.
  static Application& instance();
  // Throws std::logic_error("Application is Singleton") when one exists already.
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The start-up sequence, once every asset is in.
  void startApp();

  // Makes the screen of that class active (creating it on first use), with a transition and
  // parameters copied onto its own. Returns the active screen; null for no class.
  Screen* setScreen(const ScreenClass& screenClass, int transition = Screen::TRANSIT_NONE,
                    const ScreenParams& params = {});
  // The active screen.
  Screen* getScreen() const;
  // The instance of that class; null when it was never shown.
  Screen* getScreen(const ScreenClass& screenClass) const;
  // With two panes, the screen shown in the pane without the focus; null otherwise. It shows
  // what it last drew, and takes the focus at the rider's first touch.
  Screen* getPaneScreen() const;
  // The pane of the active screen: 0 (left, or the only one) or 1.
  int activePane() const;

  void pause();
  void sleep();
  void resume();
  // Every frame: dt in seconds since the previous one.
  void updateApp(double dt);
  // The stage took a new size: every screen made so far lays itself out again (those out of
  // sight too, so that they are right when they come back).
  void stageResized();
  // Another scale's assets replaced the registry: every screen made so far draws afresh.
  void assetsReplaced();

  int state() const { return mState; }
  // Whether the rider is moving with the keyboard: a focus key shows the active screen's
  // focus ring, a touch or a click hides it again. One value for every screen, so that a
  // screen opened by a tap never shows the ring a key left on it earlier.
  bool keyboardFocus() const { return mKeyboardFocus; }
  void setKeyboardFocus(bool shown) { mKeyboardFocus = shown; }
  // The display container the screens live in; null before startApp.
  platform::display::DisplayObjectContainer* root() const { return mRoot; }

  // Tests only: forgets the singleton and every process-wide value of the app shell
  // (stage size, font, settings, configuration), as if the process had just started.
  static void resetForTesting();

private:
  void onLoop(platform::display::Event& event);
  void onChangeRequest(platform::display::Event& event);
  void listenForChange(Screen& screen);
  void slideOut(const std::shared_ptr<Screen>& screen, int transition);
  void slideIn(const std::shared_ptr<Screen>& screen, int transition);
  void deleteOldDatabases();
  // Once per run: a toast when the settings or bookmarks file was unreadable.
  void tellAboutUnreadableStores();
  platform::display::DisplayObjectContainer* findRoot() const;
  // Two panes: the focused screen's pane and the one beside it take their new screens.
  Screen* setScreenInPanes(const std::shared_ptr<Screen>& screen, int transition,
                           const ScreenParams& params);
  void movePane(const std::shared_ptr<Screen>& screen, int column, bool fromLeft, bool animated);
  void leavePane(const std::shared_ptr<Screen>& screen, double toX, bool animated);
  // The screen beside the focused one takes the focus at a touch or a wheel notch.
  void watchPane(const std::shared_ptr<Screen>& screen);
  void focusPane(const std::shared_ptr<Screen>& screen);
  // After a resize: one pane keeps the focused screen; two put it in the left one.
  void layOutPanes();

  static bool sSettingsSetAside;  // set by loadAppData
  static std::function<bool()> sOverlayCloser;

  std::shared_ptr<Screen> mScreen;  // the active screen
  std::map<std::string, std::shared_ptr<Screen>, std::less<>> mScreens;
  // Two panes: the left and the right one's screens (mScreen is one of them).
  std::shared_ptr<Screen> mPanes[2];
  platform::display::DisplayObjectContainer* mRoot = nullptr;
  int mState = STATE_PLAY;
  int mTransition = Screen::TRANSIT_SLIDE_FROM_LEFT;
  bool mListeningForFrames = false;
  bool mToldAboutUnreadableStores = false;
  bool mKeyboardFocus = false;
};
