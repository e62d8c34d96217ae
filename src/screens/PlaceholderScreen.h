#pragma once
// A screen of the ring whose own content is not built yet: a header with its title, the
// ring's swipes, and Back to the screen it was opened from. Each such screen names its
// neighbours; the real screens replace these one by one.

#include <string>

#include "screens/AppScreen.h"
#include "screens/ScreenClass.h"

class PlaceholderScreen : public AppScreen {
public:
  explicit PlaceholderScreen(std::string title) : mTitle(std::move(title)) {}

  void createScreen() override;
  void restart() override;
  void exit() override;
  bool onGestureSwipeLeft() override;
  bool onGestureSwipeRight() override;

protected:
  // The screen a swipe to the left leads to; no class for none.
  virtual ScreenClass nextScreen() const { return {}; }
  // The screen a swipe to the right leads to when no HISTORY is given; no class for none.
  virtual ScreenClass previousScreen() const { return {}; }

private:
  std::string mTitle;
};
