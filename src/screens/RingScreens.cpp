// The screen classes of the ring's placeholder screens and where their swipes lead.

#include "screens/MRTScreen.h"
#include "screens/NearByListScreen.h"
#include "screens/SearchScreen.h"

const ScreenClass& SearchScreen::screenClass() {
  static const ScreenClass kClass = ScreenClass::of<SearchScreen>("screens::SearchScreen");
  return kClass;
}
ScreenClass SearchScreen::nextScreen() const {
  return MRTScreen::screenClass();
}
ScreenClass SearchScreen::previousScreen() const {
  return NearByListScreen::screenClass();
}
