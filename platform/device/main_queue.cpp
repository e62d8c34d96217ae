/*
 * Hands closures from any thread to the one that drains, with a mutex guarding the deque and a
 * condition variable waking waiters.
 */
#include "platform/device/main_queue.h"

namespace platform {

void MainQueue::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  posted_.notify_all();
}

std::size_t MainQueue::drain() {
  std::unique_lock lock(mutex_);
  // Most frames have nothing to run; an empty deque would still allocate.
  if (tasks_.empty()) return 0;
  std::deque<Task> batch;
  batch.swap(tasks_);
  // Tasks run unlocked, so they may call post() themselves; with the mutex held that would
  // deadlock.
  lock.unlock();
  for (auto& task : batch) {
    if (task) task();
  }
  return batch.size();
}

bool MainQueue::waitFor(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return posted_.wait_for(lock, timeout, [this] { return !tasks_.empty(); });
}

bool MainQueue::empty() const {
  std::lock_guard lock(mutex_);
  return tasks_.empty();
}

}  // namespace platform
