#pragma once
// The rail station screen of the ring; its station list and map come with their own work.

#include "screens/PlaceholderScreen.h"

class MRTScreen : public PlaceholderScreen {
public:
  MRTScreen() : PlaceholderScreen("MRT / LRT") {}
  static const ScreenClass& screenClass();

protected:
  ScreenClass nextScreen() const override;
  ScreenClass previousScreen() const override;
};
