#pragma once
// The bus stop screen, opened from a stop row with DATA = {"BS_CODE": code}; its arrival
// times come with their own work. Until then it is titled with the stop's code.

#include "screens/PlaceholderScreen.h"

class BusStopScreen : public PlaceholderScreen {
public:
  BusStopScreen() : PlaceholderScreen("Bus stop") {}
  static const ScreenClass& screenClass();

  void restart() override;
};
