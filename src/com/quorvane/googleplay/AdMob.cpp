/*
 * Forwards the banner request to AppExtension::call and drops its answer.
 */
#include "com/quorvane/googleplay/AdMob.h"

#include "com/quorvane/googleplay/AppExtension.h"

void AdMob::showBanner(int position, const std::string& testDevice) {
  mExtension.call("AdMob.showBanner", nlohmann::json::array({position, testDevice}));
}
