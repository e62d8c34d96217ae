#pragma once
// The bus-arrival service: "/ltaodataservice/BusArrival?BusStopID=CODE[&ServiceNo=N]" answered
// in the service's own JSON shape from the arrival model.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "sim/arrival_model.h"
#include "sim/http_reply.h"

namespace sim {

class ArrivalService {
public:
  explicit ArrivalService(const ArrivalModel& model) : model_(model) {}

  // `baseUrl` ("http://127.0.0.1:PORT") names the service in "odata.metadata".
  nlohmann::ordered_json reply(const std::string& busStopId,
                               const std::optional<std::string>& serviceNo, double nowMs,
                               const std::string& baseUrl) const;
  HttpReply answer(const std::optional<std::string>& busStopId,
                   const std::optional<std::string>& serviceNo, double nowMs,
                   const std::string& baseUrl) const;

private:
  const ArrivalModel& model_;
};

}  // namespace sim
