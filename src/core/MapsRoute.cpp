// The web map of a route. This build has no web map: it says so, opens nothing and closes at
// once, so the caller's button gets its picture back.

#include <iostream>

#include "core/Maps.h"

void Maps::showRoute(const std::string& route, const std::optional<nlohmann::json>& start,
                     const std::optional<nlohmann::json>& end,
                     std::function<void()> closeCallBack) {
  (void)start;
  (void)end;
  std::clog << "Maps::showRoute: no web map in this build (route " << route << ")\n";
  if (closeCallBack) closeCallBack();
}
