/*
 * Runs HTTP transfers on one thread. Starts and cancels are queued under a mutex; the worker's
 * loop takes the whole batch, begins or drops transfers, lets curl make progress and reports those
 * that finished. The queue and stop flag are shared under the mutex, while the transfer table
 * belongs to the worker until the destructor has joined it. Events are called with the mutex free,
 * so a callback may queue more commands.
 */
#include "platform/net/curl_transfers.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/net/curl_exchange.h"

namespace platform {

class CurlTransfers::Worker {
public:
  struct Start {
    HttpRequestId id;
    HttpRequest request;
  };
  struct Cancel {
    HttpRequestId id;
  };
  using Command = std::variant<Start, Cancel>;

  Worker(HttpSettings settings, Events events)
      : settings_(std::move(settings)), events_(std::move(events)) {
    curl::initialiseOnce();
    // Must be set before the thread starts: loop() reads multi_ without the lock, and the pointer
    // does not change again.
    multi_ = curl::newMultiSealed();
    thread_ = std::thread([this] { loop(); });
  }

  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake();
    // Only after the join may this thread touch transfers_. Each easy handle then leaves the multi
    // handle before it is freed, and the multi handle goes last.
    thread_.join();
    for (auto& [id, transfer] : transfers_) {
      if (multi_ != nullptr) curl_multi_remove_handle(multi_, transfer->easy.get());
    }
    transfers_.clear();
    if (multi_ != nullptr) curl_multi_cleanup(multi_);
  }

  void push(Command command) {
    {
      std::lock_guard lock(mutex_);
      commands_.push_back(std::move(command));
    }
    wake();
  }

private:
  struct Transfer {
    Transfer(HttpRequestId id, HttpRequest request, const HttpSettings& settings)
        : exchange(id, std::move(request), settings) {}
    curl::EasyHandle easy;
    curl::Exchange exchange;
  };

  // Wakes the worker from either place it can sleep: the poll, or idle_ when there is no multi
  // handle.
  void wake() {
    if (multi_ != nullptr) curl_multi_wakeup(multi_);
    idle_.notify_all();
  }

  void loop() {
    for (;;) {
      std::vector<Command> commands;
      {
        std::lock_guard lock(mutex_);
        // Checked before the batch is taken, so starts still queued at shutdown are discarded
        // without an event.
        if (stopping_) return;
        commands.swap(commands_);
      }
      // In queue order: a start and a cancel of id 7 in one batch add and remove it before
      // curl_multi_perform runs, so nothing is sent.
      for (auto& command : commands) {
        if (auto* start = std::get_if<Start>(&command))
          begin(start->id, std::move(start->request));
        else
          drop(std::get<Cancel>(command).id);
      }
      if (multi_ == nullptr) {
        // No multi handle: every start has failed in begin(); wait for more commands.
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return stopping_ || !commands_.empty(); });
        continue;
      }
      int running = 0;
      curl_multi_perform(multi_, &running);
      collectFinished();
      // Sleeps up to 1000 ms, less on socket activity. A wake-up sent before this call still ends
      // it at once, so a command pushed since the swap is not delayed.
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
  }

  // Both outcome flags stay false, which the client reports as kTransport.
  void fail(HttpRequestId id, std::string error) {
    TransferOutcome outcome;
    outcome.error = std::move(error);
    events_.done(id, std::move(outcome));
  }

  void begin(HttpRequestId id, HttpRequest request) {
    if (multi_ == nullptr) return fail(id, "the HTTP client could not start");
    auto transfer = std::make_unique<Transfer>(id, std::move(request), settings_);
    transfer->exchange.onHead = [this, id](const HttpResponseHead& head) {
      events_.head(id, head);
    };
    transfer->easy.reset(curl_easy_init());
    if (!transfer->easy) return fail(id, "the HTTP client could not start a request");
    if (auto problem = curl::configure(transfer->easy.get(), transfer->exchange)) {
      return fail(id, *problem);
    }
    if (curl_multi_add_handle(multi_, transfer->easy.get()) != CURLM_OK) {
      return fail(id, "the HTTP client could not start a request");
    }
    // Stored only once the multi handle has accepted it, so drop() and the destructor can remove
    // each entry from that handle.
    transfers_.emplace(id, std::move(transfer));
  }

  void collectFinished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      void* pointer = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &pointer);
      const HttpRequestId id = static_cast<curl::Exchange*>(pointer)->id;
      // Copied out first, because removing the handle invalidates message.
      CURLcode code = message->data.result;
      curl_multi_remove_handle(multi_, message->easy_handle);
      auto it = transfers_.find(id);
      if (it == transfers_.end()) continue;
      std::unique_ptr<Transfer> done = std::move(it->second);
      transfers_.erase(it);
      events_.done(id, curl::outcomeOf(done->exchange, code));
    }
  }

  void drop(HttpRequestId id) {
    // An id that finished or failed to start is not in the table, so a late cancel does nothing.
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    curl_multi_remove_handle(multi_, it->second->easy.get());
    transfers_.erase(it);
  }

  HttpSettings settings_;
  Events events_;
  CURLM* multi_ = nullptr;
  std::mutex mutex_;
  std::condition_variable idle_;
  std::vector<Command> commands_;
  bool stopping_ = false;
  std::unordered_map<HttpRequestId, std::unique_ptr<Transfer>> transfers_;
  std::thread thread_;  // last: starts after everything it uses exists
};

CurlTransfers::CurlTransfers(HttpSettings settings, Events events)
    : worker_(std::make_unique<Worker>(std::move(settings), std::move(events))) {}

CurlTransfers::~CurlTransfers() = default;

void CurlTransfers::start(HttpRequestId id, HttpRequest request) {
  worker_->push(Worker::Start{id, std::move(request)});
}

void CurlTransfers::cancel(HttpRequestId id) {
  worker_->push(Worker::Cancel{id});
}

}  // namespace platform
