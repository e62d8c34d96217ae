#pragma once
// The route of a service found by search, seen without a boarding stop.

#include "screens/PlaceholderScreen.h"

class SearchBusRouteScreen : public PlaceholderScreen {
public:
  SearchBusRouteScreen() : PlaceholderScreen("Bus route") {}
  static const ScreenClass& screenClass();
};
