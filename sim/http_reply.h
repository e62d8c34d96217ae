#pragma once
// What a simulated service answers, before the server turns it into an HTTP response.

#include <string>

#include <nlohmann/json.hpp>

namespace sim {

struct HttpReply {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  bool omitDate = false;  // a test asked for a reply without the "Date" header
};

inline HttpReply jsonError(int status, const std::string& message) {
  return {status, "application/json",
          nlohmann::json{{"error", message}}.dump(-1, ' ', false,
                                                  nlohmann::json::error_handler_t::replace),
          false};
}

}  // namespace sim
