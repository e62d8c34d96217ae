#pragma once
// The map overlay above the active screen: the static map of one position (and, later, the
// web map of a route). All its state is class-level; at most one overlay is open at a time.

#include <functional>

class Maps {
public:
  Maps() = delete;

  // Opens the static map of a position; `closeCallBack` (may be empty) is called once when
  // the overlay closes.
  static void showMap(double lat, double lng, std::function<void()> closeCallBack = {});
  // Closes whichever overlay is open and returns true; false when none is open.
  static bool hideMap();

  static void resetForTesting();
};
