#pragma once
// The settings screen, opened from a main screen's gear; its switches come with their own work.

#include "screens/PlaceholderScreen.h"

class SettingsScreen : public PlaceholderScreen {
public:
  SettingsScreen() : PlaceholderScreen("Settings") {}
  static const ScreenClass& screenClass();
};
