#pragma once
// The route of a service found by search, seen without a boarding stop: the same stops as the
// bus route screen, every one unreached, no arrival queries and no pull-down. A tap on a stop
// opens the bus route screen with that stop as the origin.
//
// Opened with DATA = a records::StopService of the search (SVC_NUM, SVC_DIR, SVC_BS_CODE_ST,
// SVC_BS_CODE_END, SVC_OP, SVC_CAT; no BS_CODE or SVC_SEQ) and HISTORY = the search screen.

#include "screens/BusRouteScreen.h"

class SearchBusRouteScreen : public BusRouteScreen {
public:
  static const ScreenClass& screenClass();

  SearchBusRouteScreen() { mDrawsArrows = true; }

  void createScreen() override;
  bool onGesturePullDownAndRelease() override;
  bool onGestureTapItem(int itemIndex, double tapX, double tapY) override;
};
