#pragma once
// Pins the process's time zone (the device's zone) for the life of the object and puts back
// whatever was there before.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace net_test {

class ZoneGuard {
public:
  explicit ZoneGuard(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  ZoneGuard(const ZoneGuard&) = delete;
  ZoneGuard& operator=(const ZoneGuard&) = delete;

private:
  std::optional<std::string> saved_;
};

}  // namespace net_test
