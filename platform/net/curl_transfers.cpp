#include "platform/net/curl_transfers.h"

#include <curl/curl.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/device/app_version.h"

namespace platform {

namespace {

struct EasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListCleanup {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
using HeaderList = std::unique_ptr<curl_slist, ListCleanup>;

std::string_view trimmed(std::string_view text) {
  auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// "HTTP/1.1 404 Not Found", "HTTP/2 200": the status, or 0.
int statusOfLine(std::string_view line) {
  auto space = line.find(' ');
  if (space == std::string_view::npos || line.size() < space + 4) return 0;
  int status = 0;
  for (std::size_t i = space + 1; i < space + 4; ++i) {
    char c = line[i];
    if (c < '0' || c > '9') return 0;
    status = status * 10 + (c - '0');
  }
  return status;
}

void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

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
    if (settings_.userAgent.empty()) {
      settings_.userAgent = "Velombar/" + std::string(appVersion());
    }
    initialiseCurlOnce();
    multi_ = curl_multi_init();
    thread_ = std::thread([this] { loop(); });
  }

  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake();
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
    Worker* worker = nullptr;
    HttpRequestId id = 0;
    HttpRequest request;
    EasyHandle easy;
    HeaderList headers;
    HttpResponseHead head;
    bool headDelivered = false;
    HttpBody body;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
  };

  void wake() {
    if (multi_ != nullptr) curl_multi_wakeup(multi_);
    idle_.notify_all();
  }

  void loop() {
    for (;;) {
      std::vector<Command> commands;
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        commands.swap(commands_);
      }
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
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
  }

  void fail(HttpRequestId id, std::string error) {
    TransferOutcome outcome;
    outcome.error = std::move(error);
    events_.done(id, std::move(outcome));
  }

  void begin(HttpRequestId id, HttpRequest request) {
    if (multi_ == nullptr) return fail(id, "the HTTP client could not start");
    auto transfer = std::make_unique<Transfer>();
    transfer->worker = this;
    transfer->id = id;
    transfer->request = std::move(request);
    transfer->easy.reset(curl_easy_init());
    if (!transfer->easy) return fail(id, "the HTTP client could not start a request");
    if (auto problem = configure(*transfer)) return fail(id, *problem);
    if (curl_multi_add_handle(multi_, transfer->easy.get()) != CURLM_OK) {
      return fail(id, "the HTTP client could not start a request");
    }
    transfers_.emplace(id, std::move(transfer));
  }

  std::optional<std::string> configure(Transfer& t) {
    CURL* easy = t.easy.get();
    const HttpRequest& request = t.request;
    for (const auto& header : request.headers()) {
      // "Name:" alone would remove the header; "Name;" sends it empty.
      std::string line =
          header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
      curl_slist* grown = curl_slist_append(t.headers.get(), line.c_str());
      if (grown == nullptr) return "out of memory";
      t.headers.release();
      t.headers.reset(grown);
    }
    bool ok = true;
    auto set = [&](CURLoption option, auto value) {
      ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
    };
    set(CURLOPT_PRIVATE, static_cast<void*>(&t));
    set(CURLOPT_ERRORBUFFER, t.errorBuffer);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(CURLOPT_ACCEPT_ENCODING, "");
    set(CURLOPT_USERAGENT, settings_.userAgent.c_str());
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connectTimeout.count()));
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.totalTimeout.count()));
    set(CURLOPT_HEADERFUNCTION, &Worker::onHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&t));
    set(CURLOPT_WRITEFUNCTION, &Worker::onBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&t));
    set(CURLOPT_HTTPHEADER, t.headers.get());
    if (!ok) return "the HTTP client could not prepare a request";

    if (curl_easy_setopt(easy, CURLOPT_URL, request.url().c_str()) != CURLE_OK) {
      return "the address is not usable";
    }
    const std::string& method = request.method();
    const auto& body = request.body();
    if (method == "GET" && body.empty()) {
      set(CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
      set(CURLOPT_NOBODY, 1L);
    } else {
      if (method != "POST") set(CURLOPT_CUSTOMREQUEST, method.c_str());
      if (method == "POST" || !body.empty()) {
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        set(CURLOPT_COPYPOSTFIELDS, body.empty() ? "" : reinterpret_cast<const char*>(body.data()));
      }
    }
    if (!ok) return "the HTTP client could not prepare a request";
    return std::nullopt;
  }

  static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (t.headDelivered) return size * count;  // trailers
    if (line.starts_with("HTTP/")) {
      t.head = HttpResponseHead{statusOfLine(line), {}};
    } else if (line.empty()) {
      if (t.head.status >= 200) {
        t.headDelivered = true;
        t.worker->events_.head(t.id, t.head);
      }
    } else if ((line.front() == ' ' || line.front() == '\t') && !t.head.headers.empty()) {
      auto& value = t.head.headers.back().value;
      value += ' ';
      value += trimmed(line);
    } else if (auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
      t.head.headers.push_back(
          {std::string(line.substr(0, colon)), std::string(trimmed(line.substr(colon + 1)))});
    }
    return size * count;
  }

  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    std::size_t n = size * count;
    if (t.body.bytes.size() + n > t.worker->settings_.maxBodyBytes) {
      t.tooLarge = true;
      return 0;  // makes curl end the transfer with a write error
    }
    t.body.bytes.insert(t.body.bytes.end(), data, data + n);
    return n;
  }

  void collectFinished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      void* pointer = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &pointer);
      auto* t = static_cast<Transfer*>(pointer);
      CURLcode code = message->data.result;
      curl_multi_remove_handle(multi_, message->easy_handle);
      auto it = transfers_.find(t->id);
      if (it == transfers_.end()) continue;
      std::unique_ptr<Transfer> done = std::move(it->second);
      transfers_.erase(it);

      TransferOutcome outcome;
      outcome.transportOk = code == CURLE_OK;
      if (done->tooLarge) {
        outcome.error = "reply larger than " + std::to_string(settings_.maxBodyBytes) + " bytes";
      } else if (!outcome.transportOk) {
        outcome.error = done->errorBuffer[0] != '\0' ? done->errorBuffer : curl_easy_strerror(code);
      }
      if (done->headDelivered) outcome.head = std::move(done->head);
      outcome.body = std::move(done->body);
      events_.done(done->id, std::move(outcome));
    }
  }

  void drop(HttpRequestId id) {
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
