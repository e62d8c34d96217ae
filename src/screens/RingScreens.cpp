// The screen classes of the ring's placeholder screens and where their swipes lead.

#include "core/Bookmarks.h"
#include "screens/BookmarksScreen.h"
#include "screens/BusRouteScreen.h"
#include "screens/MRTScreen.h"
#include "screens/NearByListScreen.h"
#include "screens/SearchBusRouteScreen.h"
#include "screens/SearchScreen.h"

namespace {

bool hasBookmarkedStops() {
  return !Bookmarks::instance().getBusStops().empty();
}

}  // namespace

const ScreenClass& MRTScreen::screenClass() {
  // Made on the first call and kept for the whole run, so the returned reference stays valid and
  // does not depend on the initialisation order of other files.
  static const ScreenClass kClass = ScreenClass::of<MRTScreen>("screens::MRTScreen");
  return kClass;
}
ScreenClass MRTScreen::nextScreen() const {
  // Without a bookmarked stop the swipe skips the bookmarks screen. The bookmarks are read on each
  // call, so a change takes effect at the next swipe.
  return hasBookmarkedStops() ? BookmarksScreen::screenClass() : NearByListScreen::screenClass();
}
ScreenClass MRTScreen::previousScreen() const {
  return SearchScreen::screenClass();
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
