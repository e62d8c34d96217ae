#pragma once
// The advert calls of the app's native extension.

#include <string>

class AppExtension;

class AdMob {
public:
  explicit AdMob(AppExtension& extension) : mExtension(extension) {}

  // Asks for a banner at the given position; the outcome arrives as "BANNER_AD_LOADED" or
  // "BANNER_AD_FAILED" on the extension.
  void showBanner(int position, const std::string& testDevice = "");

private:
  AppExtension& mExtension;
};
