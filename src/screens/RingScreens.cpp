// The screen classes of the ring's placeholder screens and where their swipes lead.

#include "screens/BusRouteScreen.h"
#include "screens/MRTScreen.h"
#include "screens/NearByListScreen.h"
#include "screens/SearchBusRouteScreen.h"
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

const ScreenClass& BusRouteScreen::screenClass() {
  static const ScreenClass kClass = ScreenClass::of<BusRouteScreen>("screens::BusRouteScreen");
  return kClass;
}

const ScreenClass& SearchBusRouteScreen::screenClass() {
  static const ScreenClass kClass =
      ScreenClass::of<SearchBusRouteScreen>("screens::SearchBusRouteScreen");
  return kClass;
}
