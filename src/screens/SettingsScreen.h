#pragma once
// The rider's settings: four switches over the flags of `appData`, each flag stored in the
// negative sense (the row names what the rider gets; setting the flag takes it away), a link
// to the app's page in the store, the About page, the fares in use, and the app's name and
// version. A tap flips one flag and
// saves the settings at once; the screens that read a flag see the change the next time they
// look. Opened from a main screen's gear with HISTORY set to that screen, where swiping right,
// the header and Back return.

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "screens/AppScreen.h"
#include "screens/ScreenClass.h"

class ImageButton;

namespace platform::display {
class Image;
class Sprite;
class TextField;
}  // namespace platform::display

class SettingsScreen : public AppScreen {
public:
  static constexpr std::string_view STORE_LINK = "market://details?id=com.velombar.singapore";
  static constexpr std::string_view APP_NAME = "Velombar! v";
  // Toasts: the store page was handed to the device, or nothing here could open it; the
  // settings could not be written.
  static constexpr std::string_view OPENING_STORE = "Opening the store page...";
  static constexpr std::string_view STORE_UNAVAILABLE = "No app here can open the store page";
  static constexpr std::string_view SAVE_FAILED = "Settings could not be saved";

  struct Switch {
    std::string_view icon;
    std::string_view text;
    std::string_view flag;
  };
  // Top to bottom.
  static constexpr std::array<Switch, 4> SWITCHES{{
      {"ICON_RESTORE", "Auto Refresh", "NO_REFRESH"},
      {"ICON_ALERT", "Show Buses Not In Operation", "HIDE_OFF_SERVICE"},
      {"ICON_RAIN", "Show Rain Forecast", "HIDE_RAIN"},
      {"ICON_TIMER", "Show Subsequent Bus", "HIDE_SUBSEQUENT"},
  }};
  static constexpr std::string_view RATE_TEXT = "Rate/Review App";
  // Below the store row: the About page, then the fares in use and the version.
  static constexpr std::string_view ABOUT_TEXT = "About";
  // A switched-off row is dimmed to this, and its large text still reads at 3:1.
  static constexpr double OFF_ALPHA = 0.68;

  static const ScreenClass& screenClass();

  SettingsScreen();
  ~SettingsScreen() override;

  void createScreen() override;
  void restart() override;
  void exit() override;
  void redraw() override;

  bool onGestureSwipeRight() override;
  bool onGestureSwipeLeft() override;

  // The version line as shown.
  std::string versionLine() const;
  // The fares line as shown: the revision in force today ("Fares as of 26 Dec 2026").
  static std::string faresLine();

private:
  struct Row {
    std::shared_ptr<platform::display::Sprite> sprite;
    std::shared_ptr<platform::display::Image> tick;
    std::shared_ptr<ImageButton> button;
  };

  Row makeRow(int index, std::string_view icon, std::string_view text);
  // Flips the switch's flag, shows it and saves the settings.
  void toggle(std::size_t index);
  // Shows switch `index` as its flag stands.
  void showSwitch(std::size_t index);
  void openStorePage();
  void openAbout();
  void goBack();
  // Stops what this screen scheduled: scroll and header animations, the hold timer.
  void cancelScheduled();

  std::array<Row, SWITCHES.size()> mSwitches;
  Row mRateRow;
  Row mAboutRow;
  std::shared_ptr<platform::display::TextField> mFaresText;
  std::shared_ptr<platform::display::TextField> mVersionText;
  std::shared_ptr<ImageButton> mHeaderButton;
};
