#pragma once
// The arrival cache's records: what a reply of the bus-arrival service said about one stop,
// read once from its JSON where it arrives (ArrivalReply) and passed around as these structs
// after that. Members carry the service's own field names ("ServiceNo", "EstimatedArrival",
// ...), so a misspelt field is a compile error, not a null found at run time.
//
// `toJson` gives a record in the form the cache had when it held the reply's JSON (the entry's
// own "__STATUS__" and "__TIMESTAMP__" beside one member per "ServiceNo"; estimates as time
// values, the empty text for none); `fromJson` reads that form back, taking a member only when
// it holds a value of the member's type. Tests and tools read and write caches in that form.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace records {

// One bus of a service ("NextBus", "SubsequentBus").
struct ArrivingBus {
  // The estimate as a time value (ArrivalTime's frame); 0 for no estimate (the reply's empty
  // text, or a text without a date: the bus counts as passed); none when the reply left the
  // field out.
  std::optional<double> EstimatedArrival{};
  std::optional<std::string> Load{};
  std::optional<std::string> Feature{};

  static ArrivingBus fromJson(const nlohmann::json& bus);
  nlohmann::json toJson() const;
  bool operator==(const ArrivingBus&) const = default;
};

// The latest reply's word on one service at a stop, with the two clocks its estimates are read
// against: the device time the reply was taken (TimeStamp) and the server's time then
// (ServerTime), both in ms.
struct ServiceArrival {
  std::string ServiceNo{};
  std::optional<std::string> Status{};
  std::optional<std::string> Operator{};
  std::optional<ArrivingBus> NextBus{};
  std::optional<ArrivingBus> SubsequentBus{};
  std::optional<double> TimeStamp{};
  std::optional<double> ServerTime{};

  static ServiceArrival fromJson(const nlohmann::json& service);
  nlohmann::json toJson() const;
  bool operator==(const ServiceArrival&) const = default;
};

// A stop's arrival entry. `status` is the entry's "__STATUS__" (API's "PENDING", "SUCCESS",
// "ERROR"), `timestamp` its "__TIMESTAMP__" (the last timed query's minute, or the device time
// of the last reply with services). These two are the cache's own, not the service's, and
// their names cannot be kept: C++ reserves names with "__", and a system header (the
// resolver's arpa/nameser_compat.h) defines STATUS as a macro.
struct StopArrivals {
  std::optional<std::string> status{};
  std::optional<double> timestamp{};
  // "ServiceNo" -> the latest record of that service.
  std::map<std::string, ServiceArrival, std::less<>> services{};

  // The service's record, or none.
  const ServiceArrival* service(std::string_view serviceNo) const;

  static StopArrivals fromJson(const nlohmann::json& entry);
  nlohmann::json toJson() const;
  bool operator==(const StopArrivals&) const = default;
};

// Stop code -> its arrival entry (API::BUS_ARRIVAL_INFO).
using ArrivalInfo = std::map<std::string, StopArrivals, std::less<>>;

ArrivalInfo arrivalInfoFromJson(const nlohmann::json& info);
nlohmann::json toJson(const ArrivalInfo& info);

}  // namespace records
