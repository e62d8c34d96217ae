/*
 * Checks one reply body in stages and copies what passes into the arrival cache. Size and nesting
 * are tested before the parser runs, then the server's clock is settled, because the records and
 * the waiting times of the buses are both measured against it. After that each service is checked
 * as a whole before its fields are read, which is what lets the reading code take texts without
 * testing them again. The returned Intake is filled in as the stages pass, so an early return
 * still tells how far the reply got.
 */
#include "net/ArrivalReply.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "net/ArrivalTime.h"
#include "platform/net/http_date.h"

namespace {

using nlohmann::json;

// The deepest nesting of arrays and objects, counted without parsing, so that a hostile body
// cannot drive the parser's recursion as deep as it likes. Stops counting past `limit`.
int nestingDepth(std::string_view text, int limit) {
  // Brackets inside a string do not nest, so the scan has to follow quotes and backslashes:
  // {"a":"[["} has depth 1. Without `escaped`, the quote in \" would end the string too early.
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        deepest = std::max(deepest, ++depth);
        // With a limit of 32, the 33rd open bracket ends the scan with 33, which the caller sees
        // as over the limit.
        if (deepest > limit) return deepest;
        break;
      case ']':
      case '}':
        --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// A text member of a well-formed part; none when it is absent.
std::optional<std::string> textOf(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// A JSON null is present and is not a text, so it fails here. Only a member that is really missing
// counts as absent.
bool isTextOrAbsent(const json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() || it->is_string();
}

bool isWellFormedBus(const json& service, const char* key) {
  auto bus = service.find(key);
  if (bus == service.end()) return true;
  return bus->is_object() && isTextOrAbsent(*bus, "EstimatedArrival") &&
         isTextOrAbsent(*bus, "Load") && isTextOrAbsent(*bus, "Feature");
}

// A service number is a cache key beside the entry's own "__STATUS__" and "__TIMESTAMP__".
bool isUsableServiceNo(const json& service) {
  auto number = service.find("ServiceNo");
  // A missing number passes the check, but `take` then stores no record, having no key to store it
  // under.
  if (number == service.end()) return true;
  if (!number->is_string()) return false;
  const std::string& text = number->get_ref<const std::string&>();
  return !text.empty() && text.rfind("__", 0) != 0;
}

}  // namespace

std::optional<double> ArrivalReply::serverTime(const platform::HttpHeaders& headers) {
  // Searching from the back finds the last "Date" first. If that one does not parse, the result is
  // none, and earlier ones are not tried.
  for (auto it = headers.rbegin(); it != headers.rend(); ++it) {
    if (!sameNameIgnoringCase(it->name, "Date")) continue;
    std::optional<double> moment = platform::parseHttpDate(it->value);
    if (!moment) return std::nullopt;
    return ArrivalTime::fromInstant(*moment);
  }
  return std::nullopt;
}

bool ArrivalReply::isWellFormedService(const json& service) {
  return service.is_object() && isUsableServiceNo(service) && isTextOrAbsent(service, "Status") &&
         isWellFormedBus(service, "NextBus") && isWellFormedBus(service, "SubsequentBus");
}

ArrivalReply::Intake ArrivalReply::take(std::string_view body, const platform::HttpHeaders& headers,
                                        records::ArrivalInfo& arrivalInfo, double receiptTime) {
  Intake intake;
  intake.receiptTime = receiptTime;
  if (body.empty()) return intake;
  intake.hadBody = true;
  // The size test comes first, so an oversized body is not even scanned for its nesting.
  if (body.size() > MAX_BODY_BYTES || nestingDepth(body, MAX_NESTING) > MAX_NESTING) return intake;
  const json reply = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (reply.is_discarded() || !reply.is_object()) return intake;
  intake.parsed = true;

  std::optional<double> server = serverTime(headers);
  intake.serverTimeFromHeader = server.has_value();
  // The device clock is moved into the frame of the estimates before it stands in, otherwise the
  // deltas below would be off by the difference of the two zones.
  intake.serverTime = server ? *server : ArrivalTime::fromInstant(receiptTime);

  records::StopArrivals* entry = nullptr;
  if (auto id = reply.find("BusStopID");
      id != reply.end() && id->is_string() && !id->get_ref<const std::string&>().empty()) {
    intake.busStopId = id->get<std::string>();
    // The entry is created if the stop is new. Its status becomes "SUCCESS" even when the reply
    // has no "Services" array, and services this reply does not name keep their earlier records.
    entry = &arrivalInfo[*intake.busStopId];
    entry->status = "SUCCESS";
  }

  auto services = reply.find("Services");
  if (services == reply.end() || !services->is_array()) return intake;
  intake.hasServices = true;

  for (const json& service : *services) {
    if (!isWellFormedService(service)) continue;
    records::ServiceArrival record;
    record.ServiceNo = textOf(service, "ServiceNo").value_or("");
    record.Status = textOf(service, "Status");
    record.Operator = textOf(service, "Operator");
    for (auto [key, slot] : {std::pair{"NextBus", &record.NextBus},
                             std::pair{"SubsequentBus", &record.SubsequentBus}}) {
      auto bus = service.find(key);
      if (bus == service.end()) continue;
      records::ArrivingBus& stored = slot->emplace();
      stored.Load = textOf(*bus, "Load");
      stored.Feature = textOf(*bus, "Feature");
      auto estimate = bus->find("EstimatedArrival");
      if (estimate == bus->end()) continue;
      const std::string& text = estimate->get_ref<const std::string&>();
      const std::optional<double> value =
          text.empty() ? std::nullopt : ArrivalTime::parseDate(text);
      // A text without a date is no estimate: the bus counts as passed, like an empty one.
      stored.EstimatedArrival = value.value_or(0);
      if (!value) continue;
      // With the server at 1,000,000, an estimate of 1,120,000 gives a delta of 120,000 ms, a
      // candidate for the smallest. A delta of 0 or less marks the reply as due, but only for
      // "NextBus"; a late "SubsequentBus" changes neither result.
      const double delta = *value - intake.serverTime;
      if (delta > 0) {
        if (!intake.smallestDelta || delta < *intake.smallestDelta) intake.smallestDelta = delta;
      } else if (key == std::string_view("NextBus")) {
        intake.due = true;
      }
    }
    record.TimeStamp = receiptTime;
    record.ServerTime = intake.serverTime;
    if (entry && service.contains("ServiceNo")) {
      // The key is copied out first, because `record` is moved from in the same call that needs
      // the key.
      std::string key = record.ServiceNo;
      entry->services.insert_or_assign(std::move(key), std::move(record));
      ++intake.servicesStored;
    }
  }
  return intake;
}
