/*
 * Requests the banner through the shared AppExtension, with this singleton as the owner of two
 * empty listeners.
 */
#include "core/Ads.h"

#include "com/quorvane/googleplay/AppExtension.h"

Ads& Ads::instance() {
  static Ads sInstance;
  return sInstance;
}

void Ads::showBanner() {
  auto& extension = AppExtension::getInstance();
  auto ignore = [](platform::display::Event&) {};
  // Both are added before the request goes out.
  extension.addEventListener("BANNER_AD_LOADED", this, ignore);
  extension.addEventListener("BANNER_AD_FAILED", this, ignore);
  extension.ads.showBanner(1, "");
}
