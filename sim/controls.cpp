/*
 * Turns a JSON fault description into a Fault, hands faults out per target, rewrites replies with
 * them and keeps a bounded log of requests. A fault goes through parseFault, then FaultTable::set;
 * take returns a copy for one request, and applyFault uses that copy without touching the table.
 * FaultTable and RequestLog each hold their own mutex for a whole member call, so neither may call
 * its own public members from inside another. Both report their state as JSON.
 */
#include "sim/controls.h"

#include <algorithm>

#include "sim/singapore_time.h"

namespace sim {

namespace {

const std::map<std::string, FaultMode, std::less<>> kModes = {{"normal", FaultMode::Normal},
                                                              {"fixed", FaultMode::Fixed},
                                                              {"delay", FaultMode::Delay},
                                                              {"malformed", FaultMode::Malformed},
                                                              {"error", FaultMode::Error}};

// Searches kModes backwards, by value, so parsing and describing share one table of names.
std::string modeName(FaultMode mode) {
  for (const auto& [name, m] : kModes)
    if (m == mode) return name;
  return "normal";
}

}  // namespace

// Leaves `error` untouched on success. A wrong type for "status", "delayMs" or "count" rejects the
// whole object, whereas a "contentType" that is not a string is ignored and a "noDate" that is not
// a boolean counts as false.
std::optional<Fault> parseFault(std::string_view text, std::string& error) {
  // The last argument turns exceptions off: bad text comes back as a discarded value, which the
  // next line tests.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "the body must be a JSON object such as {\"mode\": \"error\", \"status\": 503}";
    return std::nullopt;
  }
  Fault fault;
  auto mode = j.find("mode");
  if (mode == j.end() || !mode->is_string() || !kModes.contains(mode->get<std::string>())) {
    error = "\"mode\" must be one of normal, fixed, delay, malformed, error";
    return std::nullopt;
  }
  fault.mode = kModes.find(mode->get<std::string>())->second;
  if (auto body = j.find("body"); body != j.end() && !body->is_null()) {
    // A body given as JSON is sent as its text.
    fault.body = body->is_string() ? body->get<std::string>() : body->dump();
  }
  if (auto status = j.find("status"); status != j.end()) {
    if (!status->is_number_integer() || *status < 100 || *status > 599) {
      error = "\"status\" must be an HTTP status code";
      return std::nullopt;
    }
    fault.status = status->get<int>();
  }
  if (auto delay = j.find("delayMs"); delay != j.end()) {
    if (!delay->is_number() || *delay < 0 || *delay > 600'000) {
      error = "\"delayMs\" must be a number of milliseconds from 0 to 600000";
      return std::nullopt;
    }
    fault.delayMs = delay->get<double>();
  }
  // Only an absent "delayMs" gets the default; an explicit 0 with mode "delay" stays 0.
  if (fault.mode == FaultMode::Delay && j.find("delayMs") == j.end()) fault.delayMs = 2000;
  if (auto type = j.find("contentType"); type != j.end() && type->is_string())
    fault.contentType = type->get<std::string>();
  if (auto noDate = j.find("noDate"); noDate != j.end())
    fault.omitDate = noDate->is_boolean() && noDate->get<bool>();
  if (auto count = j.find("count"); count != j.end()) {
    if (!count->is_number_integer() || *count < 1) {
      error = "\"count\" must be a whole number of replies, 1 or more";
      return std::nullopt;
    }
    fault.remaining = count->get<int>();
  }
  return fault;
}

// "count" shows the uses still left, since take decrements the stored fault.
nlohmann::json describeFault(const Fault& fault) {
  nlohmann::json j = {
      {"mode", modeName(fault.mode)}, {"delayMs", fault.delayMs}, {"noDate", fault.omitDate}};
  if (fault.body) j["body"] = *fault.body;
  if (fault.status) j["status"] = *fault.status;
  if (fault.remaining) j["count"] = *fault.remaining;
  return j;
}

