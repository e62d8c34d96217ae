#pragma once
// What tests can tell the simulator: faults to answer with instead of the normal reply, per
// stop or per service, and the log of requests received (so a test can assert that a cached
// map caused no request). Shared by the request threads; every member locks.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/http_reply.h"

namespace sim {

enum class FaultMode { Normal, Fixed, Delay, Malformed, Error };

struct Fault {
  FaultMode mode = FaultMode::Normal;
  std::optional<std::string> body;
  std::optional<int> status;
  std::string contentType = "application/json";
  double delayMs = 0;
  bool omitDate = false;
  std::optional<int> remaining;  // none: until reset or "normal"
};

// {"mode": "fixed"|"delay"|"malformed"|"error"|"normal", "body": "...", "delayMs": N,
//  "status": N, "contentType": "...", "noDate": true, "count": N}; nullopt with `error` set
// when the text is not such an object.
std::optional<Fault> parseFault(std::string_view json, std::string& error);
nlohmann::json describeFault(const Fault& fault);

// The reply a fault makes of the normal one (the delay is the caller's, so it can be cut
// short when the server stops).
HttpReply applyFault(const Fault& fault, HttpReply normal);

class FaultTable {
public:
  void set(const std::string& target, const Fault& fault);  // "normal" removes the entry
  // The fault for `target` (or, failing that, `fallback`), counting one use of it.
  std::optional<Fault> take(const std::string& target, const std::string& fallback = {});
  void clear();
  nlohmann::json describe() const;

private:
  mutable std::mutex mutex_;
  std::map<std::string, Fault> faults_;
};

struct LoggedRequest {
  std::string method;
  std::string path;
  std::string query;
  int status = 0;
  double simTimeMs = 0;
};

// Counts per path are kept for the `maxPaths` paths asked for most recently: a run that asks
// for ever new tiles forgets the paths it has not asked for longest, instead of growing.
class RequestLog {
public:
  explicit RequestLog(std::size_t keep = 500, std::size_t maxPaths = 1000)
      : keep_(keep), maxPaths_(maxPaths) {}
  void record(LoggedRequest request);
  std::size_t count(const std::string& path) const;
  // {"total": N, "counts": {path: N}, "recent": [{method, path, query, status, time}]}, or
  // for one path {"path": P, "count": N}.
  nlohmann::json summary(const std::optional<std::string>& path) const;
  void clear();

private:
  mutable std::mutex mutex_;
  std::size_t keep_;
  std::size_t maxPaths_;
  std::size_t total_ = 0;
  struct PathCount {
    std::size_t count = 0;
    std::uint64_t lastAsked = 0;  // the key of the path in byAge_
  };
  std::map<std::string, PathCount> counts_;
  std::map<std::uint64_t, std::string> byAge_;  // oldest first
  std::uint64_t asked_ = 0;
  std::vector<LoggedRequest> recent_;
};

}  // namespace sim
