// The screen classes of the ring's placeholder screens and where their swipes lead.

#include "core/Bookmarks.h"
#include "screens/BookmarksScreen.h"
#include "screens/MRTScreen.h"
#include "screens/NearByListScreen.h"
#include "screens/SearchScreen.h"

namespace {

bool hasBookmarkedStops() {
  return !Bookmarks::instance().getBusStops().empty();
}

}  // namespace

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

const ScreenClass& MRTScreen::screenClass() {
  static const ScreenClass kClass = ScreenClass::of<MRTScreen>("screens::MRTScreen");
  return kClass;
}
ScreenClass MRTScreen::nextScreen() const {
  return hasBookmarkedStops() ? BookmarksScreen::screenClass() : NearByListScreen::screenClass();
}
ScreenClass MRTScreen::previousScreen() const {
  return SearchScreen::screenClass();
}
