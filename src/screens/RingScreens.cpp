// The screen classes of the ring's placeholder screens and where their swipes lead.

#include "core/Bookmarks.h"
#include "screens/BookmarksScreen.h"
#include "screens/BusRouteScreen.h"
#include "screens/MRTScreen.h"
#include "screens/NearByListScreen.h"
#include "screens/SearchBusRouteScreen.h"
#include "screens/SearchScreen.h"
#include "screens/SettingsScreen.h"

namespace {

bool hasBookmarkedStops() {
  return !Bookmarks::instance().getBusStops().empty();
}

}  // namespace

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

const ScreenClass& BookmarksScreen::screenClass() {
  static const ScreenClass kClass = ScreenClass::of<BookmarksScreen>("screens::BookmarksScreen");
  return kClass;
}
ScreenClass BookmarksScreen::nextScreen() const {
  return NearByListScreen::screenClass();
}
ScreenClass BookmarksScreen::previousScreen() const {
  return MRTScreen::screenClass();
}

const ScreenClass& SettingsScreen::screenClass() {
  static const ScreenClass kClass = ScreenClass::of<SettingsScreen>("screens::SettingsScreen");
  return kClass;
}

const ScreenClass& BusRouteScreen::screenClass() {
  static const ScreenClass kClass = ScreenClass::of<BusRouteScreen>("screens::BusRouteScreen");
  return kClass;
}

const ScreenClass& SearchBusRouteScreen::screenClass() {
  static const ScreenClass kClass =
      ScreenClass::of<SearchBusRouteScreen>("screens::SearchBusRouteScreen");
  return kClass;
}
