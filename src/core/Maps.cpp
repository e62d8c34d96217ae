#include "core/Maps.h"

// Until the overlay is drawn, opening it closes it at once so callers never wait on it.
void Maps::showMap(double, double, std::function<void()> closeCallBack) {
  if (closeCallBack) closeCallBack();
}

bool Maps::hideMap() {
  return false;
}

void Maps::resetForTesting() {}
