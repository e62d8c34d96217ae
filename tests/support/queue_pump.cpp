/*
 * Alternates short waits and drains, testing the condition first, so one that already holds
 * returns true without touching the queue.
 */
#include "tests/support/queue_pump.h"

namespace testing_support {

bool pumpUntil(platform::MainQueue& queue, const std::function<bool()>& done,
               std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    queue.waitFor(std::chrono::milliseconds(20));
    queue.drain();
  }
  return true;
}

}  // namespace testing_support
