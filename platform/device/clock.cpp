/*
 * Reads the system's wall clock, cut to whole milliseconds; setting that clock can make readings
 * go backwards.
 */
#include "platform/device/clock.h"

#include <chrono>

namespace platform {

double SystemClock::nowMs() const {
  using namespace std::chrono;
  return static_cast<double>(
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace platform
