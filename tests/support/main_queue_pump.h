#pragma once
// Tests receive asynchronous results the way the app does: by draining the main queue. This
// drains it until a condition holds, waiting for posts in between.

#include <chrono>
#include <functional>

#include "platform/device/main_queue.h"

namespace testing_support {

// True once `done` holds; false when `limit` passes first (a guard against a hung test, not a
// measure of speed).
bool pumpUntil(platform::MainQueue& queue, const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(30));

// Drains whatever arrives within `quiet`: for checking that nothing more comes.
void pumpFor(platform::MainQueue& queue, std::chrono::milliseconds quiet);

}  // namespace testing_support
