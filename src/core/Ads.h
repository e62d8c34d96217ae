#pragma once
// The app's one way to show the banner advert.

class Ads {
public:
  static Ads& instance();

  // Listens for the banner's outcome (which changes nothing) and asks for a banner at
  // position 1 with no test device; any failure is ignored.
  void showBanner();

private:
  Ads() = default;
};
