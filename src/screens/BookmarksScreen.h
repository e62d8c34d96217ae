#pragma once
// The bookmarks screen of the ring; its rows come with their own work.

#include "screens/PlaceholderScreen.h"

class BookmarksScreen : public PlaceholderScreen {
public:
  BookmarksScreen() : PlaceholderScreen("Bookmarks") {}
  static const ScreenClass& screenClass();

protected:
  ScreenClass nextScreen() const override;
  ScreenClass previousScreen() const override;
};
