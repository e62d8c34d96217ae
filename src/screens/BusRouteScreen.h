#pragma once
// The bus route screen, opened from a service; its stops, fares and map come with their own work.

#include "screens/PlaceholderScreen.h"

class BusRouteScreen : public PlaceholderScreen {
public:
  BusRouteScreen() : PlaceholderScreen("Bus route") {}
  static const ScreenClass& screenClass();
};