HttpReply applyFault(const Fault& fault, HttpReply normal) {
  HttpReply reply = std::move(normal);
  switch (fault.mode) {
    case FaultMode::Normal:
    case FaultMode::Delay:
      // Normal and Delay keep the real reply except for what the fault names. The content type
      // changes only together with the body, so a fault with just a status leaves the type alone.
      if (fault.body) {
        reply.body = *fault.body;
        reply.contentType = fault.contentType;
      }
      if (fault.status) reply.status = *fault.status;
      break;
    case FaultMode::Fixed:
      reply.status = fault.status.value_or(200);
      reply.body = fault.body.value_or("");
      reply.contentType = fault.contentType;
      break;
    case FaultMode::Malformed:
      // The normal reply cut off half way: what a dropped connection leaves.
      reply.status = fault.status.value_or(200);
      // Half is rounded down: a 101-byte body keeps its first 50 bytes. The normal reply's content
      // type stays, even when the fault supplies the body.
      reply.body = fault.body.value_or(reply.body.substr(0, reply.body.size() / 2));
      break;
    case FaultMode::Error:
      reply.status = fault.status.value_or(500);
      reply.body = fault.body.value_or("{\"error\":\"simulated server error\"}");
      reply.contentType = fault.contentType;
      break;
  }
  reply.omitDate = reply.omitDate || fault.omitDate;
  return reply;
}

void FaultTable::set(const std::string& target, const Fault& fault) {
  std::lock_guard lock(mutex_);
  // A "normal" fault that still carries a body, status, delay or omitted date has an effect, so it
  // is stored; "count" alone does not keep it.
  if (fault.mode == FaultMode::Normal && !fault.body && !fault.status && fault.delayMs == 0 &&
      !fault.omitDate)
    faults_.erase(target);
  else
    faults_[target] = fault;
}

std::optional<Fault> FaultTable::take(const std::string& target, const std::string& fallback) {
  std::lock_guard lock(mutex_);
  auto it = faults_.find(target);
  // The fallback is consulted only when the target has no entry of its own, and the use is then
  // charged to the fallback's count, which is shared by all targets that fall back to it.
  if (it == faults_.end() && !fallback.empty()) it = faults_.find(fallback);
  if (it == faults_.end()) return std::nullopt;
  // Copied first, because the next line may erase the entry. With a count of 2, the first take
  // leaves 1, the second brings it to 0 and erases the entry, yet still returns the fault.
  Fault fault = it->second;
  if (it->second.remaining && --*it->second.remaining <= 0) faults_.erase(it);
  return fault;
}

void FaultTable::clear() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

nlohmann::json FaultTable::describe() const {
  std::lock_guard lock(mutex_);
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [target, fault] : faults_) j[target] = describeFault(fault);
  return j;
}

// counts_ and byAge_ must hold the same paths, linked by lastAsked. Each request moves its path to
// a fresh, larger key, so the start of byAge_ is the path unasked for longest. With maxPaths_ 2
// and requests A, B, A, C, the keys are A 3, B 2, C 4, and B is dropped.
void RequestLog::record(LoggedRequest request) {
  std::lock_guard lock(mutex_);
  ++total_;
  PathCount& entry = counts_[request.path];
  if (entry.count > 0) byAge_.erase(entry.lastAsked);
  ++entry.count;
  entry.lastAsked = ++asked_;
  byAge_.emplace(entry.lastAsked, request.path);
  while (counts_.size() > maxPaths_ && !byAge_.empty()) {
    counts_.erase(byAge_.begin()->second);
    byAge_.erase(byAge_.begin());
  }
  // The move comes last because the steps above still read request.path.
  recent_.push_back(std::move(request));
  if (recent_.size() > keep_) recent_.erase(recent_.begin());
}

std::size_t RequestLog::count(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = counts_.find(path);
  return it == counts_.end() ? 0 : it->second.count;
}

nlohmann::json RequestLog::summary(const std::optional<std::string>& path) const {
  std::lock_guard lock(mutex_);
  if (path) {
    auto it = counts_.find(*path);
    return {{"path", *path}, {"count", it == counts_.end() ? 0 : it->second.count}};
  }
  nlohmann::json recent = nlohmann::json::array();
  for (const LoggedRequest& r : recent_)
    recent.push_back({{"method", r.method},
                      {"path", r.path},
                      {"query", r.query},
                      {"status", r.status},
                      {"time", formatSingaporeIso(r.simTimeMs)}});
  nlohmann::json counts = nlohmann::json::object();
  for (const auto& [name, entry] : counts_) counts[name] = entry.count;
  // total_ also includes requests for paths already dropped, so it can exceed the sum of the
  // counts.
  return {{"total", total_}, {"counts", std::move(counts)}, {"recent", std::move(recent)}};
}

void RequestLog::clear() {
  std::lock_guard lock(mutex_);
  total_ = 0;
  counts_.clear();
  byAge_.clear();
  recent_.clear();
}

}  // namespace sim
