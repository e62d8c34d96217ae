#pragma once
// The completion queue of the one app thread. Worker threads inside platform/ never touch
// app objects: they post a closure here, and the frame loop runs it on the main thread
// between OS events and the juggler's advance.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace platform {

class MainQueue {
public:
  using Task = std::function<void()>;

  // Safe from any thread.
  void post(Task task);

  // Main thread only. Runs the tasks posted before the call, in order; tasks they post run
  // at the next drain, so one drain always ends. Returns how many ran.
  std::size_t drain();

  // Blocks until a task is waiting or the timeout passes; true when one is waiting.
  bool waitFor(std::chrono::milliseconds timeout);

  bool empty() const;

  // Called, from the posting thread, when a post finds the queue empty: a loop sleeping on
  // other sources (the OS's events) wakes for the new work. At most once per drain. An empty
  // handler ends it; replacing it waits for a call in progress.
  void setWakeHandler(std::function<void()> handler);

private:
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<Task> tasks_;
  std::function<void()> wake_;
};

}  // namespace platform
