/*
 * Alternates draining the queue with waiting on it for the time left until a fixed deadline.
 */
#include "tests/support/main_queue_pump.h"

namespace testing_support {

bool pumpUntil(platform::MainQueue& queue, const std::function<bool()>& done,
               std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Draining comes before the check, so results already queued count, and the condition is
    // tested at least once even with a limit of zero.
    queue.drain();
    if (done()) return true;
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    queue.waitFor(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
  }
}

void pumpFor(platform::MainQueue& queue, std::chrono::milliseconds quiet) {
  auto deadline = std::chrono::steady_clock::now() + quiet;
  for (;;) {
    queue.drain();
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return;
    queue.waitFor(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
  }
}

}  // namespace testing_support
