// The journey on the rail map: choosing the start from outside, and the taps that the map's
// touch handling passes on.

#include "display/MRTMap.h"

void MRTMap::setStartStation(const std::string& station) {
  if (!mBuilt) {
    mPendingStart = station;
    return;
  }
  moveTo(station, true);
}

void MRTMap::onMapTap(platform::display::DisplayObject*) {}

void MRTMap::onBarTap(Point) {}

void MRTMap::fillResults() {}
