#include "platform/device/main_queue.h"

namespace platform {

void MainQueue::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    const bool first = tasks_.empty();
    tasks_.push_back(std::move(task));
    // Under the lock, so the handler cannot be replaced while it runs.
    if (first && wake_) wake_();
  }
  posted_.notify_all();
}

void MainQueue::setWakeHandler(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(handler);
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
