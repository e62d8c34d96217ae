#pragma once
// The search screen of the ring; its keypad and queries come with their own work.

#include "screens/PlaceholderScreen.h"

class SearchScreen : public PlaceholderScreen {
public:
  SearchScreen() : PlaceholderScreen("Search") {}
  static const ScreenClass& screenClass();

protected:
  ScreenClass nextScreen() const override;
  ScreenClass previousScreen() const override;
};
