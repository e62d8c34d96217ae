#pragma once
// Runs the main queue the way the frame loop does, until a condition holds. The limit is a
// safety net against a hang, not a measurement: a test that reaches it has failed.

#include <chrono>
#include <functional>

#include "platform/device/main_queue.h"

namespace testing_support {

// Drains queue until done() is true; false when limit passed first.
bool pumpUntil(platform::MainQueue& queue, const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace testing_support
