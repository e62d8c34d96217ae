/*
 * Turns the arrival cache into JSON and back. Reading goes down from the whole cache to a stop,
 * then to its services and their buses, and writing follows the same levels. Small typed readers
 * sit under the reading side: a member that is missing or of the wrong type becomes an empty
 * optional, so odd input costs one field and not the whole read. The writers leave empty optionals
 * out, and a left-out member reads back as empty.
 */
#include "net/ArrivalRecords.h"

namespace records {
namespace {

using nlohmann::json;

constexpr const char* kStatus = "__STATUS__";
constexpr const char* kTimestamp = "__TIMESTAMP__";

// The result points into `object` and lasts no longer than that does. A value that is not an
// object gives null, so callers need not check first.
const json* member(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> text(const json& object, const char* key) {
  const json* value = member(object, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<double> number(const json& object, const char* key) {
  const json* value = member(object, key);
  if (!value || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

std::optional<ArrivingBus> bus(const json& service, const char* key) {
  const json* value = member(service, key);
  if (!value || !value->is_object()) return std::nullopt;
  return ArrivingBus::fromJson(*value);
}

// An empty optional writes no member, while an empty text is still written, so the two stay
// distinct when read back.
template <typename T>
void put(json& out, const char* key, const std::optional<T>& value) {
  if (value) out[key] = *value;
}

}  // namespace

ArrivingBus ArrivingBus::fromJson(const json& bus) {
  ArrivingBus out;
  // A number is taken as it is, and the empty text becomes 0, the counterpart of what toJson
  // writes for 0. Any other text leaves the field empty: date texts are parsed in ArrivalReply,
  // not here.
  if (const json* estimate = member(bus, "EstimatedArrival")) {
    if (estimate->is_number())
      out.EstimatedArrival = estimate->get<double>();
    else if (estimate->is_string() && estimate->get_ref<const std::string&>().empty())
      out.EstimatedArrival = 0;
  }
  out.Load = text(bus, "Load");
  out.Feature = text(bus, "Feature");
  return out;
}

json ArrivingBus::toJson() const {
  json out = json::object();
  // No estimate is the service's own empty text.
  if (EstimatedArrival)
    out["EstimatedArrival"] = *EstimatedArrival == 0 ? json("") : json(*EstimatedArrival);
  put(out, "Load", Load);
  put(out, "Feature", Feature);
  return out;
}

ServiceArrival ServiceArrival::fromJson(const json& service) {
  ServiceArrival out;
  out.ServiceNo = text(service, "ServiceNo").value_or("");
  out.Status = text(service, "Status");
  out.Operator = text(service, "Operator");
  out.NextBus = bus(service, "NextBus");
  out.SubsequentBus = bus(service, "SubsequentBus");
  out.TimeStamp = number(service, "TimeStamp");
  out.ServerTime = number(service, "ServerTime");
  return out;
}

json ServiceArrival::toJson() const {
  json out = json::object();
  out["ServiceNo"] = ServiceNo;
  put(out, "Status", Status);
  put(out, "Operator", Operator);
  if (NextBus) out["NextBus"] = NextBus->toJson();
  if (SubsequentBus) out["SubsequentBus"] = SubsequentBus->toJson();
  put(out, "TimeStamp", TimeStamp);
  put(out, "ServerTime", ServerTime);
  return out;
}

const ServiceArrival* StopArrivals::service(std::string_view serviceNo) const {
  const auto found = services.find(serviceNo);
  return found == services.end() ? nullptr : &found->second;
}

StopArrivals StopArrivals::fromJson(const json& entry) {
  StopArrivals out;
  out.status = text(entry, kStatus);
  out.timestamp = number(entry, kTimestamp);
  if (!entry.is_object()) return out;
  for (const auto& [key, value] : entry.items()) {
    if (key == kStatus || key == kTimestamp || !value.is_object()) continue;
    ServiceArrival service = ServiceArrival::fromJson(value);
    // toJson writes a record under its map key, so a record without a usable number of its own
    // takes that key as its ServiceNo.
    if (service.ServiceNo.empty()) service.ServiceNo = key;
    out.services.insert_or_assign(key, std::move(service));
  }
  return out;
}

json StopArrivals::toJson() const {
  json out = json::object();
  put(out, kStatus, status);
  put(out, kTimestamp, timestamp);
  for (const auto& [key, service] : services) out[key] = service.toJson();
  return out;
}

ArrivalInfo arrivalInfoFromJson(const json& info) {
  ArrivalInfo out;
  if (!info.is_object()) return out;
  // An entry that is not an object still gets its stop code here, with an empty StopArrivals
  // behind it.
  for (const auto& [code, entry] : info.items()) out.emplace(code, StopArrivals::fromJson(entry));
  return out;
}

json toJson(const ArrivalInfo& info) {
  json out = json::object();
  for (const auto& [code, entry] : info) out[code] = entry.toJson();
  return out;
}

}  // namespace records
