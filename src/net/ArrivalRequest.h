#pragma once
// The prepared request of the bus-arrival service, taken from the "DATA_MALL" member of the
// service configuration: {"method": "GET", "baseUrl": "https://...", "headers": [[name,
// value], ...]}. Every query sends this same request with only its address replaced. The
// headers carry the account key: they are never logged or put into a message.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/net/http_request.h"

class ArrivalRequest {
public:
  static constexpr const char* PATH = "/ltaodataservice/BusArrival";

  // None unless the member names a base address, its method (GET when absent) is a text and
  // its headers are [name, value] pairs of texts.
  static std::optional<ArrivalRequest> fromServiceConfig(const nlohmann::json& config);

  // The address of the arrivals at stop `code`, of service `bus` only when it is given and
  // not empty. The values are percent-encoded, so a code cannot add keys of its own.
  std::string address(const std::string& code, const std::optional<std::string>& bus) const;
  // The prepared request with that address.
  platform::HttpRequest request(const std::string& address) const {
    return prepared_.withUrl(address);
  }

private:
  ArrivalRequest(platform::HttpRequest prepared, std::string base)
      : prepared_(std::move(prepared)), base_(std::move(base)) {}

  platform::HttpRequest prepared_;
  std::string base_;  // without a trailing "/"
};
